// The SQL editor's text rules: the statement at the caret, words of a USE, GO batches, files with
// their encodings, the HTML page and the recently used files.
#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "editor/EditorMRUs.h"
#include "editor/HtmlResultPage.h"
#include "editor/ResultSource.h"
#include "editor/StatementAtCaret.h"
#include "editor/TextFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

TEST(StatementAtCaret, TakesTheParagraphAroundTheCaretWithoutComments) {
    const QStringList text = {
        "SELECT 1",                    // 0
        "",                            // 1
        "-- the publishers",           // 2
        "SELECT Name -- their names",  // 3
        "FROM Publishers /* all",      // 4
        "of them */ WHERE 1 = 1",      // 5
        "   ",                         // 6 (blank after trimming)
        "EXEC dbo.GetBooksByAuthor 1", // 7
        "",                            // 8
    };
    struct Case {
        int caret;
        QString statement;
        bool isQuery;
    };
    const Case cases[] = {
        {0, "SELECT 1", true},
        // On an empty line, the paragraph below; a "--" comment ends with its line.
        {1, " SELECT Name  FROM Publishers   WHERE 1 = 1", true},
        {4, " SELECT Name  FROM Publishers   WHERE 1 = 1", true},
        {5, " SELECT Name  FROM Publishers   WHERE 1 = 1", true},
        {6, "EXEC dbo.GetBooksByAuthor 1", false},
        {7, "EXEC dbo.GetBooksByAuthor 1", false},
        // The last, empty line has nothing below it.
        {8, "", false},
    };
    for (const Case& c : cases) {
        const TStatementAtCaret statement = GetStatementAtCaret(text, c.caret);
        EXPECT_EQ(statement.Text, c.statement) << c.caret;
        EXPECT_EQ(statement.IsQuery, c.isQuery) << c.caret;
    }
    // No reserved word at all: no query.
    EXPECT_FALSE(GetStatementAtCaret({"foo bar"}, 0).IsQuery);
}

TEST(StatementAtCaret, UseWordsAndTheDatabaseTheyName) {
    EXPECT_EQ(SplitStatementWords("USE  master;"), QStringList({"USE", "master"}));
    EXPECT_EQ(SplitStatementWords("a,'b c'';d' e"), QStringList({"a", "'b c'';d'", "e"}));
    struct Case {
        QString statement, database;
    };
    const Case cases[] = {
        {"USE master", "master"},   {"use Bookshop;", "Bookshop"},
        {"USE [My Db]", "My Db"},   {"USE [a]]b] ", "a]b"},
        {"USE \"Sales\"", "Sales"}, {"USE", ""},
        {"USER_NAME()", ""},        {"SELECT 1", ""},
        {"USE [unclosed", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedUseDatabase(c.statement), c.database) << c.statement.toStdString();
}

TEST(StatementAtCaret, ScriptsSplitAtGoLinesOnly) {
    const QString script = "SELECT 1\n"
                           "go\n"
                           "/* a comment\n"
                           "GO\n"
                           "*/ SELECT 2; SELECT 3\n"
                           "  GO  -- next\n"
                           "-- only a comment\n"
                           "GO\n"
                           "SELECT 'GO'\n";
    EXPECT_EQ(
        SplitScriptAtGo(script),
        QStringList({"SELECT 1", "/* a comment\nGO\n*/ SELECT 2; SELECT 3", "SELECT 'GO'\n"}));
    EXPECT_TRUE(SplitScriptAtGo("GO\n  \nGO").isEmpty());
}

// Which queries read rows of one table, and the table's name parts as written.
TEST(ResultSource, OnlyASelectOfPlainColumnsFromOneTableNamesItsTable) {
    struct Case {
        const char* query;
        const char* database; // nullptr: no single table
        const char* owner;
        const char* table;
    };
    const Case cases[] = {
        {"SELECT * FROM Books", "", "", "Books"},
        {"select top (5) percent b.*, id FROM dbo.Books b WHERE x = ? ORDER BY 1;", "", "dbo",
         "Books"},
        {"SELECT [a]]b] FROM \"My Db\"..[Odd]]Name] AS o", "My Db", "", "Odd]Name"},
        {"SELECT id FROM Shop.sales.Promotions OPTION (MAXDOP 1)", "Shop", "sales", "Promotions"},
        {"SELECT id FROM srv.Shop.dbo.T", nullptr, nullptr, nullptr}, // another server
        {"SELECT id FROM #Work", nullptr, nullptr, nullptr},
        {"SELECT id FROM T; DELETE FROM T", nullptr, nullptr, nullptr},
        {"SELECT id FROM T WHERE id IN (SELECT id FROM U)", nullptr, nullptr, nullptr},
        {"SELECT id FROM T WITH (NOLOCK)", nullptr, nullptr, nullptr},
        {"SELECT id, name INTO Copy FROM T", nullptr, nullptr, nullptr},
        {"SELECT MAX(id) FROM T", nullptr, nullptr, nullptr},
        {"SELECT id FROM T GROUP BY id", nullptr, nullptr, nullptr},
        {"SELECT id FROM [unclosed", nullptr, nullptr, nullptr},
        {"SELECT 1", nullptr, nullptr, nullptr},
        {"UPDATE T SET id = 1", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::optional<TSingleTableQuery> query = SingleTableOf(QString::fromUtf8(c.query));
        ASSERT_EQ(query.has_value(), c.database != nullptr);
        if (!query)
            continue;
        EXPECT_EQ(query->Database, QString::fromUtf8(c.database));
        EXPECT_EQ(query->Owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(query->Table, QString::fromUtf8(c.table));
    }
}

TEST(TextFile, ReadsByByteOrderMarkAndWritesAsItWasRead) {
    const QString text = QStringLiteral("SELECT 'Grüße' -- ok\r\n");
    struct Case {
        QByteArray bytes;
        TextEncoding encoding;
    };
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const Case cases[] = {
        {text.toUtf8(), TextEncoding::Utf8},
        {"\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8Bom},
        {"\xFF\xFE" + QByteArray(utf16.encode(text)), TextEncoding::Utf16LE},
        {text.toLatin1(), TextEncoding::Latin1},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        const QString name = folder.filePath("f.sql");
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const TTextFileContents read = ReadTextFile(name);
        EXPECT_EQ(read.text, text) << int(c.encoding);
        EXPECT_EQ(read.encoding, c.encoding);
        WriteTextFile(name, read.text, read.encoding);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes) << int(c.encoding);
        file.close();
    }
    // A failed write names the file and leaves no half file behind.
    const QString missing = folder.filePath("no/such/folder/f.sql");
    try {
        WriteTextFile(missing, text, TextEncoding::Utf8);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(missing))) << e.what();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"f.sql"}));
}

TEST(HtmlResultPage, ShowsTextAndNumberColumnsWithEveryValueEscaped) {
    const auto column = [](const char* name, FieldKind kind) {
        ColumnInfo info;
        info.name = QString::fromUtf8(name);
        info.kind = kind;
        return info;
    };
    const QList<ColumnInfo> columns = {
        column("Active", FieldKind::Boolean), column("Name <n>", FieldKind::String),
        column("Price", FieldKind::Currency), column("Pages", FieldKind::Integer)};
    const QList<QVariantList> rows = {{true, "<b>\"A&B\"</b>", "9.99", 120},
                                      {false, QVariant(), "1.00", QVariant()}};
    const QString page =
        BuildHtmlPage("SELECT *\nFROM T WHERE a < 1", columns, int(rows.size()),
                      [&](int row, int column) { return rows.at(row).at(column); });
    EXPECT_EQ(page, "<html> <head> <title>SELECT *\r\nFROM T WHERE a &lt; 1\r\n</title></head>\r\n"
                    "<body>\r\n"
                    "<i>SELECT *\r\nFROM T WHERE a &lt; 1\r\n</i>\r\n"
                    "<table border=\"1\" width=\"100%\">\r\n"
                    "<tr>\r\n<td><b>Name &lt;n&gt;</b></td>\r\n<td><b>Pages</b></td>\r\n</tr>\r\n"
                    "<tr>\r\n<td>&lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;</td>\r\n<td>120</td>\r\n"
                    "</tr>\r\n"
                    "<tr>\r\n<td></td>\r\n<td></td>\r\n</tr>\r\n"
                    "</table>\r\n</body></html>");
}

TEST(EditorMRUs, KeepsTenFilesNewestFirstAndSwapsAReopenedOne) {
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 11; ++i) {
        files << folder.filePath(QStringLiteral("f%1.sql").arg(i));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TEditorMRUs mrus;
    for (int i = 0; i < 10; ++i)
        mrus.Opened(files.at(i));
    const QStringList ten = mrus.Files();
    EXPECT_EQ(ten.first(), files.at(9));
    EXPECT_EQ(ten.size(), 10);
    mrus.Opened(files.at(10)); // the eleventh: the list stays as it is
    EXPECT_EQ(mrus.Files(), ten);
    mrus.Opened(files.at(3)); // in the list: changes places with the first
    EXPECT_EQ(mrus.Files().first(), files.at(3));
    EXPECT_EQ(mrus.Files().at(ten.indexOf(files.at(3))), files.at(9));

    // Stored as "0".."9"; a file gone by the next load is dropped.
    TvnStorage storage(folder.filePath("VORN_SS.INI"));
    mrus.Save(storage);
    EXPECT_EQ(storage.ReadString(Settings::SqlEditorMruSection, "0", {}), files.at(3));
    QFile::remove(files.at(9));
    TEditorMRUs loaded;
    loaded.Load(storage);
    EXPECT_EQ(loaded.Files().size(), 9);
    EXPECT_FALSE(loaded.Files().contains(files.at(9)));
}

} // namespace
} // namespace vorn::test

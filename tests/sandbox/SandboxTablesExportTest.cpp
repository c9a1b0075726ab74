#include "SandboxTablesFixture.h"

#include "server/BulkCopy.h"

namespace vorn::test {

namespace {
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST_F(SandboxTablesTest, ExportWritesTheFileTypesDelimitersAndRowRanges) {
    const auto table = SmallTable();
    struct Case {
        const char* what;
        int type;
        const char* columnDelimiter;
        const char* rowDelimiter;
        qint64 first, last;
        qint64 rows;
        QByteArray expected;
    };
    const QList<Case> cases = {
        // Comma files quote what holds a comma or a quote; NULL is an empty field.
        {"commas", 1, "", "", 0, 0, 3,
         "1,a,1\r\n2,\"b, with comma\",1\r\n3,\"c \"\"quoted\"\"\",\r\n"},
        {"tabs", 2, "", "", 0, 0, 3, "1\ta\t1\r\n2\tb, with comma\t1\r\n3\tc \"quoted\"\t\r\n"},
        {"custom", 3, "|", ";\n", 0, 0, 3, "1|a|1;\n2|b, with comma|1;\n3|c \"quoted\"|;\n"},
        {"custom, delimiters left empty", 3, "", "", 0, 0, 3,
         "1\ta\t1\r\n2\tb, with comma\t1\r\n3\tc \"quoted\"\t\r\n"},
        {"first and last row", 2, "", "", 2, 2, 1, "2\tb, with comma\t1\r\n"},
        {"from a row to the end", 2, "", "", 3, 0, 1, "3\tc \"quoted\"\t\r\n"},
        {"from the start to a row", 3, ",", "\n", 0, 1, 1, "1,a,1\n"},
        {"last row past the end", 3, ",", "\n", 3, 9, 1, "3,c \"quoted\",\n"},
        {"first row past the end", 1, "", "", 4, 0, 0, ""},
        {"last before first", 1, "", "", 3, 2, 0, ""},
    };
    for (const Case& c : cases) {
        BulkCopy copy;
        copy.SetDataFilePath(m_home.file(QStringLiteral("out.txt")));
        copy.SetDataFileType(c.type);
        copy.SetColumnDelimiter(QString::fromLatin1(c.columnDelimiter));
        copy.SetRowDelimiter(QString::fromLatin1(c.rowDelimiter));
        copy.SetFirstRow(c.first);
        copy.SetLastRow(c.last);
        EXPECT_EQ(table->ExportData(copy), c.rows) << c.what;
        EXPECT_EQ(ReadBytes(copy.DataFilePath()), c.expected) << c.what;
    }
    // Each export replaced the file whole and left nothing else behind.
    EXPECT_EQ(QDir(m_home.path()).entryList({QStringLiteral("out*")}, QDir::Files),
              QStringList{QStringLiteral("out.txt")});
}

TEST_F(SandboxTablesTest, ExportOfTheSampleAndItsFailures) {
    BulkCopy copy;
    copy.SetDataFilePath(m_home.file(QStringLiteral("orders.csv")));
    const auto orders = m_db->Tables().Item(QStringLiteral("OrderItems"));
    const qint64 rows = orders->ExportData(copy);
    EXPECT_EQ(rows, RowCount(QStringLiteral("dbo"), QStringLiteral("OrderItems")));
    const QByteArray text = ReadBytes(copy.DataFilePath());
    EXPECT_EQ(text.count("\r\n"), rows);
    EXPECT_EQ(text.left(text.indexOf("\r\n")).count(','), 5); // six columns

    // A view's rows come from the view's SQLite counterpart.
    BulkCopyDef viewCopy;
    viewCopy.dataFilePath = m_home.file(QStringLiteral("books.txt"));
    viewCopy.dataFileType = DataFileType::TabDelimited;
    const qint64 viewRows = m_sandbox->exportData(
        ObjectKind::View, {Bookshop(), QStringLiteral("dbo"), QStringLiteral("BookList"), {}, {}},
        viewCopy);
    EXPECT_GT(viewRows, 0);
    EXPECT_EQ(
        viewRows,
        Sqlite().scalar(QStringLiteral("SELECT count(*) FROM \"dbo.BookList\"")).toLongLong());
    EXPECT_EQ(ReadBytes(viewCopy.dataFilePath).count("\r\n"), viewRows);

    EXPECT_THROW(copy.SetDataFileType(4), EOleException);
    EXPECT_THROW(copy.SetFirstRow(-1), EOleException);
    copy.SetDataFilePath(m_home.file(QStringLiteral("missing/folder/out.txt")));
    EXPECT_THROW(orders->ExportData(copy), EInOutError);
    copy.SetDataFilePath({});
    EXPECT_THROW(orders->ExportData(copy), EOleException);

    // A file that cannot be written keeps what it held.
    const QString kept = m_home.file(QStringLiteral("kept.txt"));
    WriteTextFile(kept, QStringLiteral("old"));
    EXPECT_THROW(
        m_sandbox->exportData(ObjectKind::Table,
                              {Bookshop(), QStringLiteral("dbo"), QStringLiteral("Nope"), {}, {}},
                              [&] {
                                  BulkCopyDef def;
                                  def.dataFilePath = kept;
                                  return def;
                              }()),
        Exception);
    EXPECT_EQ(ReadTextFile(kept), QStringLiteral("old"));
}

} // namespace vorn::test

// The reporting procedures a DBA types in a sandbox session: sp_help, sp_helptext,
// sp_helpindex, sp_who, sp_tables and sp_columns, with the server's result layouts, as EXEC and
// as {call ...}.
#include "data/Session.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxReportProcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        session = std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
    }

    QList<ResultSet> results(const char* batch) {
        return session->execute(QString::fromUtf8(batch)).resultSets;
    }

    static QStringList header(const ResultSet& set) {
        QStringList names;
        for (const ColumnInfo& column : set.columns)
            names << column.name;
        return names;
    }

    // The values of one column of a result.
    static QStringList column(const ResultSet& set, int index) {
        QStringList values;
        for (const Row& row : set.rows)
            values << row.value(index).toString();
        return values;
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> session;
};

TEST_F(SandboxReportProcsTest, SpHelpDescribesTheDatabaseAndATable) {
    const QList<ResultSet> all = results("EXEC sp_help");
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(header(all.at(0)), QStringList({"Name", "Owner", "Object_type"}));
    const qsizetype books = column(all.at(0), 0).indexOf(QStringLiteral("Books"));
    ASSERT_GE(books, 0);
    EXPECT_EQ(all.at(0).rows.at(books).value(2).toString(), QStringLiteral("user table"));
    EXPECT_EQ(header(all.at(1)).first(), QStringLiteral("User_type"));
    EXPECT_TRUE(column(all.at(1), 0).contains(QStringLiteral("money_amount")));

    // A table: the object, its columns, identity, rowguidcol, file group, indexes, constraints.
    const QList<ResultSet> table = results("EXEC sp_help 'dbo.Books'");
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(header(table.at(0)), QStringList({"Name", "Owner", "Type", "Created_datetime"}));
    EXPECT_EQ(header(table.at(1)),
              QStringList({"Column_name", "Type", "Computed", "Length", "Prec", "Scale", "Nullable",
                           "TrimTrailingBlanks", "FixedLenNullInSource", "Collation"}));
    EXPECT_EQ(column(table.at(1), 0).first(), QStringLiteral("BookId"));
    // Length in bytes; precision and scale for numbers only; a user datatype by its name.
    struct Expected {
        const char* column;
        const char* type;
        int length;
        const char* precision;
        const char* scale;
    };
    for (const Expected& e : {Expected{"Title", "varchar", 120, "", ""},
                              Expected{"Price", "money_amount", 8, "19", "4"},
                              Expected{"Pages", "int", 4, "10", "0"}}) {
        SCOPED_TRACE(e.column);
        const qsizetype row = column(table.at(1), 0).indexOf(QLatin1String(e.column));
        ASSERT_GE(row, 0);
        const Row& values = table.at(1).rows.at(row);
        EXPECT_EQ(values.value(1).toString(), QLatin1String(e.type));
        EXPECT_EQ(values.value(3).toInt(), e.length);
        EXPECT_EQ(values.value(4).toString().trimmed(), QLatin1String(e.precision));
        EXPECT_EQ(values.value(5).toString().trimmed(), QLatin1String(e.scale));
    }
    EXPECT_EQ(table.at(2).rows.first().value(0).toString(), QStringLiteral("BookId"));
    EXPECT_EQ(header(table.at(5)), QStringList({"index_name", "index_description", "index_keys"}));
    EXPECT_TRUE(column(table.at(5), 1)
                    .contains(QStringLiteral("clustered, unique, primary key located on PRIMARY")));
    EXPECT_EQ(header(table.at(6)).first(), QStringLiteral("constraint_type"));
    EXPECT_TRUE(column(table.at(6), 0).contains(QStringLiteral("FOREIGN KEY")));
    EXPECT_TRUE(column(table.at(6), 6)
                    .contains(QStringLiteral("REFERENCES Bookshop.dbo.Publishers "
                                             "(PublisherId)")));

    const ESessionError missing = test::ErrorOf([&] { results("EXEC sp_help 'dbo.Nowhere'"); });
    EXPECT_EQ(missing.nativeError(), 15009);
    EXPECT_EQ(missing.message().toStdString(),
              "The object 'dbo.Nowhere' does not exist in database 'Bookshop' or is invalid for "
              "this operation.");
}

TEST_F(SandboxReportProcsTest, SpHelptextGivesTheModuleTextInLines) {
    const QList<ResultSet> text = results("EXEC sp_helptext 'dbo.BookList'");
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(header(text.first()), QStringList({"Text"}));
    EXPECT_GT(text.first().rows.size(), 3);
    EXPECT_TRUE(column(text.first(), 0)
                    .join(QString())
                    .startsWith(QStringLiteral("CREATE VIEW dbo.BookList\nAS\nSELECT b.BookId")));

    struct Case {
        const char* batch;
        int error;
        const char* message;
    };
    const Case refused[] = {
        {"EXEC sp_helptext 'dbo.Books'", 15197, "There is no text for object 'dbo.Books'."},
        {"EXEC sp_helptext @objname = 'Nowhere'", 15009, nullptr},
        {"EXEC sp_helptext 'dbo.Books', @nothing = 1", 8145, nullptr},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.batch);
        const ESessionError error = test::ErrorOf([&] { results(c.batch); });
        EXPECT_EQ(error.nativeError(), c.error);
        if (c.message) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
    }
}

TEST_F(SandboxReportProcsTest, IndexesSessionsTablesAndColumns) {
    // sp_helpindex as EXEC and as the {call} form the program sends.
    for (const char* batch :
         {"EXEC sp_helpindex 'dbo.Reviews'", "{call sp_helpindex('Reviews')}"}) {
        SCOPED_TRACE(batch);
        const QList<ResultSet> indexes = results(batch);
        ASSERT_EQ(indexes.size(), 1);
        const qsizetype index =
            column(indexes.first(), 0).indexOf(QStringLiteral("IX_Reviews_Book"));
        ASSERT_GE(index, 0);
        EXPECT_EQ(indexes.first().rows.at(index).value(2).toString(),
                  QStringLiteral("BookId, Rating(-)"));
    }
    session->execute(QStringLiteral("CREATE TABLE dbo.Bare (a int NULL)"));
    const ExecuteResult bare = session->execute(QStringLiteral("EXEC sp_helpindex 'dbo.Bare'"));
    EXPECT_TRUE(bare.resultSets.isEmpty());
    ASSERT_FALSE(bare.messages.isEmpty());
    EXPECT_EQ(bare.messages.last().message.toStdString(),
              "The object 'dbo.Bare' does not have any indexes, or you do not have permissions.");

    // sp_who lists this session and another one open beside it, in its database.
    sandbox::SandboxSession other(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("master")});
    const QList<ResultSet> who = results("EXEC sp_who");
    ASSERT_EQ(who.size(), 1);
    EXPECT_EQ(header(who.first()), QStringList({"spid", "ecid", "status", "loginame", "hostname",
                                                "blk", "dbname", "cmd", "request_id"}));
    const QString spid = results("SELECT @@SPID").first().rows.first().value(0).toString();
    const qsizetype mine = column(who.first(), 0).indexOf(spid);
    ASSERT_GE(mine, 0);
    EXPECT_EQ(who.first().rows.at(mine).value(6).toString(), QStringLiteral("Bookshop"));
    EXPECT_TRUE(column(who.first(), 6).contains(QStringLiteral("master")));

    const QList<ResultSet> tables = results("EXEC sp_tables 'Book%', 'dbo'");
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(header(tables.first()), QStringList({"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME",
                                                   "TABLE_TYPE", "REMARKS"}));
    EXPECT_EQ(column(tables.first(), 2), QStringList({"BookAuthors", "BookList", "Books"}));
    EXPECT_EQ(column(tables.first(), 3), QStringList({"TABLE", "VIEW", "TABLE"}));

    const QList<ResultSet> columns = results("EXEC sp_columns @table_name = 'Stock'");
    ASSERT_EQ(columns.size(), 1);
    EXPECT_EQ(header(columns.first()).size(), 19);
    EXPECT_EQ(column(columns.first(), 3),
              QStringList({"StoreId", "BookId", "Quantity", "LastUpdated"}));
    EXPECT_EQ(column(columns.first(), 5).at(2), QStringLiteral("int"));
    EXPECT_EQ(column(columns.first(), 16), QStringList({"1", "2", "3", "4"}));
}

TEST_F(SandboxReportProcsTest, SpHelpindexReadsWhatTheObjectModelReads) {
    // An index placed on no file group of its own lives where its table is; the list comes in
    // name order as the server sorts names (letter case aside).
    session->execute(QStringLiteral(
        "CREATE TABLE dbo.Old (Id int NOT NULL CONSTRAINT PK_Old PRIMARY KEY CLUSTERED, "
        "Note varchar(10) NULL) ON [ARCHIVE]"));
    session->execute(QStringLiteral("CREATE INDEX b_note ON dbo.Old (Note DESC)"));
    session->execute(
        QStringLiteral("CREATE UNIQUE INDEX A_note ON dbo.Old (Note, Id) ON [PRIMARY]"));
    const QList<ResultSet> indexes = results("EXEC sp_helpindex 'dbo.Old'");
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(column(indexes.first(), 0), QStringList({"A_note", "b_note", "PK_Old"}));
    EXPECT_EQ(
        column(indexes.first(), 1),
        QStringList({"nonclustered, unique located on PRIMARY", "nonclustered located on ARCHIVE",
                     "clustered, unique, primary key located on ARCHIVE"}));
    EXPECT_EQ(column(indexes.first(), 2), QStringList({"Note, Id", "Note(-)", "Id"}));

    // The object model reads the same indexes and keys.
    sandbox::SandboxProvider model;
    model.connect(QStringLiteral("sa"), {}, false);
    QStringList modelNames;
    for (const IndexDef& index : model.indexes(ObjectRef{
             QStringLiteral("Bookshop"), QStringLiteral("dbo"), QStringLiteral("Old"), {}, {}}))
        modelNames << index.name;
    modelNames.sort(Qt::CaseInsensitive);
    EXPECT_EQ(modelNames, column(indexes.first(), 0));

    const QList<ResultSet> help = results("EXEC sp_help 'dbo.Old'");
    ASSERT_EQ(help.size(), 7);
    EXPECT_EQ(column(help.at(4), 0), QStringList({"ARCHIVE"}));
    EXPECT_EQ(column(help.at(5), 1), column(indexes.first(), 1));
    EXPECT_TRUE(column(help.at(6), 0).contains(QStringLiteral("PRIMARY KEY (clustered)")));
}

} // namespace

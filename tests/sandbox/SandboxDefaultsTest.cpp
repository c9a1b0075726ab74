// Column defaults beyond literals (functions, expressions, the session's login and user)
// applied on every path that writes rows, as on a server: an INSERT that leaves the column out,
// DEFAULT VALUES, the DEFAULT keyword, a procedure, a trigger, ALTER TABLE ADD of a NOT NULL
// column and the object model's add-column. A default the sandbox cannot evaluate refuses the
// INSERT that needs it, and no row is written.
#include "data/Session.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        sa = open(QStringLiteral("sa"));
    }

    static std::unique_ptr<Session> open(const QString& login, const QString& password = {}) {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{login, password, false, QStringLiteral("Bookshop")});
    }

    // The rows of the batch's last result.
    static QList<Row> rows(Session& session, const QString& batch) {
        QList<Row> last;
        for (const ResultSet& set : session.execute(batch).resultSets)
            last = set.rows;
        return last;
    }

    // The error a batch fails with; number 0 when it runs.
    static std::pair<int, QString> failure(Session& session, const QString& batch) {
        try {
            session.execute(batch);
        } catch (const ESessionError& e) {
            return {e.nativeError(), e.message()};
        }
        return {0, {}};
    }

    void run(const QString& batch) {
        const auto [number, message] = failure(*sa, batch);
        ASSERT_EQ(number, 0) << batch.toStdString() << ": " << message.toStdString();
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> sa;
};

// What a default's value must look like.
bool IsGuid(const QVariant& v) {
    return !QUuid(v.toString()).isNull() && v.toString() == v.toString().toUpper();
}

bool IsNow(const QVariant& v, int plusDays = 0) {
    QString text = v.toString().replace(QLatin1Char('T'), QLatin1Char(' '));
    text.truncate(19);
    const QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime expected = QDateTime::currentDateTime().addDays(plusDays);
    return value.isValid() && qAbs(value.secsTo(expected)) < 120;
}

struct DefaultCase {
    const char* type;
    const char* defaultText;
    std::function<bool(const QVariant&)> accepts;
};

TEST_F(SandboxDefaultsTest, EveryKindOfDefaultFillsAColumnLeftOut) {
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QList<DefaultCase> cases = {
        {"uniqueidentifier", "(newid())", IsGuid},
        {"varchar(30)", "(suser_sname())", [](const QVariant& v) { return v == "sa"; }},
        {"varchar(30)", "(user_name())", [](const QVariant& v) { return v == "dbo"; }},
        {"datetime", "(getdate())", [](const QVariant& v) { return IsNow(v); }},
        {"datetime", "CURRENT_TIMESTAMP", [](const QVariant& v) { return IsNow(v); }},
        {"datetime", "(dateadd(day,(30),getdate()))",
         [](const QVariant& v) { return IsNow(v, 30); }},
        {"int", "((1)+(2))", [](const QVariant& v) { return v.toInt() == 3; }},
        {"varchar(10)", "(upper('x'))", [](const QVariant& v) { return v == "X"; }},
        {"varchar(10)", "('a'+'b')", [](const QVariant& v) { return v == "ab"; }},
        {"varchar(10)", "(convert(varchar(10),getdate(),(120)))",
         [today](const QVariant& v) { return v.toString() == today; }},
    };
    // Each column declares its default; each way of leaving it out must apply it.
    for (int i = 0; i < cases.size(); ++i) {
        const DefaultCase& c = cases.at(i);
        SCOPED_TRACE(c.defaultText);
        run(QStringLiteral("CREATE TABLE dbo.D%1 (Id int NOT NULL, V %2 NOT NULL CONSTRAINT "
                           "DF_D%1 DEFAULT %3)")
                .arg(i)
                .arg(QLatin1String(c.type), QLatin1String(c.defaultText)));
        run(QStringLiteral("INSERT INTO dbo.D%1 (Id) VALUES (1)").arg(i));
        run(QStringLiteral("INSERT dbo.D%1 VALUES (2, DEFAULT)").arg(i));
        run(QStringLiteral("INSERT INTO dbo.D%1 (V, Id) VALUES (DEFAULT, 3), (DEFAULT, 4)").arg(i));
        run(QStringLiteral("INSERT INTO dbo.D%1 (Id) SELECT 5").arg(i));
        const QList<Row> values =
            rows(*sa, QStringLiteral("SELECT Id, V FROM dbo.D%1 ORDER BY Id").arg(i));
        ASSERT_EQ(values.size(), 5);
        for (const Row& row : values)
            EXPECT_TRUE(c.accepts(row.value(1)))
                << "row " << row.value(0).toInt() << ": " << row.value(1).toString().toStdString();
    }
    // NEWID() is evaluated for each row, not once for the statement.
    EXPECT_EQ(rows(*sa, "SELECT COUNT(DISTINCT V) FROM dbo.D0").first().value(0).toInt(), 5);

    // DEFAULT VALUES with every column defaulted.
    run("CREATE TABLE dbo.AllDefault (K uniqueidentifier NOT NULL DEFAULT (newid()), "
        "N int NULL DEFAULT ((2)*(21)))");
    run("INSERT INTO dbo.AllDefault DEFAULT VALUES");
    run("INSERT dbo.AllDefault VALUES (DEFAULT, DEFAULT)");
    const QList<Row> all = rows(*sa, "SELECT K, N FROM dbo.AllDefault");
    ASSERT_EQ(all.size(), 2);
    for (const Row& row : all) {
        EXPECT_TRUE(IsGuid(row.value(0)));
        EXPECT_EQ(row.value(1).toInt(), 42);
    }
}

TEST_F(SandboxDefaultsTest, TheDefaultKeywordIsAWordNotAString) {
    run("CREATE TABLE dbo.Words (Id int IDENTITY(1,1) NOT NULL, W varchar(10) NOT NULL DEFAULT "
        "(lower('DEF')), N int NULL)");
    // Without a column list the identity column is not among the values.
    run("INSERT dbo.Words VALUES ('DEFAULT', DEFAULT)");
    run("INSERT INTO dbo.Words VALUES (DEFAULT, 2) /* DEFAULT */");
    const QList<Row> words = rows(*sa, "SELECT W, N FROM dbo.Words ORDER BY Id");
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words.at(0).value(0).toString(), QStringLiteral("DEFAULT"));
    EXPECT_TRUE(words.at(0).value(1).isNull());
    EXPECT_EQ(words.at(1).value(0).toString(), QStringLiteral("def"));
    EXPECT_EQ(words.at(1).value(1).toInt(), 2);
    // Rows of one VALUES list that take defaults for different columns are refused whole.
    EXPECT_EQ(
        failure(*sa, "INSERT INTO dbo.Words (W, N) VALUES (DEFAULT, 3), ('x', DEFAULT)").first,
        sandbox::kNotSupportedError);
    EXPECT_EQ(rows(*sa, "SELECT COUNT(*) FROM dbo.Words").first().value(0).toInt(), 2);
}

TEST_F(SandboxDefaultsTest, SessionDefaultsNameTheInsertingLogin) {
    // The sample's login clerk is the user clerk in Bookshop.
    run("CREATE TABLE dbo.Audit (Id int NOT NULL, Who varchar(30) NOT NULL DEFAULT "
        "(suser_sname()), AsUser varchar(30) NULL DEFAULT (user_name()))");
    run("GRANT INSERT, SELECT ON dbo.Audit TO clerk");
    const auto clerk = open(QStringLiteral("clerk"), QStringLiteral("counter"));
    clerk->execute(QStringLiteral("INSERT INTO dbo.Audit (Id) VALUES (1)"));
    sa->execute(QStringLiteral("INSERT INTO dbo.Audit (Id) VALUES (2)"));
    const QList<Row> values = rows(*sa, "SELECT Who, AsUser FROM dbo.Audit ORDER BY Id");
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(0).value(0).toString(), QStringLiteral("clerk"));
    EXPECT_EQ(values.at(0).value(1).toString(), QStringLiteral("clerk"));
    EXPECT_EQ(values.at(1).value(0).toString(), QStringLiteral("sa"));
    EXPECT_EQ(values.at(1).value(1).toString(), QStringLiteral("dbo"));
}

TEST_F(SandboxDefaultsTest, ProceduresTriggersAndBoundDefaultsApplyThem) {
    run("CREATE TABLE dbo.Tickets (Code char(36) NOT NULL DEFAULT (newid()), Due datetime NULL "
        "DEFAULT (dateadd(day,(7),getdate())))");
    run("CREATE PROCEDURE dbo.OpenTicket AS INSERT INTO dbo.Tickets DEFAULT VALUES");
    run("EXEC dbo.OpenTicket");
    run("CREATE TABLE dbo.TicketLog (Code char(36) NOT NULL, Logged varchar(30) NOT NULL DEFAULT "
        "(suser_sname()))");
    run("CREATE TRIGGER dbo.LogTicket ON dbo.Tickets FOR INSERT AS INSERT INTO dbo.TicketLog "
        "(Code) SELECT Code FROM inserted");
    run("EXEC dbo.OpenTicket");
    const QList<Row> tickets = rows(*sa, "SELECT Code, Due FROM dbo.Tickets");
    ASSERT_EQ(tickets.size(), 2);
    for (const Row& row : tickets) {
        EXPECT_TRUE(IsGuid(row.value(0))) << row.value(0).toString().toStdString();
        EXPECT_TRUE(IsNow(row.value(1), 7)) << row.value(1).toString().toStdString();
    }
    const QList<Row> log = rows(*sa, "SELECT Code, Logged FROM dbo.TicketLog");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(IsGuid(log.first().value(0)));
    EXPECT_EQ(log.first().value(1).toString(), QStringLiteral("sa"));

    // A bound default with a function, through a user datatype.
    run("CREATE DEFAULT dbo.Stamp AS upper(suser_sname()) + '@' + convert(varchar(4), 1999 + 1)");
    run("EXEC sp_addtype 'stampcode', 'varchar(20)', 'NULL'");
    run("EXEC sp_bindefault 'dbo.Stamp', 'stampcode'");
    run("CREATE TABLE dbo.Stamped (Id int NOT NULL, S stampcode)");
    run("INSERT INTO dbo.Stamped (Id) VALUES (1)");
    EXPECT_EQ(rows(*sa, "SELECT S FROM dbo.Stamped").first().value(0).toString(),
              QStringLiteral("SA@2000"));
}

TEST_F(SandboxDefaultsTest, ADefaultItCannotEvaluateRefusesTheInsert) {
    // @@SPID, a subquery and a built-in the sandbox lacks: no row may be written without them.
    const char* defaults[] = {"(@@spid)", "((select max(Id) from dbo.Authors))",
                              "(isnumeric('1'))"};
    int i = 0;
    for (const char* text : defaults) {
        SCOPED_TRACE(text);
        run(QStringLiteral("CREATE TABLE dbo.R%1 (Id int NOT NULL, V int NULL CONSTRAINT DF_R%1 "
                           "DEFAULT %2)")
                .arg(i)
                .arg(QLatin1String(text)));
        for (const QString& insert :
             {QStringLiteral("INSERT INTO dbo.R%1 (Id) VALUES (1)"),
              QStringLiteral("INSERT INTO dbo.R%1 VALUES (1, DEFAULT)"),
              QStringLiteral("INSERT INTO dbo.R%1 (Id) SELECT 1 UNION ALL SELECT 2")}) {
            const auto [number, message] = failure(*sa, insert.arg(i));
            EXPECT_EQ(number, sandbox::kNotSupportedError) << message.toStdString();
            EXPECT_EQ(message, QStringLiteral("The sandbox server does not support the default "
                                              "'%1' of column 'V' of 'dbo.R%2'.")
                                   .arg(QLatin1String(text))
                                   .arg(i));
        }
        // A value given for the column needs no default; nothing else was written.
        run(QStringLiteral("INSERT INTO dbo.R%1 (Id, V) VALUES (9, 9)").arg(i));
        EXPECT_EQ(rows(*sa, QStringLiteral("SELECT COUNT(*) FROM dbo.R%1").arg(i))
                      .first()
                      .value(0)
                      .toInt(),
                  1);
        ++i;
    }
}

TEST_F(SandboxDefaultsTest, ChecksWithSessionFunctionsStayRefused) {
    // The functions a default may call are no reason to let SQLite evaluate a CHECK that calls
    // one whose value changes from call to call: SQLite would fail it with its own error.
    run("CREATE TABLE dbo.Owned (Who varchar(30) NOT NULL CONSTRAINT CK_Owned_Who CHECK (Who = "
        "suser_sname()))");
    const auto [number, message] = failure(*sa, "INSERT INTO dbo.Owned VALUES ('sa')");
    EXPECT_EQ(number, sandbox::kNotSupportedError) << message.toStdString();
    // A deterministic one is evaluated.
    run("CREATE TABLE dbo.Mails (M varchar(30) NOT NULL CONSTRAINT CK_Mails_M CHECK "
        "(charindex('@', M) > 0))");
    run("INSERT INTO dbo.Mails VALUES ('a@b')");
    EXPECT_EQ(failure(*sa, "INSERT INTO dbo.Mails VALUES ('ab')").first, 547);
}

TEST_F(SandboxDefaultsTest, AddedNotNullColumnsFillExistingRowsWithTheirDefault) {
    const int stores = rows(*sa, "SELECT COUNT(*) FROM dbo.Stores").first().value(0).toInt();
    ASSERT_GT(stores, 1);
    run("ALTER TABLE dbo.Stores ADD Tag uniqueidentifier NOT NULL CONSTRAINT DF_Stores_Tag "
        "DEFAULT (newid())");
    EXPECT_EQ(rows(*sa, "SELECT COUNT(DISTINCT Tag) FROM dbo.Stores").first().value(0).toInt(),
              stores);
    // Through the object model: the rows take the default of the login that adds the column.
    sandbox::SandboxProvider provider;
    provider.connect(QStringLiteral("sa"), {}, false);
    ColumnDef column;
    column.name = QStringLiteral("AddedBy");
    column.datatype = QStringLiteral("varchar");
    column.length = 30;
    column.allowNulls = false;
    column.declaredDefaultName = QStringLiteral("DF_Stores_AddedBy");
    column.declaredDefaultText = QStringLiteral("(suser_sname())");
    provider.addColumn(
        ObjectRef{
            QStringLiteral("Bookshop"), QStringLiteral("dbo"), QStringLiteral("Stores"), {}, {}},
        column);
    EXPECT_EQ(
        rows(*sa, "SELECT COUNT(*) FROM dbo.Stores WHERE AddedBy = 'sa'").first().value(0).toInt(),
        stores);
    // A default calling a string function fills the rows on the object model's own connection
    // too, which carries every function a session has.
    run("ALTER TABLE dbo.Stores ADD Code varchar(5) NOT NULL DEFAULT (replicate('x',(3)))");
    EXPECT_EQ(
        rows(*sa, "SELECT COUNT(*) FROM dbo.Stores WHERE Code = 'xxx'").first().value(0).toInt(),
        stores);
    // A NOT NULL column whose default cannot be evaluated is refused on a table with rows, and
    // the table is as it was.
    const auto [number, message] =
        failure(*sa, "ALTER TABLE dbo.Stores ADD Odd int NOT NULL DEFAULT (isnumeric('1'))");
    EXPECT_EQ(number, sandbox::kNotSupportedError) << message.toStdString();
    EXPECT_EQ(failure(*sa, "SELECT Odd FROM dbo.Stores").first, 207);
}

TEST_F(SandboxDefaultsTest, OtherConnectionsReadTablesWithFunctionDefaults) {
    run("CREATE TABLE dbo.Keys (Id int NOT NULL, K uniqueidentifier NOT NULL DEFAULT (newid()))");
    run("INSERT INTO dbo.Keys (Id) VALUES (1)");
    QString file;
    {
        sandbox::SandboxProvider provider;
        provider.connect(QStringLiteral("sa"), {}, false);
        file = provider.databaseDb(QStringLiteral("Bookshop")).path();
    }
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {file, QStringLiteral("SELECT count(*) FROM \"dbo.Keys\"")});
    if (!sqlite.waitForStarted())
        GTEST_SKIP() << "no sqlite3 command-line tool";
    ASSERT_TRUE(sqlite.waitForFinished());
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    EXPECT_EQ(sqlite.readAllStandardOutput().trimmed(), QByteArray("1"));
}

} // namespace

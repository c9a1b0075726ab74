// ALTER TABLE ... ALTER COLUMN and dropping key constraints, typed in a session: they change the
// catalog the object model reads, convert or keep the rows, and refuse as a server refuses.
#include "data/Session.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/SessionErrors.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

class SandboxAlterTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        session = std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
    }

    int errorOf(const QString& batch) {
        try {
            session->execute(batch);
        } catch (const ESessionError& e) {
            return e.nativeError();
        }
        return 0;
    }
    void ok(const char* batch) { ASSERT_EQ(errorOf(QString::fromUtf8(batch)), 0) << batch; }
    QList<QVariant> column(const char* query) {
        const ExecuteResult result = session->execute(QString::fromUtf8(query));
        QList<QVariant> values;
        for (const Row& row : result.resultSets.first().rows)
            values.append(row.value(0));
        return values;
    }
    // The column as the object model reads it.
    static ColumnDef catalogColumn(const QString& table, const QString& name) {
        sandbox::SandboxProvider provider;
        provider.connect(QStringLiteral("sa"), {}, false);
        for (const ColumnDef& c : provider.columns(
                 ObjectRef{QStringLiteral("Bookshop"), QStringLiteral("dbo"), table, {}, {}}))
            if (c.name == name)
                return c;
        return {};
    }
    static QStringList indexNames(const QString& table) {
        sandbox::SandboxProvider provider;
        provider.connect(QStringLiteral("sa"), {}, false);
        QStringList names;
        for (const IndexDef& index : provider.indexes(
                 ObjectRef{QStringLiteral("Bookshop"), QStringLiteral("dbo"), table, {}, {}}))
            names << index.name;
        names.sort();
        return names;
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> session;
};

TEST_F(SandboxAlterTableTest, AlterColumnConvertsTheRowsOrFailsWhole) {
    ok("CREATE TABLE dbo.A (id int NOT NULL PRIMARY KEY, n varchar(10) NULL, "
       "d varchar(20) NULL, q int NULL)");
    ok("INSERT dbo.A VALUES (1, '42', '2019-03-04', 5) INSERT dbo.A VALUES (2, NULL, NULL, 7)");

    ok("ALTER TABLE dbo.A ALTER COLUMN n int");
    EXPECT_EQ(column("SELECT n + 1 FROM dbo.A ORDER BY id"), (QList<QVariant>{43, QVariant()}));
    EXPECT_EQ(catalogColumn("A", "n").datatype, QStringLiteral("int"));
    ok("ALTER TABLE dbo.A ALTER COLUMN q decimal(9, 2) NOT NULL");
    EXPECT_EQ(column("SELECT q FROM dbo.A ORDER BY id"),
              (QList<QVariant>{QStringLiteral("5.00"), QStringLiteral("7.00")}));
    const ColumnDef q = catalogColumn("A", "q");
    EXPECT_EQ(std::tuple(q.datatype, q.precision, q.scale, q.allowNulls),
              std::tuple(QStringLiteral("decimal"), 9, 2, false));

    // A NULL in a column made NOT NULL, a value that does not convert and text cut short fail
    // the statement whole: catalog and rows stay as they were.
    const struct {
        const char* batch;
        int error;
    } failures[] = {
        {"ALTER TABLE dbo.A ALTER COLUMN d datetime NOT NULL", 515},
        {"UPDATE dbo.A SET d = 'soon' WHERE id = 2 ALTER TABLE dbo.A ALTER COLUMN d datetime", 241},
        {"ALTER TABLE dbo.A ALTER COLUMN d varchar(4)", 8152},
        {"ALTER TABLE dbo.A ALTER COLUMN nope int", 4924},
        {"ALTER TABLE dbo.A ALTER COLUMN q int DEFAULT 1", 102},
        {"ALTER TABLE dbo.A ALTER COLUMN q int IDENTITY", 102},
        {"ALTER TABLE dbo.A ALTER COLUMN q nosuchtype", 2715},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.batch);
        EXPECT_EQ(errorOf(QString::fromUtf8(f.batch)), f.error);
    }
    EXPECT_EQ(catalogColumn("A", "d").datatype, QStringLiteral("varchar"));
    EXPECT_EQ(column("SELECT d FROM dbo.A ORDER BY id"),
              (QList<QVariant>{QStringLiteral("2019-03-04"), QStringLiteral("soon")}));
    ok("UPDATE dbo.A SET d = '2020-01-02' WHERE id = 2");
    ok("ALTER TABLE dbo.A ALTER COLUMN d datetime NOT NULL");
    EXPECT_EQ(column("SELECT d FROM dbo.A ORDER BY id").last(),
              QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0))));
    EXPECT_FALSE(catalogColumn("A", "d").allowNulls);
    // Without NULL or NOT NULL the column allows nulls again.
    ok("ALTER TABLE dbo.A ALTER COLUMN d datetime");
    EXPECT_TRUE(catalogColumn("A", "d").allowNulls);
}

TEST_F(SandboxAlterTableTest, AColumnSomethingDependsOnCannotChange) {
    ok("CREATE TABLE dbo.K (id int NOT NULL PRIMARY KEY, a int NULL, b int NULL, "
       "c int NULL CONSTRAINT DF_K_c DEFAULT (0), e int NULL, f int IDENTITY(1, 1) NOT NULL, "
       "CONSTRAINT CK_K_b CHECK ([b] > 0))");
    ok("CREATE INDEX IX_K_a ON dbo.K (a)");
    ok("CREATE TABLE dbo.R (k int NULL, CONSTRAINT FK_R_K FOREIGN KEY (k) REFERENCES dbo.K (id))");
    const struct {
        const char* batch;
        const char* object;
        const char* column;
    } cases[] = {
        {"ALTER TABLE dbo.K ALTER COLUMN id bigint NOT NULL", "PK_K", "id"},
        {"ALTER TABLE dbo.K ALTER COLUMN a bigint", "IX_K_a", "a"},
        {"ALTER TABLE dbo.K ALTER COLUMN b bigint", "CK_K_b", "b"},
        {"ALTER TABLE dbo.K ALTER COLUMN c bigint", "DF_K_c", "c"},
        {"ALTER TABLE dbo.R ALTER COLUMN k bigint", "FK_R_K", "k"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.batch);
        const ESessionError error =
            test::ErrorOf([&] { session->execute(QString::fromUtf8(c.batch)); });
        ASSERT_EQ(error.diagnostics().size(), 2);
        EXPECT_EQ(error.diagnostics().at(0).nativeError, 5074);
        EXPECT_EQ(error.diagnostics().at(0).message,
                  QStringLiteral("The object '%1' is dependent "
                                 "on column '%2'.")
                      .arg(QLatin1String(c.object), QLatin1String(c.column)));
        EXPECT_EQ(error.diagnostics().at(1).nativeError, 4922);
        EXPECT_EQ(error.diagnostics().at(1).message,
                  QStringLiteral("ALTER TABLE ALTER COLUMN %1 failed because one or more objects "
                                 "access this column.")
                      .arg(QLatin1String(c.column)));
    }
    EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE dbo.K ALTER COLUMN e bigint")), 0);
    const ESessionError identity = test::ErrorOf(
        [&] { session->execute(QStringLiteral("ALTER TABLE dbo.K ALTER COLUMN f bigint")); });
    EXPECT_EQ(identity.message(), QStringLiteral("The sandbox server does not support ALTER "
                                                 "COLUMN of an identity or computed column."));
}

TEST_F(SandboxAlterTableTest, KeyConstraintsDropUnlessAForeignKeyHoldsThem) {
    ok("CREATE TABLE dbo.K (id int NOT NULL CONSTRAINT PK_K PRIMARY KEY, code int NOT NULL "
       "CONSTRAINT UQ_K_code UNIQUE)");
    ok("CREATE TABLE dbo.R (k int NULL, CONSTRAINT FK_R_K FOREIGN KEY (k) REFERENCES dbo.K (id))");
    ok("INSERT dbo.K VALUES (1, 1)");

    const ESessionError held = test::ErrorOf(
        [&] { session->execute(QStringLiteral("ALTER TABLE dbo.K DROP CONSTRAINT PK_K")); });
    ASSERT_EQ(held.diagnostics().size(), 2);
    EXPECT_EQ(held.nativeError(), 3725);
    EXPECT_EQ(held.diagnostics().at(0).message,
              QStringLiteral("The constraint 'PK_K' is being referenced by table 'R', foreign key "
                             "constraint 'FK_R_K'."));
    EXPECT_EQ(held.diagnostics().at(1).nativeError, 3727);
    EXPECT_EQ(indexNames(QStringLiteral("K")), (QStringList{"PK_K", "UQ_K_code"}));

    ok("ALTER TABLE dbo.K DROP CONSTRAINT UQ_K_code");
    ok("INSERT dbo.K VALUES (2, 1)"); // the unique key no longer holds
    EXPECT_EQ(errorOf(QStringLiteral("INSERT dbo.K VALUES (2, 5)")), 2627);
    ok("ALTER TABLE dbo.R DROP CONSTRAINT FK_R_K");
    ok("ALTER TABLE dbo.K DROP CONSTRAINT PK_K");
    EXPECT_TRUE(indexNames(QStringLiteral("K")).isEmpty());
    ok("INSERT dbo.K VALUES (2, 5)");
    EXPECT_EQ(errorOf(QStringLiteral("INSERT dbo.K VALUES (NULL, 5)")), 515); // still NOT NULL
    EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE dbo.K DROP CONSTRAINT PK_K")), 3728);
}

} // namespace

// Triggers on a sandbox session as a server fires them with its defaults: triggers fired from
// triggers (each level with its own inserted and deleted, direct recursion off, indirect
// recursion up to the nesting limit, a failure anywhere taking the whole statement back) and
// INSTEAD OF triggers (the statement leaves the table alone and hands its rows to the trigger).
#include "data/Session.h"
#include "server/sandbox/SandboxSession.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

struct Case {
    const char* batch;
    QVariant firstCell; // of the last result with rows; invalid: not checked
    int error = 0;      // native error number; 0: none
    const char* message = nullptr;
};

class SandboxTriggersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::CopyPreparedSandbox();
        m_session = std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, QStringLiteral("Bookshop")});
    }

    void setUp(std::initializer_list<const char*> batches) {
        for (const char* batch : batches) {
            try {
                m_session->execute(QString::fromUtf8(batch));
            } catch (const ESessionError& e) {
                FAIL() << batch << ": " << e.message().toStdString();
            }
        }
    }

    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.batch);
            QVariant cell;
            int error = 0;
            QString message;
            try {
                const ExecuteResult result = m_session->execute(QString::fromUtf8(c.batch));
                for (const ResultSet& set : result.resultSets)
                    if (!set.rows.isEmpty())
                        cell = set.rows.first().value(0);
            } catch (const ESessionError& e) {
                error = e.nativeError();
                message = e.message();
            }
            EXPECT_EQ(error, c.error) << message.toStdString();
            if (c.message) {
                EXPECT_EQ(message.toStdString(), c.message);
            }
            if (c.firstCell.isValid()) {
                EXPECT_EQ(cell.toString().toStdString(), c.firstCell.toString().toStdString());
            }
        }
    }

    test::ScopedVornHome home;
    std::unique_ptr<Session> m_session;
};

TEST_F(SandboxTriggersTest, TriggersFireFromTriggersEachLevelWithItsOwnRows) {
    setUp({
        "CREATE TABLE dbo.A (id int NOT NULL, n int NULL)",
        "CREATE TABLE dbo.B (id int NOT NULL, n int NULL)",
        "CREATE TABLE dbo.Log (what varchar(20) NULL, id int NULL, n int NULL)",
        // A's trigger changes B, whose trigger logs what it was given; after B's trigger
        // returns, A's body sees its own rows again.
        "CREATE TRIGGER trA ON dbo.A AFTER INSERT AS\n"
        "INSERT INTO dbo.B SELECT id * 10, n FROM inserted\n"
        "INSERT INTO dbo.Log SELECT 'A', id, n FROM inserted",
        "CREATE TRIGGER trB ON dbo.B FOR INSERT AS\n"
        "INSERT INTO dbo.Log SELECT 'B', id, n FROM inserted\n"
        "IF EXISTS (SELECT * FROM inserted WHERE n < 0)\n"
        "BEGIN RAISERROR ('inner says no', 16, 1) ROLLBACK END\n"
        "IF EXISTS (SELECT * FROM inserted WHERE n = 99) ROLLBACK",
        // Direct recursion is off: a trigger's change to its own table fires it no more.
        "CREATE TRIGGER trSelf ON dbo.A AFTER UPDATE AS\n"
        "UPDATE dbo.A SET n = n + 1 WHERE id IN (SELECT id FROM inserted)",
        // Indirect recursion goes on until the nesting limit.
        "CREATE TABLE dbo.C (n int NULL)",
        "CREATE TABLE dbo.D (n int NULL)",
        "INSERT INTO dbo.C VALUES (0) INSERT INTO dbo.D VALUES (0)",
        "CREATE TRIGGER trC ON dbo.C AFTER UPDATE AS UPDATE dbo.D SET n = n + 1",
        "CREATE TRIGGER trD ON dbo.D AFTER UPDATE AS UPDATE dbo.C SET n = n + 1",
        // Through a procedure the trigger runs.
        "CREATE TABLE dbo.E (id int NOT NULL)",
        "CREATE PROCEDURE dbo.AddB @id int AS INSERT INTO dbo.B VALUES (@id, 0)",
        "CREATE TRIGGER trE ON dbo.E AFTER INSERT AS\n"
        "DECLARE @id int SELECT @id = id FROM inserted EXEC dbo.AddB @id",
        // An inner trigger the sandbox cannot run.
        "CREATE TABLE dbo.F (n int NULL)",
        "CREATE TABLE dbo.G (n int NULL)",
        "CREATE TRIGGER trF ON dbo.F AFTER INSERT AS INSERT INTO dbo.G SELECT n FROM inserted",
        "CREATE TRIGGER trG ON dbo.G AFTER INSERT AS WAITFOR DELAY '00:00:01'",
    });
    check({
        // @@ROWCOUNT is the outer statement's count.
        {"INSERT INTO dbo.A VALUES (1, 5), (2, 6) SELECT @@ROWCOUNT", 2},
        {"SELECT COUNT(*) FROM dbo.B", 2},
        {"SELECT COUNT(*) FROM dbo.Log WHERE what = 'B' AND id IN (10, 20)", 2},
        {"SELECT COUNT(*) FROM dbo.Log WHERE what = 'A' AND id IN (1, 2)", 2},
        {"SELECT COUNT(*) FROM dbo.Log", 4},
        {"UPDATE dbo.A SET n = 0 WHERE id = 1 SELECT n FROM dbo.A WHERE id = 1", 1},
        // A failing or rolling-back inner trigger takes back all of the outer statement.
        {"INSERT INTO dbo.A VALUES (3, -1)", {}, 50000, "inner says no"},
        {"INSERT INTO dbo.A VALUES (4, 99)", {}, 3609},
        {"SELECT COUNT(*) FROM dbo.A", 2},
        {"SELECT COUNT(*) FROM dbo.B", 2},
        {"SELECT COUNT(*) FROM dbo.Log", 4},
        {"UPDATE dbo.C SET n = 100",
         {},
         217,
         "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit "
         "32)."},
        {"SELECT n FROM dbo.C", 0},
        {"SELECT n FROM dbo.D", 0},
        {"INSERT INTO dbo.E VALUES (7) SELECT COUNT(*) FROM dbo.Log WHERE what = 'B' AND id = 7",
         1},
        {"INSERT INTO dbo.F VALUES (1)",
         {},
         40000,
         "The sandbox server does not support the trigger 'trG' on 'dbo.G': WAITFOR in a "
         "trigger."},
        {"SELECT COUNT(*) FROM dbo.F", 0},
        // A trigger runs in its table's database, which the sandbox does not do from another.
        {"USE master INSERT INTO Bookshop.dbo.E VALUES (9)",
         {},
         40000,
         "The sandbox server does not support triggers on a table of another database."},
        {"USE Bookshop SELECT COUNT(*) FROM dbo.E", 1},
        // inserted and deleted belong to the trigger running, never to the batch.
        {"SELECT * FROM inserted", {}, 208},
    });
}

TEST_F(SandboxTriggersTest, CascadesIntoATableWithTriggersAreRefused) {
    // Parent P; C cascades deletes and has a DELETE trigger; N sets NULL on update and has an
    // UPDATE trigger; K cascades deletes but its trigger is for INSERT only.
    setUp({
        "CREATE TABLE dbo.P (id int NOT NULL PRIMARY KEY)",
        "CREATE TABLE dbo.C (p int NULL REFERENCES dbo.P (id) ON DELETE CASCADE)",
        "CREATE TABLE dbo.N (p int NULL REFERENCES dbo.P (id) ON UPDATE SET NULL)",
        "CREATE TABLE dbo.K (p int NULL REFERENCES dbo.P (id) ON DELETE CASCADE)",
        "CREATE TABLE dbo.Log (what varchar(10) NULL)",
        "CREATE TRIGGER trC ON dbo.C FOR DELETE AS INSERT INTO dbo.Log VALUES ('C')",
        "CREATE TRIGGER trN ON dbo.N FOR UPDATE AS INSERT INTO dbo.Log VALUES ('N')",
        "CREATE TRIGGER trK ON dbo.K FOR INSERT AS INSERT INTO dbo.Log VALUES ('K')",
        "INSERT INTO dbo.P VALUES (1) INSERT INTO dbo.P VALUES (2)",
        "INSERT INTO dbo.C VALUES (1) INSERT INTO dbo.N VALUES (2) INSERT INTO dbo.K VALUES (2)",
    });
    check({
        {"DELETE FROM dbo.P WHERE id = 1",
         {},
         40000,
         "The sandbox server does not support the cascading action of the foreign key "
         "'FK_C_P' into 'dbo.C', which has a trigger for it."},
        {"UPDATE dbo.P SET id = 3 WHERE id = 2", {}, 40000},
        {"SELECT COUNT(*) FROM dbo.C", 1},
        {"SELECT COUNT(*) FROM dbo.P WHERE id IN (1, 2)", 2},
        // Once the triggers are off, the cascades run.
        {"ALTER TABLE dbo.C DISABLE TRIGGER trC DELETE FROM dbo.P WHERE id = 1 SELECT COUNT(*) "
         "FROM dbo.C",
         0},
    });
}

TEST_F(SandboxTriggersTest, InsteadOfTriggersRunInTheStatementsPlace) {
    setUp({
        "CREATE TABLE dbo.I (id int IDENTITY(1, 1) NOT NULL, name varchar(20) NOT NULL "
        "DEFAULT 'plain', qty int NULL CHECK (qty >= 0))",
        "INSERT INTO dbo.I (qty) VALUES (1) INSERT INTO dbo.I (qty) VALUES (2) "
        "INSERT INTO dbo.I (qty) VALUES (3)",
        "CREATE TABLE dbo.Log (what varchar(20) NULL, id int NULL, n int NULL)",
        // The trigger's own insert reaches the table and its AFTER trigger, not itself.
        "CREATE TRIGGER ioI ON dbo.I INSTEAD OF INSERT AS\n"
        "INSERT INTO dbo.Log SELECT 'given ' + ISNULL(name, 'null'), id, qty FROM inserted\n"
        "INSERT INTO dbo.I (name, qty) SELECT 'kept', qty FROM inserted WHERE qty >= 0",
        "CREATE TRIGGER aI ON dbo.I AFTER INSERT AS\n"
        "INSERT INTO dbo.Log SELECT 'after ' + name, id, qty FROM inserted",
        "CREATE TRIGGER ioU ON dbo.I INSTEAD OF UPDATE AS\n"
        "INSERT INTO dbo.Log SELECT 'new', id, qty FROM inserted\n"
        "INSERT INTO dbo.Log SELECT 'old', id, qty FROM deleted",
        "CREATE TRIGGER ioD ON dbo.I INSTEAD OF DELETE AS\n"
        "INSERT INTO dbo.Log SELECT 'gone', id, qty FROM deleted",
    });
    check({
        // inserted holds the rows as given: no default, identity 0, no check applied.
        {"INSERT INTO dbo.I (qty) VALUES (-5), (7) SELECT @@ROWCOUNT", 2},
        {"SELECT COUNT(*) FROM dbo.Log WHERE what = 'given null' AND id = 0", 2},
        {"SELECT SUM(n) FROM dbo.Log WHERE what = 'given null'", 2},
        {"SELECT COUNT(*) FROM dbo.Log WHERE what LIKE 'given%'", 2},
        // The AFTER trigger sees the identity value the row was given.
        {"SELECT id FROM dbo.Log WHERE what = 'after kept'", 4},
        {"SELECT COUNT(*) FROM dbo.I", 4},
        {"SELECT COUNT(*) FROM dbo.I WHERE qty < 0", 0},
        {"UPDATE dbo.I SET qty = qty * 10 WHERE id <= 2 SELECT @@ROWCOUNT", 2},
        {"SELECT SUM(n) FROM dbo.Log WHERE what = 'new' AND id IN (1, 2)", 30},
        {"SELECT SUM(n) FROM dbo.Log WHERE what = 'old' AND id IN (1, 2)", 3},
        {"DELETE FROM dbo.I WHERE id >= 3 SELECT @@ROWCOUNT", 2},
        {"SELECT COUNT(*) FROM dbo.Log WHERE what = 'gone'", 2},
        {"SELECT SUM(qty) FROM dbo.I", 13},
        {"CREATE TRIGGER ioI2 ON dbo.I INSTEAD OF DELETE, INSERT AS PRINT 'again'",
         {},
         2111,
         "Cannot CREATE trigger 'ioI2' on table 'dbo.I' because an INSTEAD OF INSERT trigger "
         "already exists on this object."},
        {"CREATE TRIGGER ioV ON dbo.BookList INSTEAD OF INSERT AS PRINT 'view'",
         {},
         40000,
         "The sandbox server does not support triggers on views."},
        {"ALTER TABLE dbo.I DISABLE TRIGGER ioD DELETE FROM dbo.I WHERE id = 4 "
         "SELECT COUNT(*) FROM dbo.I",
         3},
    });
}

} // namespace

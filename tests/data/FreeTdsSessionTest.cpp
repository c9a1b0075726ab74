// Sessions over the FreeTDS ODBC driver, opened from a registration's OLE DB connection string,
// against the scripted TDS peer: what a SQL Server registration does end to end, without a
// SQL Server.

#include "data/OdbcStatement.h"
#include "data/Session.h"
#include "support/TdsPeer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace vorn;
using vorn::test::TdsPeer;

// Each test gets its own scripted peer. SetUp ends the test before its body when the peer did not
// start.
class FreeTdsSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.isRunning()) << peer.error().toStdString(); }

    // The FreeTDS driver with a 10-second login timeout, shared by every session these tests open.
    static SessionOptions Options() {
        SessionOptions options;
        options.odbcDriver = QStringLiteral("FreeTDS");
        options.loginTimeout = 10;
        options.queryTimeout = 20; // a driver that never answers fails the test, not the run
        return options;
    }

    // Opens through the OLE DB style connection string with the right password; the database
    // defaults to master.
    std::unique_ptr<Session> open(const QString& database = QStringLiteral("master")) {
        return OpenSession(peer.oleDbConnectString(peer.password(), database), Options());
    }

    // The error a call raises; fails the test when it raises none.
    template <typename F> static std::optional<ESessionError> ErrorOf(F&& call) {
        try {
            call();
        } catch (const ESessionError& e) {
            return e;
        }
        ADD_FAILURE() << "no ESessionError raised";
        return std::nullopt;
    }

    TdsPeer peer;
};

// The database named in the connection string becomes the session's current database after login.
TEST_F(FreeTdsSession, LoginAcceptedOpensTheRegisteredDatabase) {
    std::unique_ptr<Session> session = open(QStringLiteral("Sales"));
    ASSERT_TRUE(session->isOpen());
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("Sales"));
    // The server's process list shows the program by name.
    EXPECT_TRUE(peer.waitForLog(
        QStringLiteral("LOGIN user=sa app=VORN for SQL Server database=Sales tds=74000004")));
}

// A refused login surfaces as an EOleException with code LoginFailed. Its message is stripped of
// the driver's bracketed prefixes.
TEST_F(FreeTdsSession, LoginRefusedRaisesLoginFailed) {
    const auto error =
        ErrorOf([&] { OpenSession(peer.oleDbConnectString(QStringLiteral("wrong")), Options()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode(), OleCode::LoginFailed);
    EXPECT_EQ(error->className(), QStringLiteral("EOleException"));
    EXPECT_EQ(error->nativeError(), 18456);
    EXPECT_EQ(error->message(), QStringLiteral("Login failed for user 'sa'."));

    // Credentials typed at a prompt replace the string's own.
    const auto prompted = OpenSession(peer.oleDbConnectString(QStringLiteral("wrong")), Options(),
                                      Credentials{peer.user(), peer.password()});
    EXPECT_TRUE(prompted->isOpen());
}

// The same dbo.Kinds rows as the protocol test, now mapped to field kinds and typed QVariant
// values. Both value and variant type are checked.
TEST_F(FreeTdsSession, RowsArriveWithTheirFieldKindsAndValues) {
    std::unique_ptr<Session> session = open();
    const ExecuteResult result = session->execute(QStringLiteral("SELECT * FROM dbo.Kinds"));
    ASSERT_EQ(result.resultSets.size(), 1);
    const ResultSet& set = result.resultSets.first();

    struct Expected {
        const char* name;
        FieldKind kind;
        QVariant value;
    };
    // Each expected QVariant's type is part of the test. For example, tiny 255 must arrive as an
    // int like the literal, and amount must arrive as a string.
    const Expected expected[] = {
        {"id", FieldKind::Integer, 1},
        {"big", FieldKind::LargeInt, qint64(9007199254740993)},
        {"small", FieldKind::SmallInt, -32768},
        {"tiny", FieldKind::SmallInt, 255},
        {"name", FieldKind::WideString, QStringLiteral("Grüße, 世界")},
        {"code", FieldKind::String, QStringLiteral("abc")},
        {"ratio", FieldKind::Float, 2.5},
        {"amount", FieldKind::Decimal, QStringLiteral("-12345.67")},
        {"price", FieldKind::Currency, QStringLiteral("19.9900")},
        {"flag", FieldKind::Boolean, true},
        {"created", FieldKind::DateTime, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 500))},
        {"stamp", FieldKind::DateTime, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123))},
        {"day", FieldKind::Date, QDate(2024, 2, 29)},
        {"guid", FieldKind::Guid, QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
        {"data", FieldKind::Binary, QByteArray::fromHex("deadbeef")},
    };
    ASSERT_EQ(set.columns.size(), qsizetype(std::size(expected)));
    ASSERT_EQ(set.rows.size(), 2);
    for (qsizetype i = 0; i < set.columns.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(set.columns[i].name, QString::fromUtf8(e.name));
        EXPECT_EQ(FieldKindName(set.columns[i].kind), FieldKindName(e.kind));
        const QVariant& value = set.rows[0][i];
        // Compared as doubles, "19.9900" and "19.99" both give 19.99. The typeId check below still
        // requires a string variant.
        if (e.kind == FieldKind::Currency) // the scale of money may or may not be written out
            EXPECT_EQ(value.toString().toDouble(), e.value.toString().toDouble());
        else if (e.kind == FieldKind::Guid)
            EXPECT_EQ(value.toString().toUpper(), e.value.toString());
        else
            EXPECT_EQ(value, e.value) << value.toString().toStdString();
        EXPECT_EQ(value.typeId(), e.value.typeId()) << value.typeName();
        // The second row is NULL apart from its id.
        EXPECT_EQ(set.rows[1][i].isNull(), i != 0);
    }
    // id is declared NOT NULL and big is nullable, and the flags must show it.
    EXPECT_FALSE(set.columns[0].nullable);
    EXPECT_TRUE(set.columns[1].nullable);
}

// open returns a statement that fetches on demand. After 100 of the 5000 rows it is not at the
// end, and closing it then must leave the connection ready for the next statement.
TEST_F(FreeTdsSession, ALargeResultStreamsAndCanBeLeftHalfRead) {
    std::unique_ptr<Session> session = open();
    std::unique_ptr<Statement> statement =
        session->open(QStringLiteral("SELECT * FROM dbo.Numbers"));
    ASSERT_TRUE(statement->hasRows());
    const QList<Row> first = statement->fetch(100);
    ASSERT_EQ(first.size(), 100);
    EXPECT_EQ(first.last(), (Row{100, QStringLiteral("row 100")}));
    EXPECT_FALSE(statement->atEnd());

    // Leaving the rest unread must not confuse the next statement on the same connection.
    statement->close();
    const ExecuteResult next = session->execute(QStringLiteral("SELECT * FROM dbo.Kinds"));
    ASSERT_EQ(next.resultSets.size(), 1);
    EXPECT_EQ(next.resultSets.first().columns.first().name, QStringLiteral("id"));
    EXPECT_EQ(next.resultSets.first().rows.size(), 2);
}

// Each server error becomes an ESessionError carrying the server's text without driver prefixes,
// its native number and its SQLSTATE. Its code is neither LoginFailed nor Cancelled.
TEST_F(FreeTdsSession, ServerErrorsKeepTextNumberAndState) {
    std::unique_ptr<Session> session = open();
    struct Case {
        const char* sql;
        const char* state;
        int native;
        const char* text;
    };
    const Case cases[] = {
        {"SELECT name FROM dbo.Missing", "42S02", 208, "Invalid object name 'dbo.Missing'."},
        {"RAISERROR('The order is locked', 16, 1)", "42000", 50000, "The order is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto error = ErrorOf([&] { session->execute(QString::fromUtf8(c.sql)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message(), QString::fromUtf8(c.text));
        EXPECT_EQ(error->nativeError(), c.native);
        EXPECT_EQ(error->sqlState(), QLatin1String(c.state));
        EXPECT_NE(error->errorCode(), OleCode::LoginFailed);
        EXPECT_NE(error->errorCode(), OleCode::Cancelled);
    }
    // The session is still usable after an error.
    EXPECT_EQ(session->execute(QStringLiteral("SELECT @@SPID")).resultSets.size(), 1);
}

TEST_F(FreeTdsSession, InformationalMessagesComeWithTheResults) {
    std::unique_ptr<Session> session = open();
    // The batch gives a PRINT, one result set and a severity-10 RAISERROR. Both messages must end
    // up in result.messages, and not as an error.
    const ExecuteResult result = session->execute(
        QStringLiteral("PRINT 'Checking kinds'; SELECT * FROM dbo.Kinds WHERE id = 1; "
                       "RAISERROR('Severity ten is news, not an error', 10, 1)"));
    ASSERT_EQ(result.resultSets.size(), 1);
    EXPECT_EQ(result.resultSets.first().rows.size(), 1);
    const QList<Diagnostic> expected = {
        {QStringLiteral("01000"), 0, QStringLiteral("Checking kinds")},
        {QStringLiteral("01000"), 50000, QStringLiteral("Severity ten is news, not an error")},
    };
    // Comparing the whole list fixes the count at two and the order to the order of the batch.
    EXPECT_EQ(result.messages, expected);

    // A message alone, without any result set, is not dropped either.
    const ExecuteResult printed = session->execute(QStringLiteral("PRINT 'only this'"));
    EXPECT_TRUE(printed.resultSets.isEmpty());
    ASSERT_EQ(printed.messages.size(), 1);
    EXPECT_EQ(printed.messages.first().message, QStringLiteral("only this"));
}

TEST_F(FreeTdsSession, PositionalParametersAndDatabaseSwitch) {
    std::unique_ptr<Session> session = open();
    // The positional value 2 is passed separately from the text; the single row returned has id 2.
    const ExecuteResult filtered =
        session->execute(QStringLiteral("SELECT * FROM dbo.Kinds WHERE id = ?"), {2});
    ASSERT_EQ(filtered.resultSets.size(), 1);
    ASSERT_EQ(filtered.resultSets.first().rows.size(), 1);
    EXPECT_EQ(filtered.resultSets.first().rows.first().first(), QVariant(2));
    // Values travel as parameters of a remote procedure call, never pasted into the text.
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("RPC sp_")));

    // A prepared statement runs again with new values.
    const std::unique_ptr<Statement> prepared =
        session->prepare(QStringLiteral("SELECT * FROM dbo.Kinds WHERE id = ?"));
    // One prepared statement is executed three times. id 3 matches no row, so its fetch returns an
    // empty list.
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        prepared->execute({id});
        const QList<Row> rows = prepared->fetch(10);
        ASSERT_EQ(rows.size(), id == 3 ? 0 : 1);
        if (!rows.isEmpty()) {
            EXPECT_EQ(rows.first().first(), QVariant(id));
        }
    }

    // Values come back as they were sent: the peer echoes them with the types the driver chose.
    const QVariantList values = {QStringLiteral("O'Brien; Grüße"), qint64(1) << 40, 0.25, true,
                                 QVariant()};
    const ExecuteResult echoed = session->execute(QStringLiteral("SELECT ?, ?, ?, ?, ?"), values);
    ASSERT_EQ(echoed.resultSets.size(), 1);
    ASSERT_EQ(echoed.resultSets.first().rows.size(), 1);
    const Row& row = echoed.resultSets.first().rows.first();
    ASSERT_EQ(row.size(), values.size());
    // Values are compared after conversion, because the echoed types are the ones the driver
    // chose.
    EXPECT_EQ(row[0].toString(), values[0].toString());
    EXPECT_EQ(row[1].toLongLong(), values[1].toLongLong());
    EXPECT_EQ(row[2].toDouble(), 0.25);
    EXPECT_EQ(row[3].toBool(), true);
    EXPECT_TRUE(row[4].isNull());

    // The switch is sent as a batch with the name in brackets; a ']' in the name is doubled, so
    // No]Such becomes [No]]Such].
    session->useDatabase(QStringLiteral("Sales"));
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("Sales"));
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("BATCH USE [Sales]")));
    const auto error = ErrorOf([&] { session->useDatabase(QStringLiteral("No]Such")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->nativeError(), 911);
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("BATCH USE [No]]Such]")));
    // The failed switch leaves the current database at Sales.
    EXPECT_EQ(session->currentDatabase(), QStringLiteral("Sales"));
}

TEST_F(FreeTdsSession, CancelFromAnotherThreadRaisesCancelled) {
    std::unique_ptr<Session> session = open();
    std::mutex mutex;
    QList<ExecuteStatus> statuses;
    // The listener can be called from the worker thread, so every access to statuses goes through
    // the mutex.
    session->setExecuteCompleteListener([&](ExecuteStatus status) {
        std::lock_guard lock(mutex);
        statuses.append(status);
    });

    std::optional<ESessionError> error;
    std::thread worker([&] {
        try {
            session->execute(QStringLiteral("WAITFOR DELAY '00:00:30'"));
        } catch (const ESessionError& e) {
            error = e;
        }
    });
    // Cancel only once the statement really runs on the server.
    const bool running = peer.waitForLog(QStringLiteral("WAITING 30s"));
    // Called even when the peer never reported the wait; the assertions after the join decide the
    // outcome.
    session->cancel();
    worker.join();
    ASSERT_TRUE(running);
    ASSERT_TRUE(error) << "the statement was not cancelled";
    EXPECT_EQ(error->errorCode(), OleCode::Cancelled);
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("ATTENTION")));
    {
        std::lock_guard lock(mutex);
        // The cancelled execute reports exactly one status, Cancelled.
        EXPECT_EQ(statuses, QList<ExecuteStatus>{ExecuteStatus::Cancelled});
    }

    // Cancelling when nothing runs does nothing; the session goes on working.
    session->cancel();
    const ExecuteResult after = session->execute(QStringLiteral("SELECT @@SPID"));
    ASSERT_EQ(after.resultSets.size(), 1);
    EXPECT_EQ(after.resultSets.first().rows.size(), 1);
    std::lock_guard lock(mutex);
    // After the second cancel, the next execute completes with status Ok as the last one recorded.
    EXPECT_EQ(statuses.last(), ExecuteStatus::Ok);
}

} // namespace

// Each query is read twice, with block fetch off and then on, and both passes must give the same
// rows and cell types. byPath[false] holds the first pass and byPath[true] the second. For
// dbo.Numbers, chunks of 777 give six full chunks (4662 rows), then 338, then an empty chunk that
// ends the loop.
TEST_F(FreeTdsSession, BlockFetchReadsWhatEachCellReadsByItself) {
    std::unique_ptr<Session> session = open();
    for (const char* query : {"SELECT * FROM dbo.Kinds", "SELECT * FROM dbo.Numbers"}) {
        SCOPED_TRACE(query);
        QList<Row> byPath[2];
        for (const bool blocks : {false, true}) {
            std::unique_ptr<Statement> statement = session->prepare(QString::fromLatin1(query));
            // setBlockFetch and rowsPerFetch belong to OdbcStatement, so the prepared Statement is
            // cast to it.
            auto* odbc = dynamic_cast<OdbcStatement*>(statement.get());
            ASSERT_NE(odbc, nullptr);
            odbc->setBlockFetch(blocks);
            odbc->execute();
            for (;;) {
                const QList<Row> chunk = odbc->fetch(777);
                if (chunk.isEmpty())
                    break;
                byPath[blocks].append(chunk);
                // One row per fetch either way (see GetDataAbilities::rowArrays).
                EXPECT_EQ(odbc->rowsPerFetch(), 1u);
            }
        }
        ASSERT_FALSE(byPath[0].isEmpty());
        ASSERT_EQ(byPath[1].size(), byPath[0].size());
        for (qsizetype r = 0; r < byPath[0].size(); ++r) {
            EXPECT_EQ(byPath[1][r], byPath[0][r]) << "row " << r;
            for (qsizetype c = 0; c < byPath[0][r].size(); ++c)
                EXPECT_EQ(byPath[1][r][c].typeId(), byPath[0][r][c].typeId());
        }
    }
}

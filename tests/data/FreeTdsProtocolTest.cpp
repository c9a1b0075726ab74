// The FreeTDS ODBC driver against the scripted TDS peer, straight through the ODBC API: shows
// that the peer answers the way the driver expects a server to (login, every column type, NULL
// rows, messages, errors, RPC parameters, attention), independently of the data layer above.

#include "support/TdsPeer.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

namespace {

using vorn::test::TdsPeer;

// One diagnostic record as the driver reports it: the SQLSTATE, the server's native error number
// and the message text.
struct Diag {
    QString state;
    int native = 0;
    QString text;
};

// Reads the records numbered 1, 2, … until SQLGetDiagRecW stops succeeding after the last one, so
// a handle with no diagnostics yields an empty list. The buffers are zeroed on every pass so that
// each record is terminated. The state buffer holds five characters plus a terminator. Text longer
// than 1024 characters arrives truncated.
QList<Diag> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    QList<Diag> result;
    // The loop has no condition; it ends only through the return when no further record exists.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, text, 1024, &length)))
            return result;
        result.append({QString::fromUtf16(reinterpret_cast<const char16_t*>(state)), int(native),
                       QString::fromUtf16(reinterpret_cast<const char16_t*>(text))});
    }
}

// Flattens the records into one line, "state native text | state native text", for assertion
// messages; an empty list gives an empty string.
QString Describe(const QList<Diag>& diags) {
    QStringList parts;
    for (const Diag& d : diags)
        parts << QStringLiteral("%1 %2 %3").arg(d.state).arg(d.native).arg(d.text);
    return parts.join(QLatin1String(" | "));
}

struct Column {
    QString name;
    int sqlType = 0;
};

// Everything one SQLExecDirect brought back, every value fetched as text.
struct Outcome {
    // Starts as SQL_ERROR and is always overwritten by the SQLExecDirectW result.
    SQLRETURN rc = SQL_ERROR;
    // Holds the diagnostics of the execute followed by those of every SQLMoreResults call, in
    // arrival order.
    QList<Diag> diags;
    // Holds only the first result set that has columns; later result sets are passed over.
    QList<Column> columns;
    QList<QStringList> rows; // "<NULL>" for NULL
    // Stays -1 until a result without columns reports its count; only the first such count is
    // kept.
    SQLLEN rowCount = -1;
};

// One ODBC connection, closed with the object.
class Odbc {
public:
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it. The login timeout is 10 seconds, so a peer that never answers fails the connect. Return
    // codes here are not checked.
    Odbc() {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
    }
    // Disconnects only after a successful connect, then frees the connection before the
    // environment it was allocated from.
    ~Odbc() {
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    Odbc(const Odbc&) = delete;
    Odbc& operator=(const Odbc&) = delete;

    // SQL_DRIVER_NOPROMPT with no window means the driver never asks for anything missing. The
    // diagnostics are recorded on success too, so informational messages from the login stay
    // visible.
    SQLRETURN connect(const QString& connectString) {
        // The UTF-16 copy must outlive the call; data() gives the non-const buffer that the W
        // entry point takes.
        std::u16string text = connectString.toStdU16String();
        const SQLRETURN rc =
            SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS,
                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        lastDiags = Diagnostics(SQL_HANDLE_DBC, m_dbc);
        return rc;
    }

    // Runs sql; a non-null `bind` binds parameters on the statement handle first, a non-null
    // `running` receives the handle while the statement runs (for SQLCancel).
    Outcome run(const QString& sql, const std::function<void(SQLHSTMT)>& bind = {},
                std::atomic<SQLHSTMT>* running = nullptr) {
        Outcome out;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        // Each run uses its own statement handle, which is freed before returning. The 20-second
        // query timeout makes a hanging statement fail the test.
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), 0);
        // Binding happens before execution. The buffers the callback binds must stay alive until
        // run returns, because the driver reads them during SQLExecDirectW.
        if (bind)
            bind(stmt);
        // The handle is published before the blocking execute so another thread can call SQLCancel
        // on it. It is reset to null before the handle is freed.
        if (running)
            running->store(stmt);
        std::u16string text = sql.toStdU16String();
        out.rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
        out.diags = Diagnostics(SQL_HANDLE_STMT, stmt);
        SQLRETURN rc = out.rc;
        // Each pass handles the current result, then SQLMoreResults moves on, until it returns
        // SQL_NO_DATA or an error. For example, "PRINT 'before'; SELECT …" gives the PRINT message
        // with the execute, and the SELECT rows in a later pass.
        while (SQL_SUCCEEDED(rc)) {
            SQLSMALLINT count = 0;
            SQLNumResultCols(stmt, &count);
            // Only the first result with columns is described and fetched. A later one is not read
            // here, and SQLMoreResults discards its rows.
            if (count > 0 && out.columns.isEmpty()) {
                for (SQLSMALLINT c = 1; c <= count; ++c) {
                    // Names longer than 255 characters come back truncated.
                    SQLWCHAR name[256] = {};
                    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
                    SQLULEN size = 0;
                    SQLDescribeColW(stmt, c, name, 256, &nameLength, &type, &size, &digits,
                                    &nullable);
                    out.columns.append(
                        {QString::fromUtf16(reinterpret_cast<const char16_t*>(name)), type});
                }
                // Fetches until SQL_NO_DATA or an error; each row becomes one QStringList with one
                // entry per column.
                while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                    QStringList row;
                    for (SQLSMALLINT c = 1; c <= count; ++c) {
                        SQLWCHAR value[512] = {};
                        SQLLEN indicator = 0;
                        // Every column is asked for as wide text whatever its SQL type, so the
                        // driver performs the conversion. sizeof value is the byte length that
                        // SQLGetData expects, so values past 511 characters are cut off.
                        SQLGetData(stmt, c, SQL_C_WCHAR, value, sizeof value, &indicator);
                        // The "<NULL>" marker keeps a NULL apart from an empty string.
                        row << (indicator == SQL_NULL_DATA
                                    ? QStringLiteral("<NULL>")
                                    : QString::fromUtf16(reinterpret_cast<const char16_t*>(value)));
                    }
                    out.rows.append(row);
                }
            } else if (count == 0 && out.rowCount < 0) {
                SQLRowCount(stmt, &out.rowCount);
            }
            rc = SQLMoreResults(stmt);
            // The diagnostics of each following result are appended, so a message that arrives
            // between results is kept.
            out.diags += Diagnostics(SQL_HANDLE_STMT, stmt);
        }
        if (running)
            running->store(SQL_NULL_HSTMT);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return out;
    }

    // The diagnostics from the most recent connect, read by callers after a failure.
    QList<Diag> lastDiags;

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    // Set only by a successful connect; it decides whether the destructor disconnects.
    bool m_connected = false;
};

// Each test gets a fresh peer with the fixture. SetUp stops the test before its body when the peer
// did not start, and reports the peer's error.
class FreeTdsProtocol : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(peer.isRunning()) << peer.error().toStdString(); }

    // A connection to the peer, logged in with the right password.
    void connect(Odbc& odbc) {
        const SQLRETURN rc = odbc.connect(peer.odbcConnectString(peer.password()));
        ASSERT_TRUE(SQL_SUCCEEDED(rc)) << Describe(odbc.lastDiags).toStdString();
    }

    TdsPeer peer;
};

// The inner block closes the accepted connection before the refused attempt is made.
TEST_F(FreeTdsProtocol, LoginSucceedsWithThePasswordAndFailsWith18456Otherwise) {
    {
        Odbc odbc;
        EXPECT_TRUE(SQL_SUCCEEDED(odbc.connect(peer.odbcConnectString(peer.password()))))
            << Describe(odbc.lastDiags).toStdString();
    }
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("LOGIN user=sa app=VORN for SQL Server")));

    Odbc refused;
    // A wrong password makes the connect return SQL_ERROR; the first record carries the server's
    // native number 18456.
    EXPECT_EQ(refused.connect(peer.odbcConnectString(QStringLiteral("wrong"))), SQL_ERROR);
    ASSERT_FALSE(refused.lastDiags.isEmpty());
    const Diag& first = refused.lastDiags.first();
    EXPECT_EQ(first.native, 18456);
    // endsWith is used because the driver puts its bracketed tags in front of the server's text.
    EXPECT_TRUE(first.text.endsWith(QLatin1String("Login failed for user 'sa'.")))
        << first.text.toStdString();
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("LOGIN REFUSED user=sa")));
}

// Both rows of dbo.Kinds are read as text. Row 0 carries a value for each type. Row 1 carries only
// id 2 and NULL everywhere else.
TEST_F(FreeTdsProtocol, EveryColumnTypeArrivesWithItsSqlTypeAndValue) {
    Odbc odbc;
    connect(odbc);
    const Outcome out = odbc.run(QStringLiteral("SELECT * FROM dbo.Kinds"));
    ASSERT_EQ(out.rc, SQL_SUCCESS) << Describe(out.diags).toStdString();

    struct Expected {
        const char* name;
        int sqlType;
        const char* value;
    };
    const Expected expected[] = {
        {"id", SQL_INTEGER, "1"},
        {"big", SQL_BIGINT, "9007199254740993"},
        {"small", SQL_SMALLINT, "-32768"},
        {"tiny", SQL_TINYINT, "255"},
        {"name", SQL_WVARCHAR, "Grüße, 世界"},
        {"code", SQL_VARCHAR, "abc"},
        {"ratio", SQL_DOUBLE, "2.5"},
        // The driver reports decimal as SQL_NUMERIC and money as SQL_DECIMAL.
        {"amount", SQL_NUMERIC, "-12345.67"},
        {"price", SQL_DECIMAL, "19.9900"},
        {"flag", SQL_BIT, "1"},
        {"created", SQL_TYPE_TIMESTAMP, "2024-02-29 13:45:30.500"},
        {"stamp", SQL_TYPE_TIMESTAMP, "2024-02-29 13:45:30.1234567"},
        {"day", SQL_TYPE_DATE, "2024-02-29"},
        {"guid", SQL_GUID, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"data", SQL_VARBINARY, "DEADBEEF"},
    };
    // The counts are asserted first, because the loop indexes expected, columns and rows by the
    // same i.
    ASSERT_EQ(out.columns.size(), qsizetype(std::size(expected)));
    ASSERT_EQ(out.rows.size(), 2);
    for (qsizetype i = 0; i < out.columns.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(out.columns[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(out.columns[i].sqlType, expected[i].sqlType);
        // Both sides are upper-cased, so hexadecimal text in the GUID and binary columns matches
        // in either case.
        EXPECT_EQ(out.rows[0][i].toUpper(), QString::fromUtf8(expected[i].value).toUpper());
        // The second row is NULL apart from its id (sent as a null-bitmap row).
        EXPECT_EQ(out.rows[1][i], i == 0 ? QStringLiteral("2") : QStringLiteral("<NULL>"));
    }
}

// 5000 rows are enough to span many packets. The count plus the first and last row show that
// nothing was dropped or split.
TEST_F(FreeTdsProtocol, ResultsSpanningManyPacketsArriveWhole) {
    Odbc odbc;
    connect(odbc);
    const Outcome out = odbc.run(QStringLiteral("SELECT * FROM dbo.Numbers"));
    ASSERT_EQ(out.rc, SQL_SUCCESS) << Describe(out.diags).toStdString();
    ASSERT_EQ(out.rows.size(), 5000);
    EXPECT_EQ(out.rows.first(), (QStringList{"1", "row 1"}));
    EXPECT_EQ(out.rows.last(), (QStringList{"5000", "row 5000"}));
}

// Each case checks only the first diagnostic record; later records may follow.
TEST_F(FreeTdsProtocol, MessagesErrorsAndCountsKeepTheirNumbersAndTexts) {
    Odbc odbc;
    connect(odbc);
    struct Case {
        const char* sql;
        SQLRETURN rc;
        const char* state;
        int native;
        const char* text;
    };
    const Case cases[] = {
        {"PRINT 'hello'", SQL_SUCCESS_WITH_INFO, "01000", 0, "hello"},
        {"RAISERROR('Just so you know', 10, 1)", SQL_SUCCESS_WITH_INFO, "01000", 50000,
         "Just so you know"},
        {"RAISERROR('It broke', 16, 1)", SQL_ERROR, "42000", 50000, "It broke"},
        {"SELECT x FROM dbo.Missing", SQL_ERROR, "42S02", 208,
         "Invalid object name 'dbo.Missing'."},
        {"USE [No]]Such]", SQL_ERROR, "08004", 911,
         "Database 'No]Such' does not exist. Make sure that the name is entered correctly."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome out = odbc.run(QString::fromUtf8(c.sql));
        // PRINT and severity 10 come back as SQL_SUCCESS_WITH_INFO with state 01000. Severity 16,
        // a missing object and an unknown database come back as SQL_ERROR.
        EXPECT_EQ(out.rc, c.rc);
        ASSERT_FALSE(out.diags.isEmpty());
        EXPECT_EQ(out.diags.first().state, QLatin1String(c.state));
        EXPECT_EQ(out.diags.first().native, c.native);
        EXPECT_TRUE(out.diags.first().text.endsWith(QString::fromUtf8(c.text)))
            << out.diags.first().text.toStdString();
    }

    // The UPDATE produces no columns, so its count comes from SQLRowCount; both rows of dbo.Kinds
    // are touched. It runs after the failing cases, so it also shows that the connection outlived
    // them.
    const Outcome updated = odbc.run(QStringLiteral("UPDATE dbo.Kinds SET flag = 0"));
    EXPECT_EQ(updated.rowCount, 2);

    // A message between two results is not lost, and the results after it still arrive.
    const Outcome mixed =
        odbc.run(QStringLiteral("PRINT 'before'; SELECT * FROM dbo.Kinds WHERE id = 2"));
    EXPECT_TRUE(SQL_SUCCEEDED(mixed.rc));
    EXPECT_EQ(mixed.rows.size(), 1);
    // Describe joins every record, so "before" is found whichever record carries it.
    EXPECT_TRUE(Describe(mixed.diags).contains(QLatin1String("before")));
}

TEST_F(FreeTdsProtocol, ParametersTravelAsRpcAndComeBackTyped) {
    Odbc odbc;
    connect(odbc);
    // These buffers live in the test so that they outlive run, during which the driver reads them.
    // id is bound twice. The third binding's SQL_NULL_DATA indicator makes it a NULL regardless of
    // the value.
    SQLINTEGER id = 2;
    SQLLEN idIndicator = 0;
    std::u16string name = u"Grüße";
    SQLLEN nameIndicator = SQL_NTS;
    SQLLEN nullIndicator = SQL_NULL_DATA;
    const Outcome out = odbc.run(QStringLiteral("SELECT ?, ?, ?"), [&](SQLHSTMT stmt) {
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, 0,
                         &idIndicator);
        // The name is passed as a null-terminated string (SQL_NTS) with a declared column size of
        // 20.
        SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0, name.data(), 0,
                         &nameIndicator);
        SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, 0,
                         &nullIndicator);
    });
    ASSERT_EQ(out.rc, SQL_SUCCESS) << Describe(out.diags).toStdString();
    ASSERT_EQ(out.rows.size(), 1);
    EXPECT_EQ(out.rows[0], (QStringList{"2", QStringLiteral("Grüße"), "<NULL>"}));
    EXPECT_EQ(out.columns[0].sqlType, SQL_INTEGER);
    EXPECT_EQ(out.columns[1].sqlType, SQL_WVARCHAR);
    // With bound parameters the driver sends the text as an RPC to sp_executesql rather than as a
    // plain batch.
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("RPC sp_executesql")));

    const Outcome filtered =
        odbc.run(QStringLiteral("SELECT * FROM dbo.Kinds WHERE id = ?"), [&](SQLHSTMT stmt) {
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &id, 0,
                             &idIndicator);
        });
    ASSERT_EQ(filtered.rows.size(), 1);
    EXPECT_EQ(filtered.rows[0][0], QStringLiteral("2"));
}

// A worker thread runs a 30-second wait through run, which publishes its handle in running. The
// main thread waits until the peer reports the wait, then cancels that handle.
TEST_F(FreeTdsProtocol, CancelFromAnotherThreadEndsTheWaitAndKeepsTheConnection) {
    Odbc odbc;
    connect(odbc);
    std::atomic<SQLHSTMT> running{SQL_NULL_HSTMT};
    Outcome waited;
    std::thread worker(
        [&] { waited = odbc.run(QStringLiteral("WAITFOR DELAY '00:00:30'"), {}, &running); });
    const bool arrived = peer.waitForLog(QStringLiteral("WAITING 30s"));
    // SQLCancel is issued only once the peer shows the statement running. Otherwise the worker
    // ends on its own at the 20-second query timeout.
    if (arrived)
        SQLCancel(running.load());
    // The join comes before any ASSERT, because leaving the test with a joinable std::thread would
    // call std::terminate.
    worker.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(waited.rc, SQL_ERROR);
    ASSERT_FALSE(waited.diags.isEmpty());
    // HY008 is the SQLSTATE for an operation cancelled by SQLCancel.
    EXPECT_EQ(waited.diags.first().state, QStringLiteral("HY008"));
    EXPECT_TRUE(peer.waitForLog(QStringLiteral("ATTENTION")));

    // The same connection answers a new query after the attention.
    const Outcome after = odbc.run(QStringLiteral("SELECT @@SPID"));
    EXPECT_EQ(after.rc, SQL_SUCCESS) << Describe(after.diags).toStdString();
    EXPECT_EQ(after.rows.size(), 1);
}

} // namespace

/*
 * Runs OdbcSession end to end against a fresh SQLite database file through the SQLite ODBC driver.
 * The fixture opens a session for each test and records every ExecuteStatus passed to the
 * completion listener, so a test can see whether a run succeeded, failed or was cancelled. The
 * tests cover binding, type mapping, named markers, row counts, chunked fetching, one statement
 * interrupting another, errors, memory while streaming, cancelling from a second thread, closed
 * sessions, and the text of connection errors.
 */
#include "data/OdbcSession.h"
#include "data/ParameterMarkers.h"
#include "data/SqliteOdbcFixture.h"

#include <QDate>
#include <QFile>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vorn;

namespace {

// Resident memory of this process in kilobytes.
qint64 ResidentKb() {
    // This reads the Linux per-process status file and gives -1 where that file cannot be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   12345 kB" loses its label and padding, and its first word,
        // 12345, is parsed.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // -1 also comes back when no VmRSS line is present.
    return -1;
}

class SqliteSession : public ::testing::Test {
protected:
    void SetUp() override {
        session = db.open();
        // The listener sees every execute, including the setup statements, so tests clear statuses
        // before the part they check.
        session->setExecuteCompleteListener([this](ExecuteStatus s) { statuses.append(s); });
    }

    test::SqliteOdbcDatabase db;
    std::unique_ptr<OdbcSession> session;
    QList<ExecuteStatus> statuses;
};

} // namespace

TEST_F(SqliteSession, PositionalParametersNullsUnicodeAndFieldKinds) {
    session->execute(QStringLiteral(
        "create table t (i integer, b bigint, s smallint, f double, d decimal(10,2), "
        "v varchar(30), w nvarchar(30), c char(4), x text, bl blob, dt date, tm time, ts "
        "timestamp, bit bit)"));
    auto insert = session->prepare(
        QStringLiteral("insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString unicode = QStringLiteral("Zoë – 漢字 😀");
    // One value for each column, in column order: 9000000000 does not fit in 32 bits, the text
    // runs to 5000 characters, the blob holds zero and 0xFF bytes, and the date is a leap day.
    insert->execute({42, qint64(9000000000LL), 7, 2.5, QStringLiteral("12.34"),
                     QStringLiteral("it's"), unicode, QStringLiteral("abcd"),
                     QString(5000, QLatin1Char('x')), QByteArray("\x00\x01\xFF", 3),
                     QDate(2024, 2, 29), QTime(13, 14, 15),
                     QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)), true});
    EXPECT_EQ(insert->rowsAffected(), 1);
    // The same prepared statement runs again with fresh values; NULLs travel as NULL.
    QVariantList nulls;
    // There are fourteen NULLs, one for each column of t.
    for (int i = 0; i < 14; ++i)
        nulls.append(QVariant());
    // Only i gets a value, 43, so that ordering by i puts this row second.
    nulls[0] = 43;
    insert->execute(nulls);

    const ExecuteResult r = session->execute(QStringLiteral("select * from t order by i"));
    ASSERT_EQ(r.resultSets.size(), 1);
    const ResultSet& set = r.resultSets[0];
    QStringList kinds;
    for (const ColumnInfo& c : set.columns)
        kinds.append(FieldKindName(c.kind));
    // The names are joined into one string so a failure shows the whole mapping at once.
    EXPECT_EQ(kinds.join(QLatin1Char(' ')).toStdString(),
              "Integer LargeInt SmallInt Float Decimal String WideString FixedChar Text Binary "
              "Date Time DateTime Boolean");
    EXPECT_EQ(set.columns[5].name, QStringLiteral("v"));
    // The size comes from the declared varchar(30).
    EXPECT_EQ(set.columns[5].size, 30);
    ASSERT_EQ(set.rows.size(), 2);
    const Row& row = set.rows[0];
    EXPECT_EQ(row[0], QVariant(42));
    EXPECT_EQ(row[1], QVariant(qint64(9000000000LL)));
    EXPECT_EQ(row[2], QVariant(7));
    EXPECT_EQ(row[3], QVariant(2.5));
    // The decimal is compared as text, so its numeric type does not matter.
    EXPECT_EQ(row[4].toString(), QStringLiteral("12.34"));
    EXPECT_EQ(row[5], QVariant(QStringLiteral("it's")));
    EXPECT_EQ(row[6], QVariant(unicode));
    EXPECT_EQ(row[8].toString().size(), 5000);
    EXPECT_EQ(row[9], QVariant(QByteArray("\x00\x01\xFF", 3)));
    EXPECT_EQ(row[10], QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(row[11], QVariant(QTime(13, 14, 15)));
    EXPECT_EQ(row[12], QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    EXPECT_EQ(row[13], QVariant(true));
    // The loop starts at 1 because column 0 holds 43.
    for (qsizetype i = 1; i < set.rows[1].size(); ++i)
        EXPECT_TRUE(set.rows[1][i].isNull()) << "column " << i;
}

TEST_F(SqliteSession, NamedParametersRunThroughTheirMarkers) {
    session->execute(QStringLiteral("create table p (a integer, b varchar(10))"));
    session->execute(QStringLiteral("insert into p values (1, 'x'), (2, ':no'), (3, 'y')"));
    // :FIRST is the same parameter as :first. The :third inside the comment and the ':no' inside
    // the string literal are not markers, which leaves two names in order of first appearance.
    const ParameterMarkers q = ParseParameterMarkers(
        QStringLiteral("select a from p where (a = :first or a = :Second) -- :third\n"
                       "and b <> ':no' and a >= :FIRST order by a"));
    ASSERT_EQ(q.names, (QStringList{"first", "Second"}));
    // Binding first=1 and Second=3 yields where (a = 1 or a = 3) and a >= 1, which matches rows 1
    // and 3.
    const ExecuteResult r = session->execute(q.sql, q.bind({1, 3}));
    ASSERT_EQ(r.resultSets.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows, (QList<Row>{{1}, {3}}));
}

TEST_F(SqliteSession, RowsAffectedAndStreamingInChunks) {
    session->execute(QStringLiteral("create table n (k integer)"));
    // A recursive CTE inserts the keys 1 to 250.
    session->execute(QStringLiteral(
        "insert into n with recursive c(x) as (select 1 union all select x + 1 from c where x < "
        "250) select x from c"));
    // Keys 1 to 100 become 1001 to 1100, which makes 100 rows.
    EXPECT_EQ(
        session->execute(QStringLiteral("update n set k = k + 1000 where k <= 100")).rowsAffected,
        100);
    // No row matched: still a count, of zero.
    EXPECT_EQ(session->execute(QStringLiteral("delete from n where k < 0")).rowsAffected, 0);

    // open leaves the rows unread, and fetch(n) returns at most n of them.
    auto stmt = session->open(QStringLiteral("select k from n order by k"));
    ASSERT_TRUE(stmt->hasRows());
    EXPECT_EQ(stmt->fetch(100).size(), 100);
    EXPECT_FALSE(stmt->atEnd());
    // 250 - 100 leaves 150 rows: keys 101 to 250, then 1001 to 1100.
    const QList<Row> rest = stmt->fetch(1000);
    EXPECT_EQ(rest.size(), 150);
    EXPECT_EQ(rest.last(), Row{1100});
    EXPECT_TRUE(stmt->atEnd());
    // Once the rows are exhausted, next gives nothing, and nextResult is false because there is
    // only one result.
    EXPECT_FALSE(stmt->next());
    EXPECT_FALSE(stmt->nextResult());
}

TEST_F(SqliteSession, ANewStatementDiscardsUnreadRowsOfAnother) {
    auto first = session->open(QStringLiteral("select 1 union all select 2 union all select 3"));
    EXPECT_EQ(first->fetch(1).size(), 1);
    // Running another statement on the session discards the unread rows 2 and 3 of the first one.
    EXPECT_EQ(session->execute(QStringLiteral("select 9")).resultSets[0].rows, QList<Row>{{9}});
    EXPECT_TRUE(first->atEnd());
    EXPECT_FALSE(first->next());
    // It can run again from the start.
    first->execute();
    EXPECT_EQ(first->fetch(10).size(), 3);
}

TEST_F(SqliteSession, SyntaxErrorCarriesTheDriversRecordsAndReportsErrors) {
    statuses.clear();
    try {
        session->execute(QStringLiteral("selec 1"));
        FAIL() << "no error";
    } catch (const ESessionError& e) {
        // The error carries the class name and code that callers test for.
        EXPECT_EQ(e.className(), QStringLiteral("EOleException"));
        EXPECT_EQ(e.errorCode(), OleCode::Generic);
        EXPECT_TRUE(e.message().contains(QLatin1String("syntax error"))) << e.what();
        // The driver's bracketed prefix is stripped from the message.
        EXPECT_FALSE(e.message().startsWith(QLatin1Char('['))) << e.what();
        ASSERT_FALSE(e.diagnostics().isEmpty());
        // An SQLSTATE is five characters long.
        EXPECT_EQ(e.sqlState().size(), 5);
    }
    // The failed execute reports exactly one status.
    EXPECT_EQ(statuses, QList<ExecuteStatus>{ExecuteStatus::ErrorsOccurred});
    // The session still works afterwards, and reports success.
    statuses.clear();
    EXPECT_EQ(session->execute(QStringLiteral("select 1")).resultSets.size(), 1);
    EXPECT_EQ(statuses, QList<ExecuteStatus>{ExecuteStatus::Ok});
}

TEST_F(SqliteSession, MillionRowsStreamWithBoundedMemory) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer holds freed memory back in quarantine, so resident memory says nothing.
    GTEST_SKIP() << "resident memory is not measurable under AddressSanitizer";
#endif
    const qint64 before = ResidentKb();
    qint64 peakGrowth = 0;
    // Five columns of mixed types give each row some weight; the result holds one million rows.
    auto stmt = session->open(QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000) "
        "select x, x * 2, 'name ' || x, x / 3.0, printf('%08d-padding-text', x) from c"));
    ASSERT_EQ(stmt->columns().size(), 5);
    // The first rows are there before the rest has been produced.
    const QList<Row> first = stmt->fetch(10);
    ASSERT_EQ(first.size(), 10);
    EXPECT_EQ(first[0][2], QVariant(QStringLiteral("name 1")));
    qint64 count = first.size();
    for (;;) {
        // Memory is sampled before every fetch, and the largest growth over the baseline is kept;
        // the bound below is 48 * 1024 kB.
        peakGrowth = qMax(peakGrowth, ResidentKb() - before);
        const QList<Row> chunk = stmt->fetch(5000);
        if (chunk.isEmpty())
            break;
        count += chunk.size();
    }
    EXPECT_EQ(count, 1000000);
    // Holding the whole result, here or in the driver, would take well over a hundred megabytes.
    EXPECT_LT(peakGrowth, 48 * 1024) << "resident memory grew by " << peakGrowth << " kB";
}

TEST_F(SqliteSession, CancelFromAnotherThread) {
    statuses.clear();
    std::atomic<bool> done = false;
    // The thread cancels every 50 ms until done is set, so a cancel still arrives whenever the
    // query actually starts running.
    std::thread canceller([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            session->cancel();
        }
    });
    quint32 code = 0;
    try {
        // Counting four billion rows runs long enough for a cancel to land.
        session->execute(QStringLiteral(
            "with recursive c(x) as (select 1 union all select x + 1 from c where x < 4000000000) "
            "select count(*) from c"));
    } catch (const ESessionError& e) {
        code = e.errorCode();
    }
    // done is set only after execute has thrown or returned, and the thread is then joined before
    // the test checks anything.
    done = true;
    canceller.join();
    // code stays 0 if the query finished, so this fails in that case.
    EXPECT_EQ(code, OleCode::Cancelled);
    // The driver may start the query at execute or at the first fetch; either way the last
    // status heard is "cancelled".
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.last(), ExecuteStatus::Cancelled);
    // The session still answers after a cancel.
    EXPECT_EQ(session->execute(QStringLiteral("select 5")).resultSets[0].rows, QList<Row>{{5}});
}

TEST_F(SqliteSession, ClosedSessionsRefuseWork) {
    auto stmt = session->prepare(QStringLiteral("select 1"));
    session->close();
    EXPECT_FALSE(session->isOpen());
    // A statement prepared before close and a new execute on the session both throw.
    EXPECT_THROW(stmt->execute(), ESessionError);
    EXPECT_THROW(session->execute(QStringLiteral("select 1")), ESessionError);
}

TEST(OdbcConnect, UnreachableServerFailsNamingTheServerNotThePassword) {
    SessionOptions options;
    options.loginTimeout = 3;
    try {
        // Nothing listens on port 1 of the loopback address, and the 3-second login timeout bounds
        // how long the test takes.
        OpenSession(QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=sa;"
                                   "Password=Sw0rdfish"),
                    options);
        FAIL() << "connected";
    } catch (const ESessionError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("127.0.0.1,1"))) << e.what();
        // The password must appear neither in the message nor in any diagnostic.
        EXPECT_FALSE(e.message().contains(QLatin1String("Sw0rdfish")));
        for (const Diagnostic& d : e.diagnostics())
            EXPECT_FALSE(d.message.contains(QLatin1String("Sw0rdfish")));
    }
}

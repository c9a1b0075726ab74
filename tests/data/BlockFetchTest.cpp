// Rows fetched in blocks through bound buffers must be the rows the per-cell path reads: every
// column kind, NULLs, values longer than their declared size (SQLite does not enforce it),
// binary, dates and unicode, across block boundaries.
#include "data/OdbcStatement.h"
#include "data/SqliteOdbcFixture.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

class BlockFetch : public ::testing::Test {
protected:
    void SetUp() override {
        session = db.open();
        session->execute(QStringLiteral(
            "create table t (i integer, b bigint, s smallint, f double, d decimal(10,2), "
            "v varchar(10), w nvarchar(30), c char(4), g uniqueidentifier, vb varbinary(4), "
            "dt date, tm time, ts timestamp, bit bit, x text, bl blob)"));
        session->execute(QStringLiteral("begin"));
        auto insert = session->prepare(QStringLiteral(
            "insert into t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int n = 1; n <= RowCount; ++n) {
            QVariantList values{
                n,
                qint64(9000000000LL) * n,
                n % 300,
                n / 8.0,
                QStringLiteral("%1.25").arg(n),
                // Every seventh value is far longer than the declared ten characters.
                n % 7 == 0 ? QString(3000 + n, QLatin1Char('v')) : QStringLiteral("v%1").arg(n),
                QStringLiteral("Zoë – 漢字 😀 %1").arg(n),
                QStringLiteral("c%1").arg(n % 100, 2, 10, QLatin1Char('0')),
                QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(n, 12, 10, QLatin1Char('0')),
                n % 5 == 0 ? QByteArray(20, char(n)) : QByteArray("\x00\x01\xFF", 3),
                QDate(2024, 2, 29).addDays(n),
                QTime(13, 14, 15).addSecs(n),
                QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 700)).addSecs(n),
                n % 2 == 0,
                QString(9000, QLatin1Char('x')) + QString::number(n),
                QByteArray(n % 11 == 0 ? 20000 : 3, char(n)),
            };
            // Every column is NULL in some rows, at different places within the blocks.
            values[1 + n % (values.size() - 1)] = QVariant();
            if (n % 13 == 0)
                values[5] = QVariant();
            insert->execute(values);
        }
        session->execute(QStringLiteral("commit"));
    }

    // The rows of a query read with block fetch on or off, and the rows per fetch it used.
    QList<Row> read(const QString& query, bool blocks, qulonglong* rowsPerFetch) {
        auto statement = session->prepare(query);
        auto* odbc = dynamic_cast<OdbcStatement*>(statement.get());
        EXPECT_NE(odbc, nullptr);
        odbc->setBlockFetch(blocks);
        odbc->execute();
        QList<Row> rows;
        // Odd chunk sizes, so chunks end inside blocks.
        for (;;) {
            QList<Row> chunk = odbc->fetch(333);
            if (chunk.isEmpty())
                break;
            rows.append(chunk);
            *rowsPerFetch = odbc->rowsPerFetch();
        }
        EXPECT_TRUE(odbc->atEnd());
        return rows;
    }

    void expectSameRows(const QString& query, bool expectBlocks) {
        SCOPED_TRACE(query.toStdString());
        qulonglong perCell = 0;
        qulonglong blocked = 0;
        const QList<Row> expected = read(query, false, &perCell);
        const QList<Row> actual = read(query, true, &blocked);
        EXPECT_EQ(perCell, 1u);
        if (expectBlocks) {
            EXPECT_GT(blocked, 1u);
        }
        ASSERT_EQ(actual.size(), RowCount);
        ASSERT_EQ(expected.size(), RowCount);
        for (int r = 0; r < RowCount; ++r) {
            ASSERT_EQ(actual[r].size(), expected[r].size());
            for (qsizetype c = 0; c < actual[r].size(); ++c) {
                EXPECT_EQ(actual[r][c].isNull(), expected[r][c].isNull())
                    << "row " << r << " column " << c;
                EXPECT_EQ(actual[r][c], expected[r][c]) << "row " << r << " column " << c;
                EXPECT_EQ(actual[r][c].typeId(), expected[r][c].typeId());
            }
        }
    }

    static constexpr int RowCount = 1500; // several blocks, the last one partial

    test::SqliteOdbcDatabase db;
    std::unique_ptr<OdbcSession> session;
};

} // namespace

TEST_F(BlockFetch, FixedAndBoundedColumnsGiveTheSameValues) {
    // Numbers and dates never outgrow their buffers: many rows per fetch.
    expectSameRows(QStringLiteral("select i, b, s, f, dt, tm, ts, bit from t order by i"), true);
    // Text and binary may (SQLite keeps longer values than declared): bound, and read again
    // when cut, in blocks where the driver can read within a block, else a row at a time.
    expectSameRows(QStringLiteral("select i, b, s, f, d, v, w, c, g, vb, dt, tm, ts, bit from t "
                                  "order by i"),
                   false);
}

TEST_F(BlockFetch, LongColumnsAreReadWholeBesideBoundOnes) {
    expectSameRows(QStringLiteral("select * from t order by i"), false);
    expectSameRows(QStringLiteral("select x, i, bl, v from t order by i"), false);
}

TEST_F(BlockFetch, ValuesSurviveTheBuffersOfTheNextBlock) {
    // Spot values, so a fault shared by both paths is caught too.
    qulonglong perFetch = 0;
    const QList<Row> rows =
        read(QStringLiteral("select i, v, w, vb, ts, x from t order by i"), true, &perFetch);
    ASSERT_EQ(rows.size(), RowCount);
    const Row& r7 = rows[6];
    EXPECT_EQ(r7[0], QVariant(7));
    EXPECT_EQ(r7[1].toString(), QString(3007, QLatin1Char('v')));
    EXPECT_EQ(r7[2], QVariant(QStringLiteral("Zoë – 漢字 😀 7")));
    EXPECT_EQ(r7[4], QVariant(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 13, 700))));
    EXPECT_EQ(r7[5].toString().size(), 9001);
    EXPECT_EQ(rows[9][3], QVariant(QByteArray(20, char(10))));
    EXPECT_TRUE(rows[12][1].isNull()); // row 13
    EXPECT_EQ(rows.last()[0], QVariant(RowCount));
}

TEST_F(BlockFetch, NextAndFetchShareTheBlock) {
    auto statement = session->open(QStringLiteral("select i from t order by i"));
    EXPECT_EQ(statement->next(), std::optional<Row>(Row{1}));
    EXPECT_EQ(statement->fetch(2), (QList<Row>{{2}, {3}}));
    EXPECT_EQ(statement->next(), std::optional<Row>(Row{4}));
    EXPECT_FALSE(statement->atEnd());
    EXPECT_EQ(statement->fetch(RowCount).size(), RowCount - 4);
    EXPECT_TRUE(statement->atEnd());
    EXPECT_FALSE(statement->nextResult());
}

TEST_F(BlockFetch, ACancelStopsTheRowsOfTheBlockInHand) {
    auto statement = session->open(QStringLiteral("select i from t order by i"));
    ASSERT_EQ(statement->fetch(1).size(), 1); // the rest of the block waits
    statement->cancel();
    try {
        statement->fetch(10);
        ADD_FAILURE() << "no error after cancel";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.errorCode(), OleCode::Cancelled);
    }
    EXPECT_TRUE(statement->atEnd());
    EXPECT_EQ(session->execute(QStringLiteral("select count(*) from t")).resultSets[0].rows,
              QList<Row>{{RowCount}});
}

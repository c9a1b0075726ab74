// The compact store behind the result grid gives back every value as it was appended, across
// blocks, after a change and after a sort.
#include "widgets/CellStore.h"
#include "widgets/ResultTable.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// One row of twelve columns of different kinds for each n: an int, a qint64 beyond 32 bits, a
// fraction, a bool, text that is empty when n is a multiple of 3, a NULL, a date counted from
// 1601-01-01, a time, a local and a UTC date-time, bytes of length n % 5 filled with n, and a null
// string.
QVariantList Sample(int n) {
    return {n,
            qint64(n) * 10000000000LL,
            n / 8.0,
            n % 2 == 0,
            n % 3 == 0 ? QStringLiteral("") : QStringLiteral("Zoë – 漢字 😀 %1").arg(n),
            QVariant(),
            QDate(1601, 1, 1).addDays(n),
            QTime(0, 0).addMSecs(n * 997),
            QDateTime(QDate(2024, 3, 31), QTime(2, 30, 0, 5)).addSecs(n),
            QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc()).addSecs(n),
            QByteArray(n % 5, char(n)),
            QString()};
}

} // namespace

TEST(CellStore, ValuesComeBackAsTheyWentInAcrossBlocks) {
    // Two full blocks plus 17 rows, so the last block is only partly filled.
    const int rows = CellStore::BlockRows * 2 + 17;
    const qsizetype width = Sample(0).size();
    CellStore store(width);
    for (int n = 0; n < rows; ++n)
        store.append(Sample(n));
    // This row is appended after the samples, at index rows.
    store.append({1}); // short row: the rest NULL
    ASSERT_EQ(store.rowCount(), rows + 1);
    // Every 97th row is checked, which reaches into all three blocks.
    for (int n = 0; n < rows; n += 97) {
        const QVariantList expected = Sample(n);
        for (qsizetype c = 0; c < width; ++c) {
            const QVariant actual = store.value(n, c);
            SCOPED_TRACE(testing::Message() << "row " << n << " column " << c);
            if (expected[c].isNull()) {
                EXPECT_TRUE(actual.isNull());
                continue;
            }
            EXPECT_EQ(actual, expected[c]);
            // The type is compared as well, so an int coming back as qint64 would fail.
            EXPECT_EQ(actual.typeId(), expected[c].typeId());
        }
        // The empty text is not NULL.
        EXPECT_FALSE(store.value(n, 4).isNull());
    }
    // Column 9 was built in UTC and must not come back as local time.
    EXPECT_NE(store.value(0, 9).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(store.value(rows, 0), QVariant(1));
    // Column 4 of the short row is NULL, not empty text.
    EXPECT_TRUE(store.value(rows, 4).isNull());

    store.set(5, 4, QStringLiteral("changed"));
    store.set(5, 0, QVariant());
    EXPECT_EQ(store.value(5, 4), QVariant(QStringLiteral("changed")));
    EXPECT_TRUE(store.value(5, 0).isNull());
    // The change to row 5 leaves row 6 as it was.
    EXPECT_EQ(store.value(6, 4), Sample(6)[4]);
}

TEST(CellStore, TheResultTableSortsNullsFirstAndKeepsRowsWhole) {
    TResultTable table;
    table.setColumns({QStringLiteral("n"), QStringLiteral("name")});
    table.appendRows({{3, QStringLiteral("c")},
                      {QVariant(), QStringLiteral("none")},
                      {1, QStringLiteral("a")},
                      {2, QStringLiteral("b")}});
    // The NULL sorts first, and each name stays with its n.
    table.sort(0, Qt::AscendingOrder);
    QStringList names;
    for (int r = 0; r < table.rowCount(); ++r)
        names.append(table.value(r, 1).toString());
    EXPECT_EQ(names, (QStringList{"none", "a", "b", "c"}));
    table.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(table.value(0, 1), QVariant(QStringLiteral("c")));
    // In descending order the NULL row comes last, at index 3.
    EXPECT_TRUE(table.value(3, 0).isNull());
}

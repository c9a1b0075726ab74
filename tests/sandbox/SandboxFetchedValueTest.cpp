#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace vorn;
using namespace vorn::sandbox;

namespace {

// Every storage class and text a column may hold, whatever its declared type says (SQLite does
// not check): numbers in and beyond int, text that is and is not a number or a date-time, text
// that is not valid UTF-8, an encoded lone surrogate, a real U+FFFD, and blobs.
const char kValues[] =
    "SELECT NULL, 7, -2147483649, 9223372036854775807, 2.5, -0.0, 1e300, 'plain', "
    "'Zoë ☃ 😀', '', CAST(x'41C328' AS TEXT), CAST(x'EDA080' AS TEXT), CAST(x'EFBFBD' AS TEXT), "
    "'2024-03-05 14:07:09.120', '2024-03-05T14:07', '12', '1', 'true', '12.5', 'not a date', "
    "'14:07:09.500', x'00FF', x''";

sqlite3_stmt* Step(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, kValues, -1, &statement, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    return statement;
}

// Fetched rows read each value straight from SQLite into its column's kind; the general way
// reads a QVariant first and converts that. Both must give the same value of the same type for
// every kind and stored value.
TEST(SandboxFetchedValue, MatchesTheGeneralConversionForEveryKindAndStoredValue) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const QList<ColumnInfo> columns = {
        SqlColumn(QStringLiteral("c"), QStringLiteral("int")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("smallint")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("bigint")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("float")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("decimal"), 0, 10, 2),
        SqlColumn(QStringLiteral("c"), QStringLiteral("money"), 0, 19, 4),
        SqlColumn(QStringLiteral("c"), QStringLiteral("bit")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("datetime")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("date")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("time")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("varchar"), 40),
        SqlColumn(QStringLiteral("c"), QStringLiteral("nvarchar"), 40),
        SqlColumn(QStringLiteral("c"), QStringLiteral("nvarchar"), -1),
        SqlColumn(QStringLiteral("c"), QStringLiteral("nchar"), 10),
        SqlColumn(QStringLiteral("c"), QStringLiteral("uniqueidentifier")),
        SqlColumn(QStringLiteral("c"), QStringLiteral("varbinary"), 16),
        ColumnInfo{},
    };
    for (const ColumnInfo& column : columns) {
        // Fresh rows for each way: reading a value may change how SQLite holds it.
        sqlite3_stmt* general = Step(db);
        sqlite3_stmt* fetched = Step(db);
        for (int c = 0; c < sqlite3_column_count(general); ++c) {
            const QVariant expected = ColumnValue(ReadSqliteValue(general, c), column);
            const QVariant actual = FetchedColumnValue(sqlite3_column_value(fetched, c), column);
            const auto where = QStringLiteral("kind %1, value %2")
                                   .arg(FieldKindName(column.kind))
                                   .arg(c)
                                   .toStdString();
            EXPECT_EQ(actual.typeId(), expected.typeId()) << where;
            EXPECT_EQ(actual, expected) << where;
            if (expected.typeId() == QMetaType::QDateTime) {
                EXPECT_EQ(actual.toDateTime().timeSpec(), expected.toDateTime().timeSpec())
                    << where;
            }
        }
        sqlite3_finalize(general);
        sqlite3_finalize(fetched);
    }
    sqlite3_close(db);
}

} // namespace

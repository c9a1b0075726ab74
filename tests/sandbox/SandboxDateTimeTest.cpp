#include "server/sandbox/SandboxSqlResults.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <ctime>

using namespace vorn;
using namespace vorn::sandbox;

namespace {

// How a date-time column reads one stored text: a local wall-clock date-time, or the text itself
// when it is not one.
struct DateTimeCase {
    const char* stored;
    const char* wallClock; // "yyyy-MM-dd HH:mm:ss.zzz"; nullptr: the text comes back as text
};

void PrintTo(const DateTimeCase& c, std::ostream* out) {
    *out << '"' << c.stored << '"';
}

class SandboxDateTimeTest : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(SandboxDateTimeTest, ReadsStoredText) {
    const DateTimeCase& c = GetParam();
    const QString stored = QString::fromUtf8(c.stored);
    const QVariant value = ColumnValue(stored, SqlColumn(QStringLiteral("At"), "datetime"));
    if (!c.wallClock) {
        EXPECT_EQ(value.typeId(), QMetaType::QString);
        EXPECT_EQ(value.toString(), stored);
        return;
    }
    ASSERT_EQ(value.typeId(), QMetaType::QDateTime);
    const QDateTime moment = value.toDateTime();
    // Wall-clock time in local time, as the sandbox wrote it; not UTC or a fixed offset, which
    // would compare equal on a machine that runs on UTC.
    EXPECT_EQ(moment.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString(),
              c.wallClock);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SandboxDateTimeTest,
    ::testing::Values(
        // The forms the sandbox writes and SQLite's date functions return.
        DateTimeCase{"2024-03-05 14:07:09.120", "2024-03-05 14:07:09.120"},
        DateTimeCase{"2024-03-05 14:07:09", "2024-03-05 14:07:09.000"},
        DateTimeCase{"2024-03-05T14:07:09.120", "2024-03-05 14:07:09.120"},
        DateTimeCase{"2024-03-05T14:07:09", "2024-03-05 14:07:09.000"},
        DateTimeCase{"2024-03-05 14:07", "2024-03-05 14:07:00.000"},
        DateTimeCase{"2024-03-05", "2024-03-05 00:00:00.000"},
        DateTimeCase{"2024-02-29 23:59:59.999", "2024-02-29 23:59:59.999"},
        DateTimeCase{"0001-01-01 00:00:00.000", "0001-01-01 00:00:00.000"},
        DateTimeCase{"9999-12-31 23:59:59.997", "9999-12-31 23:59:59.997"},
        // Text that starts with a date but whose time is out of range or in another form reads
        // as that date.
        DateTimeCase{"2024-03-05 24:00:00", "2024-03-05 00:00:00.000"},
        DateTimeCase{"2024-03-05 14:60:00", "2024-03-05 00:00:00.000"},
        DateTimeCase{"2024-03-05T14:07", "2024-03-05 00:00:00.000"},
        DateTimeCase{"2024-03-05 14:07:09Z", "2024-03-05 00:00:00.000"},
        // Not date-times: dates that do not exist, other orders and separators, stray blanks.
        DateTimeCase{"", nullptr}, DateTimeCase{"not a date", nullptr},
        DateTimeCase{"2024-02-30 10:00:00", nullptr}, DateTimeCase{"2023-02-29", nullptr},
        DateTimeCase{"2024-13-01 10:00", nullptr}, DateTimeCase{"0000-01-01 10:00:00", nullptr},
        DateTimeCase{"05/03/2024 14:07", nullptr}, DateTimeCase{"2024-3-5 14:07:09", nullptr},
        DateTimeCase{"+024-03-05 14:07:09", nullptr}, DateTimeCase{" 2024-03-05 14:07", nullptr}));

TEST(SandboxDateTimeValues, DateColumnsKeepTheDate) {
    const ColumnInfo column = SqlColumn(QStringLiteral("On"), "date");
    EXPECT_EQ(ColumnValue(QStringLiteral("2024-03-05"), column), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(ColumnValue(QStringLiteral("2024-03-05 23:59:59.999"), column),
              QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(ColumnValue(QStringLiteral("2024-02-30"), column), QVariant("2024-02-30"));
}

// TZ set for the life of the object; the previous value (or none) comes back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_previous(qgetenv("TZ"))
        , m_hadPrevious(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Local times a daylight-saving change skips or repeats read as they always have: Qt's parser
// refuses a skipped time, so the value is its date at midnight; a repeated one is its first
// occurrence.
TEST(SandboxDateTimeValues, DaylightSavingChanges) {
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        GTEST_SKIP() << "no time zone data for Europe/Berlin";
    const ScopedTimeZone berlin("Europe/Berlin");
    const ColumnInfo column = SqlColumn(QStringLiteral("At"), "datetime");

    const QDateTime skipped =
        ColumnValue(QStringLiteral("2021-03-28 02:30:00"), column).toDateTime();
    EXPECT_EQ(skipped.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(skipped.date(), QDate(2021, 3, 28));
    EXPECT_EQ(skipped.time(), QTime(0, 0));

    const QDateTime after = ColumnValue(QStringLiteral("2021-03-28 03:30:00"), column).toDateTime();
    EXPECT_EQ(after.time(), QTime(3, 30));
    EXPECT_EQ(after.offsetFromUtc(), 2 * 3600);

    const QDateTime repeated =
        ColumnValue(QStringLiteral("2021-10-31 02:30:00.500"), column).toDateTime();
    EXPECT_EQ(repeated.time(), QTime(2, 30, 0, 500));
    EXPECT_EQ(repeated.offsetFromUtc(), 2 * 3600);
}

} // namespace

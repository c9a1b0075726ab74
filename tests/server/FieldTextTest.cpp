#include "server/export/FieldText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace vorn::test {
namespace {

std::string Describe(const QVariant& value) {
    return (QString::fromLatin1(value.typeName()) + QLatin1Char(' ') + value.toString())
        .toStdString();
}

// The export writes the common kinds without a string between; that text must be exactly the
// general form's, and the common kinds must take the quick way.
TEST(FieldText, QuickFormsAreTheGeneralForms) {
    QList<QVariant> quick = {
        true,
        false,
        0,
        -1,
        INT_MIN,
        INT_MAX,
        QVariant::fromValue<qint64>(LLONG_MIN),
        QVariant::fromValue<qint64>(LLONG_MAX),
        0.0,
        -0.0,
        0.1,
        -2.5,
        100.0,
        1e14,
        1e15,
        1e16,
        0.0001,
        0.00001,
        0.000123456789012345,
        1e21,
        1e-300,
        5e-324,
        QDate(2024, 3, 5),
        QDate(1000, 1, 1),
        QDate(9999, 12, 31),
        QTime(0, 0),
        QTime(23, 59, 59, 999),
        QTime(7, 5, 3, 20),
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)),
        QDateTime(QDate(1753, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::UTC),
    };
    for (const QVariant& value : quick) {
        char text[FastFieldTextRoom];
        qsizetype size = -1;
        ASSERT_TRUE(FastFieldText(value, text, size)) << Describe(value);
        EXPECT_EQ(QByteArray(text, size), FieldText(value)) << Describe(value);
    }
    // Doubles of every magnitude and length, by random bit patterns and as short decimals, ties
    // at the fifteenth digit among them: whichever way each goes, its text is the general one.
    std::mt19937_64 random(20241205);
    QList<double> numbers = {488762064529446.5,
                             3655471171301425.0,
                             0.1 + 0.2,
                             1.0 / 3,
                             123456789012345678.0,
                             DBL_MIN,
                             DBL_MAX,
                             -DBL_MAX};
    while (numbers.size() < 40000) {
        const quint64 bits = random();
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        numbers.append(number);
        numbers.append(double(qint64(bits % 100000000000)) / std::pow(10.0, int(bits % 13)));
    }
    for (const double number : numbers) {
        char text[FastFieldTextRoom];
        qsizetype size = -1;
        if (FastFieldText(number, text, size)) {
            EXPECT_EQ(QByteArray(text, size), FieldText(number)) << Describe(number);
        }
    }
    // What the quick way leaves to the general one.
    const QList<QVariant> general = {
        qInf(),
        -qInf(),
        qQNaN(),
        QDate(999, 12, 31),
        QDate(10000, 1, 1),
        QDate(),
        QTime(),
        QDateTime(),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0)),
        QStringLiteral("text"),
        QByteArray("\x01\xAB", 2),
    };
    for (const QVariant& value : general) {
        char text[FastFieldTextRoom];
        qsizetype size = -1;
        EXPECT_FALSE(FastFieldText(value, text, size)) << Describe(value);
    }
}

} // namespace
} // namespace vorn::test

/*
 * Checks the error log. ErrorTimeStamp formats a time as a 12-hour clock with two-digit month, day
 * and year, using the locale's date separator. WriteErrorLog appends three lines per error to
 * ErrorLog.txt in the folder that ScopedVornHome sets up, and MaskPasswords replaces password
 * values. A log that cannot be written must not throw.
 */
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ReadTextFile;
using vorn::test::ScopedVornHome;

TEST(ErrorLog, TimeStampFormat) {
    // The default locale is saved and restored at the end because the format follows it; failed
    // EXPECTs do not return early, so the restore always runs.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ErrorTimeStamp(QDateTime(QDate(2004, 12, 5), QTime(15, 7))),
              QString("03:07 pm on 12/05/04"));
    EXPECT_EQ(ErrorTimeStamp(QDateTime(QDate(2010, 1, 9), QTime(0, 30))),
              QString("12:30 am on 01/09/10"));
    // Noon gives 12:00 pm and half past midnight gives 12:30 am, the two hours that a 12-hour
    // clock maps specially.
    EXPECT_EQ(ErrorTimeStamp(QDateTime(QDate(2010, 1, 9), QTime(12, 0))),
              QString("12:00 pm on 01/09/10"));
    // A locale whose date separator is '.' uses it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ErrorTimeStamp(QDateTime(QDate(2004, 12, 5), QTime(15, 7))),
              QString("03:07 pm on 12.05.04"));
    QLocale::setDefault(previous);
}

TEST(ErrorLog, TwoErrorsAppendSixLines) {
    ScopedVornHome home;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The existing file has no final line break, yet lines[1] expects the new block to start on
    // its own line.
    test::WriteTextFile(home.file("ErrorLog.txt"), "earlier line"); // no final line break
    WriteErrorLog("EOleException", "Login failed", QDateTime(QDate(2004, 12, 5), QTime(15, 7)));
    // The one-argument form takes the class name and the message from the exception. Its time
    // stamp is not fixed by the test, so only the prefix is checked.
    WriteErrorLog(EConvertError("'x' is not a valid integer value"));
    QLocale::setDefault(previous);
    const QStringList lines = ReadTextFile(home.file("ErrorLog.txt")).split('\n');
    ASSERT_EQ(lines.size(), 8); // earlier line, six new lines, empty after the last break
    EXPECT_EQ(lines[0], QString("earlier line"));
    EXPECT_EQ(lines[1], QString("Error Time Stamp: 03:07 pm on 12/05/04"));
    EXPECT_EQ(lines[2], QString("Error Class: EOleException"));
    EXPECT_EQ(lines[3], QString("Error Message: Login failed"));
    EXPECT_TRUE(lines[4].startsWith("Error Time Stamp: "));
    EXPECT_EQ(lines[5], QString("Error Class: EConvertError"));
    EXPECT_EQ(lines[6], QString("Error Message: 'x' is not a valid integer value"));
}

TEST(ErrorLog, MultiLineMessagesAreWrittenUnchanged) {
    ScopedVornHome home;
    WriteErrorLog("Exception", "first\nsecond");
    EXPECT_TRUE(ReadTextFile(home.file("ErrorLog.txt")).endsWith("Error Message: first\nsecond\n"));
}

TEST(ErrorLog, PasswordsNeverReachTheLog) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Provider=SQLOLEDB.1;Password=s3cret;User ID=sa",
         "Provider=SQLOLEDB.1;Password=***;User ID=sa"},
        {"DRIVER=FreeTDS;PWD={a;b};UID=sa", "DRIVER=FreeTDS;PWD=***;UID=sa"},
        {"password = \"x;y\"\"z\"; next", "password = ***; next"},
        {"no secrets here", "no secrets here"},
    };
    // Only the value after Password or PWD is replaced, including a braced or quoted value that
    // holds semicolons. The key's spelling, the spacing and the rest of the string stay as they
    // were.
    for (const auto& c : cases)
        EXPECT_EQ(MaskPasswords(c.in), QString(c.out)) << c.in;

    ScopedVornHome home;
    WriteErrorLog("EOleException", "cannot open Server=x;PWD=hunter2");
    EXPECT_FALSE(ReadTextFile(home.file("ErrorLog.txt")).contains("hunter2"));
}

TEST(ErrorLog, UnwritableFolderIsReportedNotRaised) {
    ScopedVornHome home;
    // VORN_HOME is pointed inside ErrorLog.txt, and a plain file is then written under that name,
    // so the log's folder cannot be created there.
    qputenv("VORN_HOME", home.file("ErrorLog.txt/as-a-folder").toUtf8());
    test::WriteTextFile(home.file("ErrorLog.txt"), "a file where a folder should be");
    EXPECT_NO_THROW(WriteErrorLog("Exception", "nowhere to go"));
}

/*
 * Checks the settings storage. IniDocument parses, orders and writes INI text. TvnStorage reads
 * typed values, falling back to a default when a value is unreadable, and writes them back. It
 * also stores window positions, erases numbered sections and replaces the settings file, and
 * SettingsFolder chooses the folder that file lives in. TvnStorage reads the file when it is built
 * and changes only its copy in memory until UpdateFile writes the whole text.
 */
#include "core/Errors.h"
#include "core/SettingsFolder.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ReadTextFile;
using vorn::test::ScopedVornHome;
using vorn::test::WriteTextFile;

namespace {

// The file is written before the storage is built, since the storage reads it on construction.
TvnStorage storageWith(const ScopedVornHome& home, const QString& text) {
    WriteTextFile(home.file("VORN_SS.INI"), text);
    return TvnStorage();
}

} // namespace

TEST(IniDocument, LoadingRules) {
    IniDocument ini;
    // Lines before the first section are dropped, and section names, keys and values are trimmed.
    // Comment and blank lines are skipped, a line with no '=' becomes a key with an empty value,
    // and a value is split only at its first '='. Lookups ignore case, and toText writes LF line
    // ends and a blank line after each section.
    ini.parse(QStringLiteral("orphan=1\n"
                             "  [ First ]  \n"
                             "; a comment\n"
                             "\n"
                             "  Key One  =  some value  \n"
                             "bare\n"
                             "eq=a=b\n"
                             "[Second]\r\n"
                             "x=1\r\n"));
    EXPECT_EQ(ini.sections(), QStringList({"First", "Second"}));
    EXPECT_EQ(ini.value("first", "KEY ONE"), QString("some value"));
    EXPECT_EQ(ini.value("First", "bare"), QString());
    EXPECT_EQ(ini.value("First", "eq"), QString("a=b"));
    EXPECT_EQ(ini.value("Second", "x"), QString("1"));
    // orphan has no value at all because it belongs to no section, unlike bare, whose value is
    // empty.
    EXPECT_FALSE(ini.value("First", "orphan").has_value());
    EXPECT_EQ(ini.toText(), QStringLiteral("[First]\nKey One=some value\nbare=\neq=a=b\n\n"
                                           "[Second]\nx=1\n\n"));
}

TEST(IniDocument, OrderingOfNewSectionsAndKeys) {
    IniDocument ini;
    ini.parse(QStringLiteral("[A]\nk1=1\nk2=2\n[B]\nk=0\n"));
    ini.setValue("a", "K1", "one"); // replaced in place, keeps the file's spelling
    ini.setValue("A", "k3", "3");   // appended at the end of its section
    ini.setValue("C", "k", "c");    // new section at the end
    EXPECT_EQ(ini.toText(), QStringLiteral("[A]\nk1=one\nk2=2\nk3=3\n\n[B]\nk=0\n\n[C]\nk=c\n\n"));
}

TEST(TvnStorage, MissingFileGivesDefaultsAndWritesOnlyWhatWasWritten) {
    ScopedVornHome home;
    TvnStorage storage;
    EXPECT_EQ(storage.FileName(), home.file("VORN_SS.INI"));
    // With no file, each setting gives its declared default, and reading creates no file.
    EXPECT_TRUE(storage.Read(Settings::AutoOpenConnectWindow));
    EXPECT_EQ(storage.Read(Settings::GridLimitValue), 100);
    EXPECT_EQ(storage.Read(Settings::FontName), QString("Courier New"));
    EXPECT_EQ(storage.Read(Settings::EasyEditSourceOpts), 451);
    EXPECT_FALSE(QFile::exists(home.file("VORN_SS.INI")));

    // Only the key that was written is saved; defaults that were only read stay out of the file.
    storage.Write(Settings::GridLimitValue, 250);
    storage.UpdateFile();
    EXPECT_EQ(ReadTextFile(home.file("VORN_SS.INI")),
              QStringLiteral("[Options]\nGrid limit value=250\n\n"));
    // A new storage reads the saved file, so the value lasts past a restart.
    EXPECT_EQ(TvnStorage().Read(Settings::GridLimitValue), 250);
}

TEST(TvnStorage, TypedReadsFollowTheValueEncodings) {
    ScopedVornHome home;
    // Integers accept 0x, 0X and $ prefixes and are read as signed 32-bit, so $FF000005 and
    // -16777211 are the same value. Text after the digits, a value beyond 32 bits, a missing key
    // and an empty value all return the default 7.
    const TvnStorage s =
        storageWith(home, QStringLiteral("[V]\n"
                                         "hex=0x1F\nHEX2=0X1f\ndollar=$FF000005\n"
                                         "neg=-16777211\nbad=12abc\nbig=99999999999\n"
                                         "two=2\nzero=0\nyes=yes\n"
                                         "f=3.25\nempty=\n"));
    struct Case {
        const char* key;
        qint32 expected;
    };
    for (const Case& c :
         {Case{"hex", 31}, Case{"hex2", 31}, Case{"dollar", -16777211}, Case{"neg", -16777211},
          Case{"bad", 7}, Case{"big", 7}, Case{"missing", 7}, Case{"empty", 7}})
        EXPECT_EQ(s.ReadInteger("V", c.key, 7), c.expected) << c.key;

    // A bool is true for a nonzero number and false for 0; a word such as yes is not read and
    // returns the default either way.
    EXPECT_TRUE(s.ReadBool("V", "two", false));
    EXPECT_FALSE(s.ReadBool("V", "zero", true));
    EXPECT_TRUE(s.ReadBool("V", "yes", true));
    EXPECT_FALSE(s.ReadBool("V", "yes", false));
    EXPECT_DOUBLE_EQ(s.ReadFloat("V", "f", 0), 3.25);
    EXPECT_DOUBLE_EQ(s.ReadFloat("V", "empty", 1.5), 1.5);
    EXPECT_DOUBLE_EQ(s.ReadFloat("V", "yes", 1.5), 1.5);
    EXPECT_EQ(s.ReadString("V", "missing", "dflt"), QString("dflt"));
    EXPECT_EQ(s.ReadString("v", "F", "dflt"), QString("3.25"));
    // A color is read as the same signed integer, so the $FF000005 entry equals clWindow.
    EXPECT_EQ(s.ReadColor("V", "dollar", 0), clWindow);
}

TEST(TvnStorage, WritesRoundTrip) {
    ScopedVornHome home;
    {
        TvnStorage s;
        s.WriteBool("W", "t", true);
        s.WriteBool("W", "f", false);
        s.WriteFloat("W", "pi", 3.14159265358979);
        s.WriteColor("W", "c", clWindow);
        s.WriteDateTime("W", "d", QDateTime(QDate(2004, 12, 5), QTime(15, 7, 30)));
        s.WriteString("W", "s", "a = b ; c");
        s.UpdateFile();
    }
    const QString text = ReadTextFile(home.file("VORN_SS.INI"));
    // Booleans are written as 1 and 0, the float with all 15 of its significant digits, and the
    // color as its signed integer.
    EXPECT_TRUE(text.contains("t=1\nf=0\npi=3.14159265358979\nc=-16777211\n"))
        << text.toStdString();
    TvnStorage s;
    EXPECT_TRUE(s.ReadBool("W", "t", false));
    EXPECT_DOUBLE_EQ(s.ReadFloat("W", "pi", 0), 3.14159265358979);
    EXPECT_EQ(s.ReadDateTime("W", "d", {}), QDateTime(QDate(2004, 12, 5), QTime(15, 7, 30)));
    EXPECT_EQ(s.ReadString("W", "s", {}), QString("a = b ; c"));
}

TEST(TvnStorage, DateTimesCountDaysFrom30December1899) {
    // Day 0 is midnight of the day in the test's name, and the same midnight two days on, plus
    // half a day, gives 2.5. For -1.25 the whole part picks the day before day 0 and the fraction
    // still counts forward from its midnight, giving 06:00.
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_EQ(DaysToDateTime(36526.25), QDateTime(QDate(2000, 1, 1), QTime(6, 0)));
    EXPECT_EQ(DaysToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

TEST(TvnStorage, FloatsReadTheLocaleSeparatorToo) {
    const QLocale previous;
    // Under a German default locale the float is still written with '.', so the file does not
    // depend on the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatIniFloat(2.5), QString("2.5"));
    EXPECT_EQ(ParseIniFloat("2.5"), 2.5);
    // Restored before the system locale is used, so later tests see the old default.
    QLocale::setDefault(previous);
    // The system locale's separator is always accepted besides '.'.
    const QString local = QLocale::system().toString(2.5, 'g', 15);
    EXPECT_EQ(ParseIniFloat(local), 2.5);
}

TEST(TvnStorage, EraseSections) {
    ScopedVornHome home;
    TvnStorage s = storageWith(home, QStringLiteral("[Registration0]\na=1\n[Keep]\nb=2\n"
                                                    "[Registration1]\na=1\n[Registration2]\na=1\n"
                                                    "[Registration3]\na=1\n"));
    // The second argument is the highest index erased: -1 erases none of the five sections, and 2
    // erases indices 0 to 2 and leaves Registration3.
    s.EraseSections("Registration", -1);
    EXPECT_EQ(s.IniFile().sections().size(), 5);
    s.EraseSections("Registration", 2);
    EXPECT_EQ(s.IniFile().sections(), QStringList({"Keep", "Registration3"}));
    s.EraseSections("Missing", 3); // missing sections are skipped silently
}

TEST(TvnStorage, WindowPositions) {
    ScopedVornHome home;
    // A position needs exactly four items, split at commas or semicolons, with blanks after a
    // separator skipped, numbers in decimal or $ hex, and quoted items unquoted. Three or five
    // items give the empty position, while four items with one that is not a number raise an
    // Exception.
    TvnStorage s = storageWith(home, QStringLiteral("[Window States (top, left, width, height)]\n"
                                                    "TThree=10,20,300\n"
                                                    "TBad=10,20,300,abc\n"
                                                    "THex=$A;20, 300,\t400\n"
                                                    "TQuoted='10',20,'3''0',40\n"
                                                    "TFive=1,2,3,4,5\n"));
    EXPECT_EQ(s.ReadWindowPosition("TMissing"), TWindowPosition{});
    EXPECT_EQ(s.ReadWindowPosition("TThree"), TWindowPosition{});
    EXPECT_EQ(s.ReadWindowPosition("TFive"), TWindowPosition{});
    EXPECT_EQ(s.ReadWindowPosition("THex"), (TWindowPosition{10, 20, 300, 400}));
    try {
        s.ReadWindowPosition("TBad");
        FAIL() << "expected an error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QString("Invalid format for window position storage in INI file"));
    }
    EXPECT_THROW(s.ReadWindowPosition("TQuoted"), Exception); // '3'0' is not a number

    // A QRect's x is its left and y its top, so QRect(20, 10, ...) is stored as 10,20 in top, left
    // order; the key is then found in any case.
    s.WriteWindowPosition("TEditorForm", QRect(20, 10, 640, 480));
    EXPECT_EQ(s.ReadString("Window States (top, left, width, height)", "teditorform", {}),
              QString("10,20,640,480"));
    EXPECT_EQ(s.ReadWindowPosition("TEditorForm"), (TWindowPosition{10, 20, 640, 480}));
}

TEST(TvnStorage, SplitStoredItems) {
    // Leading blanks are skipped, blanks inside an item stay, and a doubled quote inside quotes
    // gives one quote.
    EXPECT_EQ(SplitStoredItems("  a, b;c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(SplitStoredItems("'x,y', 'it''s'"), QStringList({"x,y", "it's"}));
    EXPECT_EQ(SplitStoredItems("a b,c"), QStringList({"a b", "c"}));
    // Blanks before a separator stay in the item, and an item with a blank is no number.
    EXPECT_EQ(SplitStoredItems("1 ,2"), QStringList({"1 ", "2"}));
    EXPECT_FALSE(ParseIniInteger("1 ").has_value());
    EXPECT_FALSE(ParseIniInteger(" 1").has_value());
    EXPECT_FALSE(ParseIniInteger("--5").has_value());
    EXPECT_EQ(SplitStoredItems(""), QStringList());
}

TEST(TvnStorage, UpdateFileReplacesTheFileWhole) {
    ScopedVornHome home;
    // The comment is not kept, since only the parsed sections are written back.
    TvnStorage s = storageWith(home, QStringLiteral("; dropped comment\n[A]\nx=1\n"));
    s.WriteString("A", "y", "2");
    s.UpdateFile();
    EXPECT_EQ(ReadTextFile(home.file("VORN_SS.INI")), QStringLiteral("[A]\nx=1\ny=2\n\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList({"VORN_SS.INI"}));
}

TEST(TvnStorage, UpdateFileFailureRaises) {
    ScopedVornHome home;
    // The folder does not exist, so the write fails and UpdateFile raises EInOutError.
    TvnStorage s(home.file("no/such/folder/VORN_SS.INI"));
    s.WriteString("A", "x", "1");
    EXPECT_THROW(s.UpdateFile(), EInOutError);
}

TEST(SettingsFolder, VornHomeOverridesAndIsCreated) {
    ScopedVornHome home;
    const QString nested = home.file("nested/deeper");
    // VORN_HOME names the folder directly, and it is expected to be created even though it did not
    // exist before.
    qputenv("VORN_HOME", nested.toUtf8());
    EXPECT_EQ(SettingsFolder(), nested);
    EXPECT_TRUE(QDir(nested).exists());
    EXPECT_EQ(SettingsFilePath("ErrorLog.txt"), nested + "/ErrorLog.txt");
}

TEST(SettingsFolder, FallsBackToXdgConfigWhenExecutableFolderIsReadOnly) {
    ScopedVornHome home;
    // With VORN_HOME unset, the executable's folder is used when it is writable, otherwise vorn
    // under XDG_CONFIG_HOME. The check accepts whichever one the machine allows, and
    // XDG_CONFIG_HOME is restored afterwards.
    qunsetenv("VORN_HOME");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.file("xdg").toUtf8());
    const QString folder = SettingsFolder();
    const bool exeWritable = QFileInfo(QCoreApplication::applicationDirPath()).isWritable();
    EXPECT_EQ(folder, exeWritable ? QCoreApplication::applicationDirPath() : home.file("xdg/vorn"));
    qputenv("XDG_CONFIG_HOME", oldXdg);
}

/*
 * Checks how a connection string fills a registration's fields, how the registration list keeps
 * item addresses, and how registrations are saved to and loaded from VORN_SS.INI inside a
 * temporary ScopedVornHome folder. Saving takes the storage, the list and a password vault, and
 * the text reaches the disk only after UpdateFile. A malformed string makes loading raise once the
 * other sections are loaded. Its section is then held in Unloaded and written back unchanged.
 */
#include "core/Errors.h"
#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ReadTextFile;
using vorn::test::ScopedVornHome;
using vorn::test::WriteTextFile;

namespace {

// Loads, expecting no error, from a settings file with the given text.
struct Loaded {
    // Declared first, so the temporary home exists before the file is written and the storage is
    // built, and it is destroyed last.
    ScopedVornHome home;
    std::unique_ptr<TvnStorage> storage;
    TvnRegistrations list;
    MemoryPasswordVault vault;

    explicit Loaded(const QString& ini) {
        WriteTextFile(home.file("VORN_SS.INI"), ini);
        // Built after the file is written, so the storage reads this text and not an older file.
        storage = std::make_unique<TvnStorage>();
        LoadRegistrations(*storage, list);
    }
    // Saves and returns the file as written.
    QString saved() {
        SaveRegistrations(*storage, list, vault);
        // SaveRegistrations changes the storage in memory only; UpdateFile writes it out so the
        // file can be read back.
        storage->UpdateFile();
        return ReadTextFile(home.file("VORN_SS.INI"));
    }
};

} // namespace

TEST(SetConnectString, FillsTheDerivedFields) {
    struct Case {
        const char* text;
        const char* dataSource;
        const char* userId;
        const char* password;
        const char* catalog;
        bool integrated;
        bool prompt;
    };
    // In these cases integrated is true where the value is SSPI in either case, and prompt is true
    // where Persist Security Info is False. The fifth case, with True and no, leaves both false.
    // Keys match in any case, a double-quoted value loses its quotes and may hold a semicolon,
    // Provider fills no field, and the empty string leaves every field empty.
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
         "Initial Catalog=pubs;Data Source=SRV1",
         "SRV1", "", "", "pubs", true, true},
        {"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=s3cr;"
         "Data Source=SRV2",
         "SRV2", "sa", "s3cr", "", false, false},
        {"Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=\"a;b\";"
         "Data Source=SRV2",
         "SRV2", "sa", "a;b", "", false, false},
        {"integrated security=sspi;data source=srv3;persist security info=false", "srv3", "", "",
         "", true, true},
        {"Integrated Security=True;Persist Security Info=no", "", "", "", "", false, false},
        {"", "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        TvnRegistration r;
        try {
            // Caught per case, so one bad string reports its own text and the loop goes on with
            // the rest.
            SetConnectString(r, QString::fromUtf8(c.text));
        } catch (const Exception& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
            continue;
        }
        // The whole string is kept as given, besides the fields parsed from it.
        EXPECT_EQ(r.ConnectString, QString::fromUtf8(c.text));
        EXPECT_EQ(r.DataSource, QString::fromUtf8(c.dataSource)) << c.text;
        EXPECT_EQ(r.UserID, QString::fromUtf8(c.userId)) << c.text;
        EXPECT_EQ(r.Password, QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(r.InitialCatalog, QString::fromUtf8(c.catalog)) << c.text;
        EXPECT_EQ(r.IntegratedSecurity, c.integrated) << c.text;
        EXPECT_EQ(r.PromptForCredentials, c.prompt) << c.text;
    }
}

TEST(SetConnectString, AbsentKeysKeepTheirValuesAndMalformedStringsRaise) {
    TvnRegistration r;
    SetConnectString(r, "Data Source=SRV1;User ID=sa;Password=pw;Initial Catalog=pubs;"
                        "Integrated Security=SSPI;Persist Security Info=False");
    // A string naming only Data Source changes only that field; every other field keeps the value
    // from the call before.
    SetConnectString(r, "Data Source=SRV2");
    EXPECT_EQ(r.DataSource, "SRV2");
    EXPECT_EQ(r.UserID, "sa");
    EXPECT_EQ(r.Password, "pw");
    EXPECT_EQ(r.InitialCatalog, "pubs");
    EXPECT_TRUE(r.IntegratedSecurity);
    EXPECT_TRUE(r.PromptForCredentials);

    // An unclosed quote raises EOleException, yet ConnectString already holds the new text while
    // DataSource keeps SRV2 from before.
    EXPECT_THROW(SetConnectString(r, "Data Source='SRV3"), EOleException);
    EXPECT_EQ(r.ConnectString, "Data Source='SRV3");
    EXPECT_EQ(r.DataSource, "SRV2");
}

TEST(TvnRegistrations, ItemsKeepTheirAddressWhileTheListChanges) {
    TvnRegistrations list;
    // The pointer from Add must still point at the first item after a hundred more adds and two
    // removals.
    TvnRegistration* first = list.Add();
    first->Name = "one";
    for (int i = 0; i < 100; ++i)
        list.Add();
    EXPECT_EQ(list.Items(0), first);
    // Delete takes an index and Remove a pointer: 101 items less two leaves 99, with the first
    // item still at index 0.
    list.Delete(1);
    list.Remove(list.Items(50));
    EXPECT_EQ(list.Count(), 99);
    EXPECT_EQ(list.Items(0)->Name, "one");
    EXPECT_EQ(list.IndexOf(first), 0);
    // A pointer that is not in the list gives -1.
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST(Registrations, SaveWritesSectionsKeysInOrderAndLoadsThemBack) {
    ScopedVornHome home;
    MemoryPasswordVault vault;
    {
        // The block saves with one storage and list; the loading below uses fresh ones, so the
        // values come from the file alone.
        TvnStorage storage;
        TvnRegistrations list;
        TvnRegistration* a = list.Add();
        a->Name = "Production";
        a->AutoConnect = true;
        a->Kind = dkSQLServer;
        a->LastConnect = QDateTime(QDate(2004, 12, 5), QTime(12, 0));
        SetConnectString(*a, "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=SRV1");
        TvnRegistration* b = list.Add();
        b->Name = "Reports";
        b->Kind = dkOther;
        SetConnectString(*b, "DSN=reports");
        SaveRegistrations(storage, list, vault);
        storage.UpdateFile();
    }
    // Keys are written in the order AutoConnect, ConnectString, LastConnect, Name, DBType, with a
    // blank line after each section. LastConnect is a day count with the time of day as a
    // fraction, so noon gives .5, and an unset time writes 0. dkSQLServer is written as 0 and
    // dkOther as 1.
    EXPECT_EQ(ReadTextFile(home.file("VORN_SS.INI")),
              "[Registrations]\nCount=2\n\n"
              "[Registration0]\nAutoConnect=1\n"
              "ConnectString=Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=SRV1\n"
              "LastConnect=38326.5\nName=Production\nDBType=0\n\n"
              "[Registration1]\nAutoConnect=0\nConnectString=DSN=reports\nLastConnect=0\n"
              "Name=Reports\nDBType=1\n\n");

    TvnStorage storage;
    TvnRegistrations list;
    LoadRegistrations(storage, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name, "Production");
    EXPECT_TRUE(list.Items(0)->AutoConnect);
    EXPECT_EQ(list.Items(0)->LastConnect, QDateTime(QDate(2004, 12, 5), QTime(12, 0)));
    EXPECT_EQ(list.Items(0)->DataSource, "SRV1");
    EXPECT_TRUE(list.Items(0)->IntegratedSecurity);
    EXPECT_EQ(list.Items(1)->Kind, dkOther);
    // The 0 written for the unset time loads back as an invalid QDateTime, not as day zero.
    EXPECT_FALSE(list.Items(1)->LastConnect.isValid());
}

TEST(Registrations, DeletingTheSecondOfThreeLeavesTwoSections) {
    Loaded l("[Registrations]\nCount=3\n"
             "[Registration0]\nName=A\nConnectString=Data Source=A\n"
             "[Registration1]\nName=B\nConnectString=Data Source=B\n"
             "[Registration2]\nName=C\nConnectString=Data Source=C\n");
    ASSERT_EQ(l.list.Count(), 3);
    // Deleting index 1 moves C to index 1, so the save writes two numbered sections, erases the
    // third section left from the file and lowers Count to 2.
    l.list.Delete(1);
    const QString text = l.saved();
    EXPECT_EQ(l.storage->IniFile().sections(),
              QStringList({"Registrations", "Registration0", "Registration1"}));
    EXPECT_TRUE(text.contains("[Registrations]\nCount=2\n")) << text.toStdString();
    EXPECT_EQ(l.storage->ReadString("Registration1", "Name", ""), "C");
}

TEST(Registrations, DBTypeAndMissingValuesFollowTheDefaults) {
    // Count says 4 but only two sections exist, so items 2 and 3 are built from defaults instead
    // of being dropped.
    Loaded l("[Registrations]\nCount=4\n"
             "[Registration0]\nName=Other\nDBType=7\n"
             "[Registration1]\nName=Junk\nDBType=abc\nAutoConnect=yes\nLastConnect=x\n");
    ASSERT_EQ(l.list.Count(), 4);
    // DBType 7 is not 0 and loads as dkOther; the save at the end writes it back as 1.
    EXPECT_EQ(l.list.Items(0)->Kind, dkOther);
    EXPECT_EQ(l.list.Items(1)->Kind, dkSQLServer); // unreadable: the default 0
    // yes, x and abc are not numbers, so each of these keys takes its default.
    EXPECT_FALSE(l.list.Items(1)->AutoConnect);
    EXPECT_FALSE(l.list.Items(1)->LastConnect.isValid());
    for (int i : {2, 3}) {
        const TvnRegistration& r = *l.list.Items(i);
        EXPECT_EQ(r.Name, "<unnamed>");
        EXPECT_EQ(r.ConnectString, "");
        EXPECT_EQ(r.Kind, dkSQLServer);
        EXPECT_FALSE(r.AutoConnect);
        EXPECT_FALSE(r.LastConnect.isValid());
    }
    l.saved();
    EXPECT_EQ(l.storage->ReadString("Registration0", "DBType", ""), "1");
    // Items built from defaults are written out in full, so section 3 exists after the save.
    EXPECT_EQ(l.storage->ReadString("Registration3", "Name", ""), "<unnamed>");
}

TEST(Registrations, AMalformedStringIsReportedAndItsSectionKeptUnchanged) {
    // The exact text of the malformed section, so the end of the saved file can be compared key
    // for key, including the unknown key Extra and DBType 7, which a loaded item would have
    // rewritten as 1.
    const QString broken = "[Registration1]\nAutoConnect=1\n"
                           "ConnectString=Provider=SQLOLEDB.1;Data Source='SRV2;User ID=sa\n"
                           "LastConnect=38326.5\nName=Broken\nDBType=7\nExtra=kept\n\n";
    ScopedVornHome home;
    WriteTextFile(home.file("VORN_SS.INI"),
                  "[Registrations]\nCount=3\n\n"
                  "[Registration0]\nName=First\nConnectString=Data Source=A\n\n" +
                      broken + "[Registration2]\nName=Third\nConnectString=Data Source=C\n\n");
    MemoryPasswordVault vault;
    TvnStorage storage;
    TvnRegistrations list;
    try {
        LoadRegistrations(storage, list);
        ADD_FAILURE() << "the malformed string was not reported";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.message(), "The connection string is not well formed: each item must read "
                               "key=value, and a quoted value must be closed.");
    }
    // The exception comes after loading: the sections before and after the bad one are both in the
    // list.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Name, "First");
    EXPECT_EQ(list.Items(1)->Name, "Third");
    ASSERT_EQ(list.Unloaded().size(), 1);
    EXPECT_EQ(list.Unloaded().at(0).Name(), "Broken");

    // Saved after the loaded ones, every key and value as it was.
    list.Delete(0);
    // With First deleted, Third is saved as Registration0 and the kept section follows as
    // Registration1, so Count is 2 and the file ends with broken exactly.
    SaveRegistrations(storage, list, vault);
    storage.UpdateFile();
    const QString text = ReadTextFile(home.file("VORN_SS.INI"));
    EXPECT_TRUE(text.contains("[Registrations]\nCount=2\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(broken)) << text.toStdString();

    // And it survives the next start too.
    TvnStorage again;
    TvnRegistrations reloaded;
    // The kept section fails again on reload, and its Values match the ones held from the first
    // load.
    EXPECT_THROW(LoadRegistrations(again, reloaded), EOleException);
    ASSERT_EQ(reloaded.Count(), 1);
    EXPECT_EQ(reloaded.Items(0)->Name, "Third");
    ASSERT_EQ(reloaded.Unloaded().size(), 1);
    EXPECT_EQ(reloaded.Unloaded().at(0).Values, list.Unloaded().at(0).Values);
}

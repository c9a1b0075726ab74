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

// Counts what reaches the vault, so a test sees exactly what was stored where.
class RecordingVault : public MemoryPasswordVault {
public:
    bool store(const QString& key, const QString& password) override {
        stored << key;
        return MemoryPasswordVault::store(key, password);
    }
    void forget(const QString& key) override {
        forgotten << key;
        MemoryPasswordVault::forget(key);
    }
    QStringList stored, forgotten;
};

QString SaveAndRead(const ScopedVornHome& home, TvnStorage& storage, const TvnRegistrations& list,
                    PasswordVault& vault) {
    SaveRegistrations(storage, list, vault);
    storage.UpdateFile();
    return ReadTextFile(home.file("VORN_SS.INI"));
}

} // namespace

TEST(RegistrationPasswords, TheFileGetsTheStringWithoutItAndTheVaultGetsIt) {
    ScopedVornHome home;
    RecordingVault vault;
    TvnStorage storage;
    TvnRegistrations list;
    const QString entered = "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;"
                            "Password=\"To;p S=cret\";Data Source=SRV1";
    TvnRegistration* r = list.Add();
    r->Name = "Prod";
    SetConnectString(*r, entered);
    TvnRegistration* odbc = list.Add();
    odbc->Kind = dkOther;
    SetConnectString(*odbc, "Driver={FreeTDS};Server=host;UID=u;pwd=p2");

    const QString text = SaveAndRead(home, storage, list, vault);
    EXPECT_FALSE(text.contains("To;p")) << text.toStdString();
    EXPECT_FALSE(text.contains("Password", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains("pwd", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains("ConnectString=Provider=SQLOLEDB.1;Persist Security Info=True;"
                              "User ID=sa;Data Source=SRV1\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ConnectString=Driver={FreeTDS};Server=host;UID=u\n"))
        << text.toStdString();
    EXPECT_EQ(vault.contents(),
              (QHash<QString, QString>{{"sa@SRV1", "To;p S=cret"}, {"u@host", "p2"}}));
    // This run keeps connecting with what was entered.
    EXPECT_EQ(r->ConnectString, entered);
    EXPECT_EQ(r->Password, "To;p S=cret");
}

TEST(RegistrationPasswords, AnOlderFileStillLoadsAndItsPasswordMovesOutAndComesBack) {
    ScopedVornHome home;
    WriteTextFile(home.file("VORN_SS.INI"),
                  "[Registrations]\nCount=2\n"
                  "[Registration0]\nName=Old\nConnectString=Provider=SQLOLEDB.1;"
                  "Persist Security Info=True;User ID=sa;Password=clear;Data Source=SRV1\n"
                  "[Registration1]\nName=Odbc\nDBType=1\n"
                  "ConnectString=Driver={FreeTDS};Server=host;UID=u;PWD=p2\n");
    RecordingVault vault;
    {
        TvnStorage storage;
        TvnRegistrations list;
        LoadRegistrations(storage, list);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Items(0)->Password, "clear");
        EXPECT_TRUE(vault.stored.isEmpty());
        const QString text = SaveAndRead(home, storage, list, vault);
        EXPECT_FALSE(text.contains("clear")) << text.toStdString();
        EXPECT_FALSE(text.contains("p2")) << text.toStdString();
    }
    EXPECT_EQ(vault.contents().value("sa@SRV1"), "clear");

    // The next start puts it back where connecting expects it, once connecting asks for it.
    TvnStorage storage;
    TvnRegistrations list;
    LoadRegistrations(storage, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Password, "");
    FetchVaultPassword(*list.Items(0), vault);
    FetchVaultPassword(*list.Items(1), vault);
    EXPECT_EQ(list.Items(0)->Password, "clear");
    EXPECT_EQ(list.Items(0)->UserID, "sa");
    EXPECT_EQ(list.Items(0)->ConnectString, "Provider=SQLOLEDB.1;Persist Security Info=True;"
                                            "User ID=sa;Data Source=SRV1;Password=clear");
    EXPECT_EQ(list.Items(1)->ConnectString, "Driver={FreeTDS};Server=host;UID=u;PWD=p2");
    // Saving again changes nothing in the file.
    const QString before = ReadTextFile(home.file("VORN_SS.INI"));
    EXPECT_EQ(SaveAndRead(home, storage, list, vault), before);
}

TEST(RegistrationPasswords, PasswordsNoRegistrationCarriesAreDropped) {
    ScopedVornHome home;
    RecordingVault vault;
    TvnStorage storage;
    TvnRegistrations list;
    auto add = [&](const char* name, const char* text) {
        TvnRegistration* r = list.Add();
        r->Name = name;
        SetConnectString(*r, text);
        return r;
    };
    TvnRegistration* renamed = add("A", "Data Source=S1;User ID=a;Password=pa");
    TvnRegistration* cleared = add("B", "Data Source=S2;User ID=b;Password=pb");
    add("C", "Data Source=S3;User ID=c;Password=pc");
    SaveRegistrations(storage, list, vault);

    renamed->Name = "A, renamed";
    cleared->ConnectString = "Data Source=S2;User ID=b";
    list.Delete(2);
    SaveRegistrations(storage, list, vault);
    EXPECT_EQ(vault.contents(), (QHash<QString, QString>{{"a@S1", "pa"}}));

    TvnRegistrations reloaded;
    LoadRegistrations(storage, reloaded);
    ASSERT_EQ(reloaded.Count(), 2);
    FetchVaultPassword(*reloaded.Items(0), vault);
    FetchVaultPassword(*reloaded.Items(1), vault);
    EXPECT_EQ(reloaded.Items(0)->Password, "pa");
    EXPECT_EQ(reloaded.Items(1)->Password, "");
    EXPECT_EQ(reloaded.Items(1)->ConnectString, "Data Source=S2;User ID=b");
}

// Loading never asks the vault, so a secret store that does not answer cannot hold up the start;
// the password is asked for once, when the registration connects, and saving before that keeps
// it in the vault.
TEST(RegistrationPasswords, LoadingNeverAsksTheVaultAndConnectingAsksOnce) {
    ScopedVornHome home;
    class CountingVault : public MemoryPasswordVault {
    public:
        std::optional<QString> lookup(const QString& key) override {
            ++lookups;
            return MemoryPasswordVault::lookup(key);
        }
        int lookups = 0;
    } vault;
    vault.store("sa@SRV1", "kept");
    WriteTextFile(home.file("VORN_SS.INI"),
                  "[Registrations]\nCount=2\n"
                  "[Registration0]\nName=Saved\nConnectString=Data Source=SRV1;User ID=sa\n"
                  "[Registration1]\nName=Trusted\nConnectString=Data Source=SRV2;"
                  "Integrated Security=SSPI\n");
    TvnStorage storage;
    TvnRegistrations list;
    LoadRegistrations(storage, list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(vault.lookups, 0);
    EXPECT_EQ(list.Items(0)->Password, "");

    // Saved before it connected: the vault keeps the password it holds.
    SaveRegistrations(storage, list, vault);
    EXPECT_EQ(vault.contents().value("sa@SRV1"), "kept");
    EXPECT_EQ(vault.lookups, 0);

    FetchVaultPassword(*list.Items(0), vault);
    FetchVaultPassword(*list.Items(0), vault);
    EXPECT_EQ(vault.lookups, 1);
    EXPECT_EQ(list.Items(0)->Password, "kept");
    EXPECT_EQ(list.Items(0)->ConnectString, "Data Source=SRV1;User ID=sa;Password=kept");
    FetchVaultPassword(*list.Items(1), vault); // nothing kept for it: the string stays
    EXPECT_EQ(list.Items(1)->ConnectString, "Data Source=SRV2;Integrated Security=SSPI");
}

// The settings document loses every password as it loads, so a write of the file that no save
// of the registrations came before (the shut-down of a run that never opened the connect
// dialog) holds none either. The loaded registration keeps connecting with its password.
TEST(RegistrationPasswords, PasswordsLeaveTheSettingsDocumentAtLoad) {
    ScopedVornHome home;
    WriteTextFile(home.file("VORN_SS.INI"),
                  "[Registrations]\nCount=2\n"
                  "[Registration0]\nName=Old\nConnectString=Provider=SQLOLEDB.1;"
                  "User ID=sa;Password=\"cl;ear\";Data Source=SRV1\n"
                  // malformed: never loaded, never connected with
                  "[Registration1]\nName=Broken\n"
                  "ConnectString=Provider=SQLOLEDB.1;PWD=brok3n;Data Source='SRV2;User ID=sa\n"
                  // beyond Count: never loaded, but kept in the document
                  "[Registration7]\nConnectString=Data Source=S7;User ID=u;password='st;ray'\n");
    RecordingVault vault;
    TvnStorage storage;
    TvnRegistrations list;
    EXPECT_THROW(LoadRegistrations(storage, list), EOleException);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Password, "cl;ear");
    EXPECT_TRUE(list.Items(0)->ConnectString.contains("Password=\"cl;ear\""));
    EXPECT_TRUE(vault.stored.isEmpty()); // handed over lazily, at the next save

    storage.UpdateFile();
    QString text = ReadTextFile(home.file("VORN_SS.INI"));
    for (const char* password : {"cl;ear", "brok3n", "st;ray"})
        EXPECT_FALSE(text.contains(password)) << password << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("ConnectString=Provider=SQLOLEDB.1;User ID=sa;Data Source=SRV1\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ConnectString=Provider=SQLOLEDB.1;Data Source='SRV2;User ID=sa\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ConnectString=Data Source=S7;User ID=u\n")) << text.toStdString();

    // The malformed one is saved back as it was loaded, without its password.
    text = SaveAndRead(home, storage, list, vault);
    EXPECT_FALSE(text.contains("brok3n")) << text.toStdString();
    EXPECT_EQ(vault.contents(), (QHash<QString, QString>{{"sa@SRV1", "cl;ear"}}));
}

/*
 * Checks LoadRegistrationsAtStart. It must report a first start, and add one sandbox registration,
 * only when VORN_SS.INI holds no Registrations section. It saves that registration, so a second
 * call on the same storage returns false and loads the same list. The added entry is a SQL Server
 * registration for the sample database, with user sa.
 */
#include "core/FirstStartRegistration.h"
#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ScopedVornHome;
using vorn::test::WriteTextFile;

// Only settings that have never held a Registrations section get the sandbox registration;
// once added it is saved, so the next start only loads it.
TEST(FirstStartRegistration, AddedOnceWhenTheSettingsHaveNoRegistrations) {
    // A Registrations section with Count=0 still counts as settings that once held registrations,
    // so no sandbox is added and the list stays empty.
    const struct {
        const char* ini; // nullptr: no settings file at all
        bool firstStart;
        QStringList names;
    } cases[] = {
        {nullptr, true, {QStringLiteral("Sandbox (embedded)")}},
        {"[Connection]\nLogin timeout=15\n", true, {QStringLiteral("Sandbox (embedded)")}},
        {"[Registrations]\nCount=0\n", false, {}},
        {"[Registrations]\nCount=1\n[Registration0]\nName=Prod\nConnectString=Data Source=P\n",
         false,
         {QStringLiteral("Prod")}},
    };
    for (const auto& c : cases) {
        // Each case gets its own home folder, so a file saved by one case cannot leak into the
        // next.
        ScopedVornHome home;
        if (c.ini)
            WriteTextFile(home.file("VORN_SS.INI"), QString::fromLatin1(c.ini));
        MemoryPasswordVault vault;
        TvnStorage storage;
        TvnRegistrations list;
        EXPECT_EQ(LoadRegistrationsAtStart(storage, list, vault), c.firstStart) << c.ini;
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names.append(list.Items(i)->Name);
        EXPECT_EQ(names, c.names) << c.ini;

        // A fresh list on the same storage shows that the sandbox was saved into storage, not only
        // kept in the first list.
        TvnRegistrations again;
        EXPECT_FALSE(LoadRegistrationsAtStart(storage, again, vault)) << c.ini;
        EXPECT_EQ(again.Count(), list.Count()) << c.ini;
    }

    ScopedVornHome home;
    MemoryPasswordVault vault;
    TvnStorage storage;
    TvnRegistrations list;
    ASSERT_TRUE(LoadRegistrationsAtStart(storage, list, vault));
    const TvnRegistration& sandbox = *list.Items(0);
    EXPECT_EQ(sandbox.Kind, dkSQLServer);
    EXPECT_EQ(sandbox.ConnectString, "Provider=VORN.Sandbox;Data Source=sandbox;"
                                     "Initial Catalog=Bookshop;User ID=sa");
    // The catalog named in the connect string must agree with SampleDatabaseName.
    EXPECT_EQ(sandbox.InitialCatalog, SampleDatabaseName());
    EXPECT_EQ(sandbox.UserID, "sa");
}

#include "core/FirstStartRegistration.h"

#include "core/PasswordVault.h"
#include "core/SettingsKeys.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"

namespace vorn {

QString SampleDatabaseName() {
    return QStringLiteral("Bookshop");
}

QString SandboxRegistrationName() {
    return QStringLiteral("Sandbox (embedded)");
}

bool LoadRegistrationsAtStart(TvnStorage& storage, TvnRegistrations& list) {
    return LoadRegistrationsAtStart(storage, list, DefaultPasswordVault());
}

bool LoadRegistrationsAtStart(TvnStorage& storage, TvnRegistrations& list, PasswordVault& vault) {
    const bool firstStart = !storage.SectionExists(Settings::RegistrationCount.section);
    LoadRegistrations(storage, list);
    if (!firstStart)
        return false;
    // A newcomer can try every window at once on the embedded sandbox server.
    TvnRegistration* sandbox = list.Add();
    sandbox->Name = SandboxRegistrationName();
    sandbox->Kind = dkSQLServer;
    SetConnectString(*sandbox, QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;"
                                              "Initial Catalog=%1;User ID=sa")
                                   .arg(SampleDatabaseName()));
    // Kept in the settings, so the next start finds the section and adds nothing.
    SaveRegistrations(storage, list, vault);
    return true;
}

} // namespace vorn

#include "support/ShellFixture.h"

#include "app/ChildWindows.h"
#include "app/GlobalsDM.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "browser/DataBrowserForm.h"
#include "core/SettingsKeys.h"
#include "editor/EditorForm.h"
#include "support/PreparedSandbox.h"

#include <QApplication>
#include <QCoreApplication>

namespace vorn::test {

ShellEnvironment::ShellEnvironment() {
    CopyPreparedSandbox();
    m_app = std::make_unique<AppObjectScope>();
    AppObject().SetVault(&m_vault);
    // The connect dialog would open by itself at the first activation; tests of that set it.
    AppObject().Storage().Write(Settings::AutoOpenConnectWindow, false);
    m_globals = std::make_unique<TGlobalsDM>();
    RegisterDataBrowserWindow();
    RegisterEditorWindow();
}

ShellEnvironment::~ShellEnvironment() {
    // Child windows go first, as at shut-down, so they store their positions while the
    // settings still exist.
    const QList<TMDIParentForm*> windows = TMDIParentForm::WindowList();
    for (TMDIParentForm* window : windows)
        delete window;
    m_globals.reset();
    m_app.reset();
    QCoreApplication::processEvents();
}

TvnRegistration* ShellEnvironment::AddSandboxRegistration(const QString& name, const QString& user,
                                                          const QString& password) {
    TvnRegistration* registration = AppObject().Registrations().Add();
    registration->Name = name;
    registration->Kind = dkSQLServer;
    QString text = QStringLiteral("Provider=VORN.Sandbox;Data Source=sandbox;"
                                  "Initial Catalog=Bookshop;User ID=%1")
                       .arg(user);
    if (!password.isEmpty())
        text += QStringLiteral(";Password=%1").arg(password);
    SetConnectString(*registration, text);
    return registration;
}

TvnRegistration* ShellEnvironment::AddOtherRegistration(const QString& name) {
    TvnRegistration* registration = AppObject().Registrations().Add();
    registration->Name = name;
    registration->Kind = dkOther;
    SetConnectString(
        *registration,
        QStringLiteral("Driver=SQLite3;Database=%1").arg(m_home.file(QStringLiteral("other.db"))));
    return registration;
}

} // namespace vorn::test

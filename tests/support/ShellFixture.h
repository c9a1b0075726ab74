#pragma once

#include "core/PasswordVault.h"
#include "core/vnRegistration.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace vorn {
class AppObjectScope;
class TGlobalsDM;
class TvnRegistration;
} // namespace vorn

namespace vorn::test {

// What every test of the application shell starts from: a settings folder of its own holding a
// fresh sandbox server (with the sample database), the application object, the globals, the
// child-window factories of the data browser and the SQL editor, and scripted dialogs.
// "Auto open connect window" is off, so no dialog opens by itself when the application is
// activated; the other options keep their defaults. Passwords go to a vault in memory, never to
// the desktop's secret store of whoever runs the tests.
class ShellEnvironment {
public:
    ShellEnvironment();
    // Closes every child window, then the globals and the application object (connections
    // close with it).
    ~ShellEnvironment();
    ShellEnvironment(const ShellEnvironment&) = delete;
    ShellEnvironment& operator=(const ShellEnvironment&) = delete;

    ScriptedDialogs& dialogs() { return m_dialogs; }
    const ScopedVornHome& home() const { return m_home; }

    // A registration of the sandbox server (kind SQL Server), appended to AppObject's list.
    // The sandbox's logins: "sa" (empty password), "bookkeeper"/"clerk"/"webshop" (see the
    // [Sandbox] settings), and Windows-style "BUILTIN\Administrators" with integrated security.
    TvnRegistration* AddSandboxRegistration(const QString& name, const QString& user = "sa",
                                            const QString& password = {});
    // A registration of kind Other: an ODBC data source over the SQLite ODBC driver, on a
    // database file in the settings folder.
    TvnRegistration* AddOtherRegistration(const QString& name);

private:
    ScopedVornHome m_home;
    ScriptedDialogs m_dialogs;
    MemoryPasswordVault m_vault;
    std::unique_ptr<AppObjectScope> m_app;
    std::unique_ptr<TGlobalsDM> m_globals;
};

// A gtest fixture around ShellEnvironment.
class ShellTest : public ::testing::Test {
protected:
    ShellEnvironment env;
};

} // namespace vorn::test

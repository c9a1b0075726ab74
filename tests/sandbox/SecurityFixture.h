/*
 * Gives tests two ways to turn a thrown error into a number and a fixture that works on its own
 * copy of the prepared sandbox as a chosen login. SetUp copies the sandbox and connects as sa.
 * connect builds a SandboxProvider on that folder, an SQLServer over it, and looks up the sample
 * database. The add helpers fill in a model object and Add it to the matching collection of the
 * current shop or server, so each one must run after a connect.
 */
#pragma once

#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "data/Session.h"
#include "server/Database.h"
#include "server/DatabaseRole.h"
#include "server/Login.h"
#include "server/SQLServer.h"
#include "server/User.h"
#include "server/sandbox/SandboxProvider.h"
#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn::test {

// The native number of the server error `action` raised; 0 when it raised none.
inline int ErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESessionError& e) {
        // A session error without diagnostics gives -1, so callers can tell it apart from 0
        // (nothing raised); when there are several diagnostics only the first one's number counts.
        return e.diagnostics().isEmpty() ? -1 : e.diagnostics().first().nativeError;
    }
    return 0;
}

// The code of the EOleException `action` raised; 0 when it raised none.
inline quint32 OleCodeOf(const std::function<void()>& action, QString* message = nullptr) {
    try {
        action();
    } catch (const EOleException& e) {
        // The message is written only when an EOleException is caught; when nothing is raised, the
        // caller's string is left unchanged.
        if (message)
            *message = e.message();
        return e.errorCode();
    }
    return 0;
}

// A fresh copy of the prepared sandbox, connected as sa, with the sample database at hand.
class SecurityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is kept so that connect can open the same copy again under another login.
        folder = CopyPreparedSandbox();
        connect(QStringLiteral("sa"), TvnStorage().Read(Settings::SandboxSaPassword));
    }

    void connect(const QString& login, const QString& password) {
        // Each call replaces the provider, server and shop, so pointers to earlier model objects
        // still refer to the previous connection.
        sandbox = std::make_shared<sandbox::SandboxProvider>(folder);
        server = std::make_shared<SQLServer>(sandbox);
        server->Connect(QStringLiteral("sandbox"), login, password);
        shop = server->Databases().Item(sandbox::SandboxProvider::SampleDatabaseName());
    }

    void connectAsClerk() {
        connect(QStringLiteral("clerk"), TvnStorage().Read(Settings::SandboxClerkPassword));
    }

    std::shared_ptr<User> addUser(const QString& name, const QString& login,
                                  const QString& role = {}) {
        auto user = std::make_shared<User>();
        user->SetName(name);
        user->SetLogin(login);
        user->SetRole(role);
        shop->Users().Add(user);
        return user;
    }

    std::shared_ptr<DatabaseRole> addRole(const QString& name, bool appRole = false,
                                          const QString& password = {}) {
        auto role = std::make_shared<DatabaseRole>();
        role->SetName(name);
        role->SetAppRole(appRole);
        // Only an application role gets a password; for any other role the password argument is
        // ignored.
        if (appRole)
            role->SetPassword(password);
        shop->DatabaseRoles().Add(role);
        return role;
    }

    std::shared_ptr<Login> addLogin(const QString& name) {
        auto login = std::make_shared<Login>();
        login->SetName(name);
        // The password is built from the name, so a login named auditor gets "s3cret-auditor".
        login->SetPassword({}, QStringLiteral("s3cret-%1").arg(name));
        server->Logins().Add(login);
        return login;
    }

    // Members are destroyed in reverse order, so home outlives the provider, server and shop
    // declared after it.
    ScopedVornHome home;
    QString folder;
    std::shared_ptr<sandbox::SandboxProvider> sandbox;
    std::shared_ptr<SQLServer> server;
    std::shared_ptr<Database> shop;
};

} // namespace vorn::test

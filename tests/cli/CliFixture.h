#pragma once

#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace vorn::test {

// What one run of vorn-cli left behind.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// A settings folder of its own with a fresh copy of the prepared sandbox, and vorn-cli run in it
// as a child process (no terminal, no secret store).
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = std::make_unique<ScopedVornHome>();
        m_sandbox = CopyPreparedSandbox();
    }
    void TearDown() override { m_home.reset(); }

    CliRun Cli(const QStringList& arguments, const QByteArray& password = {}) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORN_HOME"), m_home->path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("VORN_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("VORN_PASSWORD"), QString::fromUtf8(password));
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(VORN_CLI_PATH), arguments);
        process.waitForFinished(240000);
        CliRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // The sandbox's sample database through the first-start registration.
    static QStringList Sample(const QStringList& more) {
        return QStringList{QStringLiteral("-r"), QStringLiteral("Sandbox (embedded)"),
                           QStringLiteral("-d"), QStringLiteral("Bookshop")} +
               more;
    }
    QString file(const QString& name) const { return m_home->file(name); }

    std::unique_ptr<ScopedVornHome> m_home;
    QString m_sandbox;
};

} // namespace vorn::test

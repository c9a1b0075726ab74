/*
 * Checks SecretStoreVault against several session bus setups. SessionBusReachable must find a bus
 * only through an address or runtime folder where something listens. With no bus, a vault keeps
 * passwords in memory for this run only. A bus that never answers costs one timed wait, after
 * which the vault falls back to memory and reports itself not persistent. ScopedEnv and
 * ListeningSocket set environment variables, and a silent unix socket, for one test. A final pair
 * of tests reruns the test binary inside a private session bus with a keyring daemon and checks
 * store, lookup and forget across separate vault objects.
 */
#include "core/SecretStoreVault.h"
#include "core/vnRegistration.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vorn;
using vorn::test::ReadTextFile;
using vorn::test::ScopedVornHome;
using vorn::test::WriteTextFile;

namespace {

// Sets (or, with nullptr, unsets) environment variables for one test.
class ScopedEnv {
public:
    // Each variable's value, and whether it was set at all, is saved before it is changed, so a
    // variable that was absent is unset again instead of being left empty.
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const Saved& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    // name points at the caller's string, which must outlive the object; the tests pass string
    // literals.
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> m_saved;
};

// A unix socket that listens for as long as the object lives.
class ListeningSocket {
public:
    explicit ListeningSocket(const QString& path) {
        // The socket only binds and listens and never accepts, so a client's connect can succeed
        // while no reply ever comes.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        // ok() is true only when both bind and listen succeed, and every test asserts it before
        // relying on the socket.
        m_ok = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(m_fd, 4) == 0;
    }
    ~ListeningSocket() { ::close(m_fd); }
    bool ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// Marks the child run that KeepsPasswordsInARealSecretService starts. The live test skips itself
// when the variable is unset, and the parent test skips itself when it is set.
constexpr const char* kLiveChild = "VORN_TEST_SECRET_SERVICE_CHILD";

} // namespace

TEST(SecretStoreVault, SessionBusIsFoundOnlyWhereSomethingListens) {
    QTemporaryDir dir;
    ListeningSocket bus(dir.filePath("bus"));
    ASSERT_TRUE(bus.ok());
    // The address carries a guid key after the path, so extra keys must not stop the path from
    // being found.
    const QByteArray live = "unix:path=" + QFile::encodeName(dir.filePath("bus")) + ",guid=1";
    const QByteArray runtime = QFile::encodeName(dir.path());
    // Two addresses joined by a semicolon, the first of them dead; the case is still reachable
    // because a later entry listens.
    const QByteArray secondLive = "unix:path=/nonexistent;" + live;
    struct Case {
        const char* address;
        const char* runtimeDir;
        bool reachable;
    };
    // Unreachable cases are nothing set, a missing path, an abstract name that no one listens on,
    // and unparsable text. The tcp address is expected to count as reachable even though this test
    // sets nothing up to listen on it.
    const Case cases[] = {
        {nullptr, nullptr, false},
        {"unix:path=/nonexistent/vorn/bus", nullptr, false},
        {"unix:abstract=/vorn/no-such-bus-here", nullptr, false},
        {"garbage", nullptr, false},
        {live.constData(), nullptr, true},
        {secondLive.constData(), nullptr, true},
        {nullptr, runtime.constData(), true}, // $XDG_RUNTIME_DIR/bus
        {"tcp:host=localhost,port=1", nullptr, true},
    };
    for (const Case& c : cases) {
        // Both variables are set or unset for the case and restored when env leaves scope at the
        // end of each iteration.
        ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", c.address}, {"XDG_RUNTIME_DIR", c.runtimeDir}};
        EXPECT_EQ(SessionBusReachable(), c.reachable)
            << (c.address ? c.address : "(unset)") << " / " << (c.runtimeDir ? c.runtimeDir : "");
    }
}

TEST(SecretStoreVault, WithoutASecretStorePasswordsLiveInMemoryForThisRunOnly) {
    // A dead bus path with no runtime folder leaves no session bus, so the vault starts out
    // non-persistent.
    ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorn/bus"},
                  {"XDG_RUNTIME_DIR", nullptr}};
    ScopedVornHome home;
    SecretStoreVault vault;
    EXPECT_FALSE(vault.isPersistent());

    TvnStorage storage;
    TvnRegistrations list;
    TvnRegistration* r = list.Add();
    SetConnectString(*r, "Data Source=SRV1;User ID=sa;Password=only-now");
    SaveRegistrations(storage, list, vault);
    // UpdateFile writes storage to VORN_SS.INI. The checks show the password went to the vault,
    // keyed as user@data source, and not into the file.
    storage.UpdateFile();
    EXPECT_FALSE(ReadTextFile(home.file("VORN_SS.INI")).contains("only-now"));
    EXPECT_EQ(vault.lookup("sa@SRV1"), QString("only-now"));
    vault.forget("sa@SRV1");
    EXPECT_FALSE(vault.lookup("sa@SRV1"));

    // The next start asks again: nothing was kept anywhere.
    vault.store("sa@SRV1", "only-now");
    // A second vault object shares nothing with the first, so the reloaded registration gets an
    // empty password.
    SecretStoreVault nextRun;
    TvnRegistrations reloaded;
    TvnStorage nextStorage;
    LoadRegistrations(nextStorage, reloaded);
    FetchVaultPassword(*reloaded.Items(0), nextRun);
    ASSERT_EQ(reloaded.Count(), 1);
    EXPECT_EQ(reloaded.Items(0)->Password, "");
}

TEST(SecretStoreVault, ABusThatNeverAnswersCostsOneWaitThenMemory) {
    QTemporaryDir dir;
    ListeningSocket bus(dir.filePath("bus")); // accepts nothing, answers nothing
    ASSERT_TRUE(bus.ok());
    const QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath("bus"));
    ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", address.constData()},
                  {"XDG_CURRENT_DESKTOP", nullptr}};
    // The second argument is the wait limit, kept short here so that the call to the silent bus
    // gives up quickly.
    SecretStoreVault vault(QStringLiteral("VORN test service"), 200);
    ASSERT_TRUE(vault.isPersistent()); // the socket is there, so the store is asked once
    // store waits on the silent socket until the limit and then fails. From then on the vault
    // reports itself not persistent and keeps passwords in memory, as the lookups below show.
    EXPECT_FALSE(vault.store("sa@SRV1", "pw"));
    EXPECT_FALSE(vault.isPersistent());
    EXPECT_EQ(vault.lookup("sa@SRV1"), QString("pw"));
    EXPECT_FALSE(vault.lookup("other@SRV1"));
}

// A secret service that takes the connection and never answers: loading the registrations does
// not ask it (had it been asked, the vault would have given up on it after its time limit).
TEST(SecretStoreVault, RegistrationsLoadWithoutAskingAStoreThatDoesNotAnswer) {
    QTemporaryDir dir;
    ListeningSocket bus(dir.filePath("bus"));
    ASSERT_TRUE(bus.ok());
    const QByteArray address = "unix:path=" + QFile::encodeName(dir.filePath("bus"));
    ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", address.constData()},
                  {"XDG_CURRENT_DESKTOP", nullptr}};
    ScopedVornHome home;
    WriteTextFile(home.file("VORN_SS.INI"),
                  "[Registrations]\nCount=1\n"
                  "[Registration0]\nName=Saved\nConnectString=Data Source=SRV1;User ID=sa\n");
    SecretStoreVault vault(QStringLiteral("VORN test service"), 200);
    TvnRegistrations list;
    TvnStorage storage;
    // LoadRegistrations takes no vault, so loading cannot wait on the silent bus.
    LoadRegistrations(storage, list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(vault.isPersistent()); // never asked
    FetchVaultPassword(*list.Items(0), vault);
    EXPECT_FALSE(vault.isPersistent()); // asked at connect, and given up on after its limit
    // When the vault gives up, the fetch leaves the password empty rather than failing.
    EXPECT_EQ(list.Items(0)->Password, "");
}

// Runs against a real secret service: this test starts its own copy of the test executable inside
// a private session bus, where the child starts a keyring daemon with an empty password.
TEST(SecretStoreVault, KeepsPasswordsInARealSecretService) {
    // The child inherits this variable, so inside the child this test skips instead of starting
    // yet another child.
    if (qEnvironmentVariableIsSet(kLiveChild))
        GTEST_SKIP() << "runs in the parent only";
    const QString busRunner = QStandardPaths::findExecutable("dbus-run-session");
    if (busRunner.isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kLiveChild, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // dbus-run-session starts a private session bus and runs this same binary inside it, filtered
    // to the live tests only.
    child.start(busRunner, {"--", QCoreApplication::applicationFilePath(),
                            "--gtest_filter=SecretStoreVaultLive.*"});
    // The whole child run, keyring start included, must end within the wait. stdout and stderr are
    // merged so that the output shows on failure.
    ASSERT_TRUE(child.waitForFinished(60000)) << "the child run did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped live test would also exit with 0, so the output must report one passed test.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(SecretStoreVaultLive, StoreLookupForget) {
    if (!qEnvironmentVariableIsSet(kLiveChild))
        GTEST_SKIP() << "runs inside the private session bus only";
    QTemporaryDir dir;
    const QString runtime = dir.filePath("run");
    // The runtime folder is given owner-only permissions. HOME and XDG_DATA_HOME point into the
    // temporary folder, so the daemon's files stay out of the user's own folders.
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", runtime);
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    ASSERT_TRUE(keyring.waitForStarted(10000));
    // The password read from stdin creates and unlocks the login keyring, which then serves as
    // the default collection without any prompt.
    keyring.write("vorn-test");
    keyring.waitForBytesWritten(5000);
    keyring.closeWriteChannel();
    // Stop kills the daemon on every way out of the test, including a failed ASSERT that returns
    // early.
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{keyring};

    // The daemon claims its bus name a moment after starting.
    QDeadlineTimer deadline(20000);
    bool ready = false;
    // Asks NameHasOwner for the secrets service name every 100 ms, until it answers true or 20
    // seconds pass.
    while (!ready && !deadline.hasExpired()) {
        QProcess ask;
        ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"});
        ask.waitForFinished(5000);
        ready = ask.readAllStandardOutput().contains("boolean true");
        if (!ready)
            QThread::msleep(100);
    }
    ASSERT_TRUE(ready) << "the keyring daemon did not come up";

    // A fresh vault object for each step shows that the service, not the object, keeps the
    // password between runs.
    SecretStoreVault vault("VORN test service", 15000);
    ASSERT_TRUE(vault.isPersistent());
    EXPECT_TRUE(vault.store("sa@SRV1", "s3cret;="));
    EXPECT_TRUE(vault.isPersistent());

    SecretStoreVault nextRun("VORN test service", 15000);
    EXPECT_EQ(nextRun.lookup("sa@SRV1"), QString("s3cret;="));
    EXPECT_FALSE(nextRun.lookup("nobody@SRV1"));
    nextRun.forget("sa@SRV1");
    // Forgetting a key that was never stored must leave the vault persistent, not mark the service
    // as failed.
    nextRun.forget("nobody@SRV1");
    EXPECT_TRUE(nextRun.isPersistent());

    SecretStoreVault third("VORN test service", 15000);
    // third must not see the password that nextRun forgot.
    EXPECT_FALSE(third.lookup("sa@SRV1"));
    EXPECT_TRUE(third.isPersistent());
}

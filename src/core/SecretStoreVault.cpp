/*
 * Backs the vault with QtKeychain jobs, which run synchronously through a local event loop with a
 * time limit, and keeps an in-memory copy in front of them. Reachability starts from a socket
 * probe of the session bus at construction. It drops to false for good on the first timeout or
 * store-wide error, and from then on only memory answers. Each password stored or read is also
 * cached in memory, so the store is asked only for keys not yet seen this run.
 */
#include "core/SecretStoreVault.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorn {

namespace {

bool UnixSocketAnswers(const QByteArray& name, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0; // abstract names start with a NUL byte
    if (name.isEmpty() || name.size() + offset >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, name.constData(), static_cast<size_t>(name.size()));
    // For a path socket the length counts the terminating NUL, which is already there because the
    // address was zero-filled; an abstract name is counted exactly, with no NUL.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
    // A full backlog means someone listens, just busily.
    const bool answers = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

// Runs the job until it finishes or the time limit passes; returns whether it finished. A job
// that runs out of time is left to delete itself whenever it ends, so nothing it calls back into
// has gone away.
bool RunJob(std::unique_ptr<QKeychain::Job>& job, int timeoutMs) {
    if (!QCoreApplication::instance())
        return false; // no event loop can run the job
    // The caller's unique_ptr stays the only owner while the job is awaited.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() needs no loop.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        QObject::disconnect(job.get(), nullptr, &loop, nullptr);
        // The lambda captures locals of this frame, so it is disconnected before they go away. The
        // caller's pointer is null after this, so callers read error() only when this returned
        // true.
        job.release()->setAutoDelete(true);
    }
    return finished;
}

// Errors that say the store as a whole cannot serve us during this run.
bool StoreUnusable(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
    // A missing entry or a failed delete concerns one key only, so the store stays in use.
    case QKeychain::EntryNotFound:
    case QKeychain::CouldNotDeleteEntry:
        return false;
    default:
        return true;
    }
}

} // namespace

bool SessionBusReachable() {
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        address = "unix:path=" + runtime + "/bus";
    }
    // An address may list several entries separated by ';', each written as
    // "transport:key=value,...". The bus counts as reachable on the first non-unix entry or the
    // first unix socket that answers.
    for (const QByteArray& entry : address.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray transport = entry.left(colon);
        if (transport != "unix")
            return true; // tcp and friends: only the request itself can tell
        for (const QByteArray& pair : entry.mid(colon + 1).split(',')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq <= 0)
                continue;
            const QByteArray key = pair.left(eq);
            // Bus address values are percent-encoded, so the path is decoded before it is used.
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(eq + 1));
            if ((key == "path" && UnixSocketAnswers(value, false)) ||
                (key == "abstract" && UnixSocketAnswers(value, true)))
                return true;
        }
    }
    return false;
}

SecretStoreVault::SecretStoreVault(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
    , m_reachable(SessionBusReachable()) {}

bool SecretStoreVault::store(const QString& key, const QString& password) {
    m_memory.store(key, password);
    if (!m_reachable)
        return false;
    auto* write = new QKeychain::WritePasswordJob(m_service);
    std::unique_ptr<QKeychain::Job> job(write);
    write->setKey(key);
    write->setTextData(password);
    // Any write error, not only a store-wide one, switches the store off for the rest of the run.
    if (!RunJob(job, m_timeoutMs) || job->error() != QKeychain::NoError) {
        m_reachable = false;
        return false;
    }
    return true;
}

std::optional<QString> SecretStoreVault::lookup(const QString& key) {
    if (auto known = m_memory.lookup(key))
        return known;
    if (!m_reachable)
        return std::nullopt;
    auto* read = new QKeychain::ReadPasswordJob(m_service);
    std::unique_ptr<QKeychain::Job> job(read);
    read->setKey(key);
    if (!RunJob(job, m_timeoutMs) || StoreUnusable(job->error())) {
        m_reachable = false;
        return std::nullopt;
    }
    // EntryNotFound ends here: there is no password, but the store stays in use.
    if (job->error() != QKeychain::NoError)
        return std::nullopt;
    const QString password = read->textData();
    // Cached so that a later lookup of the same key does not ask the store again.
    m_memory.store(key, password);
    return password;
}

void SecretStoreVault::forget(const QString& key) {
    m_memory.forget(key);
    if (!m_reachable)
        return;
    std::unique_ptr<QKeychain::Job> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    if (!RunJob(job, m_timeoutMs) || StoreUnusable(job->error()))
        m_reachable = false;
}

PasswordVault& DefaultPasswordVault() {
    // Constructed on the first call with the default service and time limit, so the bus probe runs
    // at that moment; the language makes this one-time construction thread-safe.
    static SecretStoreVault vault;
    return vault;
}

} // namespace vorn

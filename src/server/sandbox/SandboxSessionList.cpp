/*
 * Keeps one process-wide registry of the open sandbox sessions, keyed by spid and guarded by a
 * single mutex that every function takes for its whole body. Sessions register on login, update
 * their current database, and unregister when closed. Other code reads the registry either as a
 * snapshot of all entries or through a per-database in-use test.
 */
#include "server/sandbox/SandboxSessionList.h"

#include <QDir>
#include <QMap>
#include <mutex>

namespace vorn::sandbox {

namespace {

struct Registry {
    std::mutex mutex;
    // A QMap keeps its entries sorted by key, so lists come out in spid order.
    QMap<int, SessionEntry> sessions; // by spid
};

Registry& TheRegistry() {
    // Built once, on first use, and shared by every thread.
    static Registry registry;
    return registry;
}

} // namespace

void EnterSession(int spid, const QString& login, const QString& database, const QString& folder) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // QMap::insert replaces an entry with the same spid. The folder is stored after cleanPath so
    // that IsDatabaseInUse's cleaned folder compares equal, e.g. "x/sandbox/" and "x/sandbox".
    registry.sessions.insert(spid, SessionEntry{spid, login, database, QDir::cleanPath(folder)});
}

void NoteSessionDatabase(int spid, const QString& database) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // An spid that never entered, or has already left, is ignored.
    if (const auto it = registry.sessions.find(spid); it != registry.sessions.end())
        it->database = database;
}

void LeaveSession(int spid) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.sessions.remove(spid);
}

QList<SessionEntry> OpenSessions() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.sessions.values();
}

bool IsDatabaseInUse(const QString& folder, const QString& database) {
    // Cleaned the same way as in EnterSession. The database name is compared case-insensitively,
    // so "Pubs" matches "pubs".
    const QString cleanFolder = QDir::cleanPath(folder);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    for (const SessionEntry& session : std::as_const(registry.sessions))
        if (session.folder == cleanFolder &&
            session.database.compare(database, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vorn::sandbox

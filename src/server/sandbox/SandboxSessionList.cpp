#include "server/sandbox/SandboxSessionList.h"

#include <QMap>
#include <mutex>

namespace vorn::sandbox {

namespace {

struct Registry {
    std::mutex mutex;
    QMap<int, SessionEntry> sessions; // by spid
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void EnterSession(int spid, const QString& login, const QString& database) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.sessions.insert(spid, SessionEntry{spid, login, database});
}

void NoteSessionDatabase(int spid, const QString& database) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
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

} // namespace vorn::sandbox

#pragma once

#include <QList>
#include <QString>

namespace vorn::sandbox {

// The sessions open on the sandbox in this process, as sp_who lists them: each session enters
// itself when it logs in, notes the database it switches to, and leaves when it is destroyed.
// A database a session is in cannot be dropped.
struct SessionEntry {
    int spid = 0;
    QString login;
    QString database;
    QString folder; // the sandbox the session is on
};

void EnterSession(int spid, const QString& login, const QString& database, const QString& folder);
void NoteSessionDatabase(int spid, const QString& database);
void LeaveSession(int spid);
// The open sessions in the order of their ids.
QList<SessionEntry> OpenSessions();
// Whether a session on the sandbox in `folder` has `database` as its current database.
bool IsDatabaseInUse(const QString& folder, const QString& database);

} // namespace vorn::sandbox

#pragma once

#include <QList>
#include <QString>

namespace vorn::sandbox {

// The sessions open on the sandbox in this process, as sp_who lists them: each session enters
// itself when it logs in, notes the database it switches to, and leaves when it is destroyed.
struct SessionEntry {
    int spid = 0;
    QString login;
    QString database;
};

void EnterSession(int spid, const QString& login, const QString& database);
void NoteSessionDatabase(int spid, const QString& database);
void LeaveSession(int spid);
// The open sessions in the order of their ids.
QList<SessionEntry> OpenSessions();

} // namespace vorn::sandbox

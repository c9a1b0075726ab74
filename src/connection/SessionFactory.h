#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"

#include <QStringList>
#include <memory>

namespace vorn {

// Opens the query session of a resolved connection: the sandbox target opens a session on the
// sandbox server, logged in with the string's user name and password or integrated security, in
// its initial catalog (master when it names none); any other target goes to odbcOpener (by
// default OpenSession). Credentials of the value, when given, replace the string's user name and
// password. Raises ESessionError (login failed: OleCode::LoginFailed).
std::unique_ptr<Session> OpenServerSession(const ResolvedConnection& connection,
                                           const SessionOpener& odbcOpener = {});

// The SQL Server logins of the sandbox server in the settings folder, "sa" first (the sandbox is
// created when missing).
QStringList SandboxLoginNames();

} // namespace vorn

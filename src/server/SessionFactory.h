#pragma once

#include "data/Session.h"

#include <QString>
#include <memory>
#include <optional>

namespace vorn {

// Opens the query session for a registration's connection string: a `Provider=VORN.Sandbox`
// string (also one read from a "FILE NAME=" data link) opens a session on the sandbox server,
// logged in with the string's user name and password or integrated security, in its initial
// catalog (master when it names none); any other string goes to OpenSession. Credentials, when
// given, replace the string's user name and password. Raises ESessionError (login failed:
// OleCode::LoginFailed).
std::unique_ptr<Session> OpenServerSession(const QString& connectString,
                                           const SessionOptions& options,
                                           const std::optional<Credentials>& credentials = {});

} // namespace vorn

#pragma once

#include "core/CodeText.h"

#include <QList>
#include <QString>

namespace vorn::sandbox {

class SandboxProvider;

// Typed REVOKE and CREATE / DROP APPLICATION ROLE in a sandbox session, acting on the catalog
// through the provider as the object model does (REVOKE with the checks of GRANT and DENY; an
// application role's password goes only to the provider, which keeps a salted hash of it).
// Returns false when tokens [first, last) are none of these statements.
bool RunSecurityDdl(SandboxProvider& provider, const QString& database,
                    const QList<CodeToken>& tokens, int first, int last);

} // namespace vorn::sandbox

#pragma once

#include <QString>

namespace vorn::sandbox {

class SandboxProvider;
struct BatchProgram;

// DDL typed in a sandbox session, carried out through the provider's catalog code: the same
// calls the object model makes, with the same checks, so a table made by CREATE TABLE is one the
// object model lists and a typed DROP TABLE takes catalog entry and data together. Handles
// CREATE/DROP TABLE, CREATE/DROP INDEX, ALTER TABLE (ADD/DROP COLUMN and CONSTRAINT,
// WITH CHECK/NOCHECK, CHECK/NOCHECK CONSTRAINT, ENABLE/DISABLE TRIGGER), CREATE/ALTER/DROP of
// views, procedures and triggers, CREATE/DROP DEFAULT and RULE, CREATE/DROP TYPE, logins, users,
// roles and GRANT/DENY/REVOKE.
//
// Returns false when tokens [first, last) of the batch are no such statement; raises the
// server's error (or "The sandbox server does not support ...") for one it cannot carry out.
bool RunSandboxDdl(SandboxProvider& provider, const QString& database, const QString& login,
                   const BatchProgram& program, int first, int last);

} // namespace vorn::sandbox

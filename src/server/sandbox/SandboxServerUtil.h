#pragma once

#include "server/Provider.h"

#include <QString>

// Helpers the server-level files of the sandbox share (SandboxServer.cpp, SandboxFiles.cpp,
// SandboxMaster.cpp, SampleDatabase.cpp).
namespace vorn::sandbox {

class SandboxProvider;
class SqliteDb;

// Creation time stamps as the catalogs keep them.
QString NowText();

// Whether the login belongs to the fixed server role (sysadmins belong to every role).
bool IsServerRoleMember(SqliteDb& server, const QString& login, const QString& role);

// The database's row must exist: error 911 otherwise.
void RequireDatabase(SandboxProvider& sandbox, const QString& database);

// Altering a database's files and file groups, checking it and shrinking its files needs the
// database owner, db_owner or sysadmin: error `number` with `message` otherwise.
void RequireDatabaseOwner(SandboxProvider& sandbox, const QString& database, int number,
                          const QString& message);

// Creates a database file with its catalog, file groups, files, fixed roles and default users,
// and its system objects, then registers it on the server. Nothing is checked here but the file
// rules (logical and physical names unique, the primary file first); callers check names and
// permissions. The files are completed with a primary data file and a log file when missing.
void BuildDatabase(SandboxProvider& sandbox, const DatabaseDef& def, QList<DBFileDef> dataFiles,
                   QList<DBFileDef> logFiles);

// The system tables, views and procedures every database holds (master more of them).
void AddSystemObjects(SqliteDb& db, bool isMaster);

// The size in MB a data file reports: the primary file is the real SQLite file, never smaller
// than declared.
double EffectiveFileSizeMB(const SqliteDb& db, const DBFileDef& file);

// File group properties (one default file group at a time; PRIMARY is never read-only) and the
// drop of file groups, data and log files and full-text catalogs (SandboxFiles.cpp).
void SetFileGroupProperty(SandboxProvider& sandbox, const ObjectRef& ref, Property property,
                          bool value);
void DropFileObject(SandboxProvider& sandbox, ObjectKind kind, const ObjectRef& ref);

// The compatibility levels a database may be set to.
bool IsValidCompatibilityLevel(int level);

} // namespace vorn::sandbox

#pragma once

#include "server/DBNodeType.h"
#include "server/ServerObject.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The non-visual half of the routines a list pane applies to its selection of server objects:
// dropping, scripting, rebuilding indexes, checking tables, role member lists, and the login
// checks. The panes add the confirmations, the clipboard and the messages.
namespace vorn {

class DatabaseRole;
class Login;
class SQLServer;

// The objects a pane has selected, in selection order; the routines read it and never change
// it. Members are the model's live objects (Table, View, User, ...) of the kind passed with it.
using ObjectSelection = QList<std::shared_ptr<ServerObject>>;

// Drops each object in order (dnDatabase, dnTable, dnStoredProc, dnView, dnUser, dnRole,
// dnDefault, dnFileGroup, dnRule, dnUserDatatype, dnLogin); any other kind does nothing. An
// error ends the run: the objects before it stay dropped.
void DropObjects(TDBNodeType kind, const ObjectSelection& selection);

// The creation script of each object in order (script type 4, no file, second type 4; tables
// with no new name), one entry each, for dnDatabase, dnTable, dnStoredProc, dnView, dnUser,
// dnRole, dnDefault (defaults and rules alike), dnUserDatatype and dnLogin; any other kind gives
// no entries.
QStringList ScriptObjects(TDBNodeType kind, const ObjectSelection& selection);

// Rebuilds every index of each table in order, sorted-data type 0, with the fill factor (0 keeps
// each index's own).
void RebuildIndexes(const ObjectSelection& tables, int fillFactor);

// The report of the table check of each table in order, one entry each.
QStringList CheckTables(const ObjectSelection& tables);

// Clears strings, then fills it with the role's member names; an application role has none.
void ListRoleMembers(DatabaseRole& role, QStringList& strings);

// Only logins of SQL Server authentication (type 2) have a password to change.
bool ChangeLoginPasswordAllowed(const Login& login);
QString ChangeLoginPasswordRefusal(); // the message shown for the others

// The language whose alias is given, as the login dialogs need it; `current` when no language
// has that alias.
QString LanguageForAlias(SQLServer& server, const QString& alias, const QString& current);

} // namespace vorn

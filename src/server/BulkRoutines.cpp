#include "server/BulkRoutines.h"

#include "core/Errors.h"
#include "server/DatabaseRole.h"
#include "server/EnumerationColumns.h"
#include "server/Login.h"
#include "server/ObjectKinds.h"
#include "server/SQLServer.h"
#include "server/Table.h"

namespace vorn {

namespace {

// Every object of the selection must be of the kind the pane says it lists: checked before the
// first object is touched, so a wrong selection changes nothing.
void RequireKind(TDBNodeType kind, const ObjectSelection& selection) {
    for (const auto& object : selection)
        if (!ListedAs(object->Kind(), kind))
            throw EOleException(
                QStringLiteral("'%1' is a %2, not an object of the list it was "
                               "selected in.")
                    .arg(object->Name(), QLatin1String(KindInfo(object->Kind()).caption)),
                OleCode::WrongKind);
}

Table& AsTable(const std::shared_ptr<ServerObject>& object) {
    RequireKind(dnTable, {object});
    return static_cast<Table&>(*object);
}

} // namespace

void DropObjects(TDBNodeType kind, const ObjectSelection& selection) {
    const ObjectKindInfo* info = KindInfoOfNode(kind);
    if (!info || !info->canDrop)
        return;
    RequireKind(kind, selection);
    for (const auto& object : selection)
        object->Remove();
}

QStringList ScriptObjects(TDBNodeType kind, const ObjectSelection& selection) {
    const ObjectKindInfo* info = KindInfoOfNode(kind);
    if (!info || !info->canScript)
        return {};
    RequireKind(kind, selection);
    if (info->scriptTogether && selection.size() > 1)
        return info->scriptTogether(selection, 4);
    QStringList scripts;
    // Tables script with no new name: their three-argument Script is exactly that.
    for (const auto& object : selection)
        scripts.append(object->Script(4, QString(), 4));
    return scripts;
}

void RebuildIndexes(const ObjectSelection& tables, int fillFactor) {
    for (const auto& object : tables)
        AsTable(object).RebuildIndexes(0, fillFactor);
}

QStringList CheckTables(const ObjectSelection& tables) {
    QStringList reports;
    for (const auto& object : tables)
        reports.append(AsTable(object).CheckTable());
    return reports;
}

void ListRoleMembers(DatabaseRole& role, QStringList& strings) {
    strings.clear();
    if (role.AppRole())
        return;
    const QueryResults members = role.EnumDatabaseRoleMember();
    for (int row = 1; row <= members.Rows(); ++row)
        strings.append(members.GetColumnString(row, RoleMembersColumns::Member));
}

bool ChangeLoginPasswordAllowed(const Login& login) {
    return login.Type() == 2;
}

QString ChangeLoginPasswordRefusal() {
    return QStringLiteral("Password can only be changed for SQL Server Authentication account");
}

QString LanguageForAlias(SQLServer& server, const QString& alias, const QString& current) {
    // The server compares the alias as a value; it never becomes part of a statement.
    const QString language = server.LanguageOfAlias(alias);
    return language.isEmpty() ? current : language;
}

} // namespace vorn

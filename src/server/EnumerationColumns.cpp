/*
 * Ties each Enumeration value to the column count of its layout and checks server results against
 * it before callers read columns by position. EnumerationWidth is the single table of widths, and
 * RequireEnumerationLayout raises when the header or any row differs from it.
 */
#include "server/EnumerationColumns.h"

#include "core/Errors.h"

namespace vorn {

int EnumerationWidth(Enumeration what) {
    switch (what) {
    case Enumeration::DatabaseFileGroups:
        return EnumFileGroupsColumns::Width;
    case Enumeration::DatabaseFiles:
        return EnumFilesColumns::Width;
    case Enumeration::DatabaseLocks:
        return EnumLocksColumns::Width;
    case Enumeration::DatabaseLogins:
        return EnumLoginMappingsColumns::Width;
    case Enumeration::DatabaseNTGroups:
        return EnumNTGroupsColumns::Width;
    case Enumeration::Dependencies:
        return DependenciesColumns::Width;
    case Enumeration::Permissions:
        return PermissionsColumns::Width;
    case Enumeration::ViewColumns:
        return ViewColumnsColumns::Width;
    case Enumeration::ProcedureParameters:
        return ProcedureParametersColumns::Width;
    case Enumeration::BoundColumns:
        return BoundColumnsColumns::Width;
    case Enumeration::BoundDatatypes:
        return BoundDatatypesColumns::Width;
    case Enumeration::UserRoles:
        return UserRolesColumns::Width;
    case Enumeration::DatabasePermissions:
        return DatabasePermissionsColumns::Width;
    case Enumeration::ObjectPermissions:
        return ObjectPermissionsColumns::Width;
    case Enumeration::RoleMembers:
        return RoleMembersColumns::Width;
    case Enumeration::RolePrivilegeStatements:
        return RolePrivilegeStatementsColumns::Width;
    case Enumeration::ServerRoleMembers:
        return ServerRoleMembersColumns::Width;
    case Enumeration::LoginServerRoles:
        return LoginServerRolesColumns::Width;
    case Enumeration::LoginDatabaseRoles:
        return LoginDatabaseRolesColumns::Width;
    case Enumeration::FileGroupFiles:
        return FileGroupFilesColumns::Width;
    case Enumeration::FileGroupObjects:
        return FileGroupObjectsColumns::Width;
    }
    // Reached only for values outside the listed cases, giving 0; a result checked against it must
    // then have no columns.
    return 0;
}

void RequireEnumerationLayout(Enumeration what, const QueryResults& result) {
    const int width = EnumerationWidth(what);
    // Both the header count and every row's length must match. An empty result passes when its
    // header does, e.g. width 4 with Columns() 4 and no rows.
    bool fits = result.Columns() == width;
    for (const QVariantList& row : result.rows())
        fits = fits && row.size() == width;
    if (!fits)
        throw EOleException(QStringLiteral("The server's result has %1 columns where %2 were "
                                           "expected.")
                                .arg(result.Columns())
                                .arg(width),
                            OleCode::Generic);
}

} // namespace vorn

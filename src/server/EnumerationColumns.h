#pragma once

#include "server/Provider.h"

// The column layout of every enumeration (Provider::enumerate), declared once: the 1-based
// position of each column by name, and the width of the result. Providers build their rows in
// this order and the model and the panes read them by these names.
namespace vorn {

namespace EnumFileGroupsColumns { // Database::EnumFileGroups
inline constexpr int GroupId = 1, AllocationPolicy = 2, Status = 3, Name = 4, Width = 4;
} // namespace EnumFileGroupsColumns

namespace EnumFilesColumns { // Database::EnumFiles
inline constexpr int FileId = 1, GroupId = 2, Name = 3, Size = 4, MaximumSize = 5, Status = 6,
                     Growth = 7, GrowthType = 8, PhysicalName = 9, Width = 9;
// Status bits.
inline constexpr int DataFile = 2, LogFile = 64;
} // namespace EnumFilesColumns

namespace EnumLocksColumns { // Database::EnumLocks
inline constexpr int ProcessId = 1, Type = 2, Table = 3, Index = 4, Database = 5, Mode = 6,
                     Status = 7, Width = 7;
} // namespace EnumLocksColumns

namespace EnumLoginMappingsColumns { // Database::EnumLoginMappings
inline constexpr int Database = 1, UserType = 2, Login = 3, User = 4, Width = 4;
} // namespace EnumLoginMappingsColumns

namespace EnumNTGroupsColumns { // Database::EnumNTGroups
inline constexpr int Database = 1, Login = 2, Group = 3, Width = 3;
} // namespace EnumNTGroupsColumns

namespace DependenciesColumns { // EnumDependencies of tables, views, procedures, ...
inline constexpr int ObjectType = 1, Name = 2, Owner = 3, Width = 3;
} // namespace DependenciesColumns

namespace PermissionsColumns { // ListPermissions of tables, views, procedures
inline constexpr int Grantee = 1, Privilege = 2, Columns = 3, PrivilegeBit = 4, Width = 4;
} // namespace PermissionsColumns

namespace ViewColumnsColumns { // View::ListColumns
inline constexpr int Name = 1, Datatype = 2, Length = 3, Precision = 4, Scale = 5, AllowNulls = 6,
                     Default = 7, Width = 7;
} // namespace ViewColumnsColumns

namespace ProcedureParametersColumns { // StoredProcedure::EnumParameters
inline constexpr int Name = 1, Type = 2, Length = 3, Position = 4, Output = 5, Width = 5;
} // namespace ProcedureParametersColumns

namespace BoundColumnsColumns { // ListBoundColumns of defaults, rules and user datatypes
inline constexpr int Table = 1, Column = 2, TableOwner = 3, Datatype = 4, Length = 5, Precision = 6,
                     Scale = 7, Width = 7;
} // namespace BoundColumnsColumns

namespace BoundDatatypesColumns { // ListBoundDatatypes of defaults and rules
inline constexpr int Name = 1, Owner = 2, Width = 2;
} // namespace BoundDatatypesColumns

namespace UserRolesColumns { // User::EnumRoles
inline constexpr int Role = 1, Width = 1;
} // namespace UserRolesColumns

namespace DatabasePermissionsColumns { // ListDatabasePermissions of users and roles
inline constexpr int Grantee = 1, Privilege = 2, PrivilegeBit = 3, Width = 3;
} // namespace DatabasePermissionsColumns

namespace ObjectPermissionsColumns { // ListObjectPermissions of users and roles
inline constexpr int Owner = 1, Name = 2, ObjectType = 3, Privilege = 4, PrivilegeBit = 5,
                     Width = 5;
} // namespace ObjectPermissionsColumns

namespace RoleMembersColumns { // DatabaseRole::EnumDatabaseRoleMember
inline constexpr int Member = 1, Width = 1;
} // namespace RoleMembersColumns

namespace RolePrivilegeStatementsColumns { // DatabaseRole::EnumFixedDatabaseRolePermission
inline constexpr int Statements = 1, Width = 1;
} // namespace RolePrivilegeStatementsColumns

namespace ServerRoleMembersColumns { // ServerRole::EnumServerRoleMember
inline constexpr int Login = 1, Width = 1;
} // namespace ServerRoleMembersColumns

namespace LoginServerRolesColumns { // Login::ListMembers
inline constexpr int Role = 1, Width = 1;
} // namespace LoginServerRolesColumns

namespace FileGroupFilesColumns { // FileGroup::EnumFiles
inline constexpr int Name = 1, PhysicalName = 2, Size = 3, Width = 3;
} // namespace FileGroupFilesColumns

namespace FileGroupObjectsColumns { // FileGroup::EnumObjects
inline constexpr int Object = 1, Owner = 2, Type = 3, Index = 4, Width = 4;
} // namespace FileGroupObjectsColumns

namespace LoginDatabaseRolesColumns { // SQLServer::EnumLoginDatabaseRoles
inline constexpr int Login = 1, Database = 2, User = 3, Role = 4, Width = 4;
} // namespace LoginDatabaseRolesColumns

// The number of columns of an enumeration's result.
int EnumerationWidth(Enumeration what);

// Raises when a provider's result does not have the declared width (a provider fault: the
// panes would read the wrong columns).
void RequireEnumerationLayout(Enumeration what, const QueryResults& result);

} // namespace vorn

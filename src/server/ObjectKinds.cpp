#include "server/ObjectKinds.h"

#include "core/Errors.h"
#include "server/Database.h"
#include "server/DatabaseRole.h"
#include "server/Default.h"
#include "server/FileGroup.h"
#include "server/FullTextCatalog.h"
#include "server/LogFile.h"
#include "server/Login.h"
#include "server/Rule.h"
#include "server/SQLServer.h"
#include "server/StoredProcedure.h"
#include "server/SystemDatatype.h"
#include "server/Table.h"
#include "server/User.h"
#include "server/UserDefinedDatatype.h"
#include "server/View.h"

#include <array>

namespace vorn {

namespace {

using ObjectPtr = std::shared_ptr<ServerObject>;

SQLServer& ServerOf(Database& database) {
    const auto server = database.Parent();
    if (!server)
        throw EOleException(QStringLiteral("The database '%1' no longer belongs to a connected "
                                           "server: its parent has been released.")
                                .arg(database.Name()),
                            OleCode::ParentReleased);
    // The database holds its server weakly; the browser holds both for as long as it lists.
    return *server;
}

// The list and look-up of one collection, given as a function from the database to it.
template <auto Get> QList<ObjectPtr> Members(Database& database, bool refresh) {
    auto& collection = Get(database);
    if (refresh)
        collection.Refresh(true);
    QList<ObjectPtr> list;
    list.reserve(collection.Count());
    for (const auto& item : collection)
        list.append(item);
    return list;
}

template <auto Get>
ObjectPtr Member(Database& database, const QString& name, const QString* owner, int position) {
    auto& collection = Get(database);
    if (position > 0)
        return position <= collection.Count() ? collection.Item(position) : nullptr;
    return owner ? collection.Find(name, *owner) : collection.Find(name);
}

constexpr auto Databases = [](Database & d) -> auto& {
    return ServerOf(d).Databases();
};
constexpr auto Tables = [](Database & d) -> auto& {
    return d.Tables();
};
constexpr auto Views = [](Database & d) -> auto& {
    return d.Views();
};
constexpr auto Procedures = [](Database & d) -> auto& {
    return d.StoredProcedures();
};
constexpr auto Defaults = [](Database & d) -> auto& {
    return d.Defaults();
};
constexpr auto Rules = [](Database & d) -> auto& {
    return d.Rules();
};
constexpr auto UserTypes = [](Database & d) -> auto& {
    return d.UserDefinedDatatypes();
};
constexpr auto SystemTypes = [](Database & d) -> auto& {
    return d.SystemDatatypes();
};
constexpr auto Users = [](Database & d) -> auto& {
    return d.Users();
};
constexpr auto Roles = [](Database & d) -> auto& {
    return d.DatabaseRoles();
};
constexpr auto Logins = [](Database & d) -> auto& {
    return ServerOf(d).Logins();
};
constexpr auto FileGroups = [](Database & d) -> auto& {
    return d.FileGroups();
};
constexpr auto LogFiles = [](Database & d) -> auto& {
    return d.GetTransactionLog().LogFiles();
};
constexpr auto Catalogs = [](Database & d) -> auto& {
    return d.FullTextCatalogs();
};

#define VORN_LISTED(getter) &Members<getter>, &Member<getter>

// One row per ObjectKind, in the enumeration's order.
const std::array<ObjectKindInfo, 22> kKinds{{
    {ObjectKind::Server, dnUnknown, "Server", "", 0, -1, false, false, false, SelectBy::Name, false,
     false, dnUnknown, nullptr, nullptr},
    {ObjectKind::Database, dnDatabase, "Database", "Databases", 24, -1, true, true, false,
     SelectBy::NameAndOwner, true, true, dnUnknown, VORN_LISTED(Databases)},
    {ObjectKind::Table, dnTable, "Table", "Tables", 30, -1, true, true, true,
     SelectBy::NameAndOwner, true, true, dnUnknown, VORN_LISTED(Tables), &Table::ScriptTogether},
    {ObjectKind::Column, dnColumn, "Column", "", 0, -1, false, false, false, SelectBy::Name, false,
     false, dnUnknown, nullptr, nullptr},
    {ObjectKind::Index, dnIndex, "Index", "", 0, -1, false, false, false, SelectBy::Name, false,
     false, dnUnknown, nullptr, nullptr},
    {ObjectKind::Check, dnUnknown, "Check constraint", "", 0, -1, false, false, false,
     SelectBy::Name, false, false, dnUnknown, nullptr, nullptr},
    {ObjectKind::Trigger, dnUnknown, "Trigger", "", 0, -1, false, false, false, SelectBy::Name,
     false, false, dnUnknown, nullptr, nullptr},
    {ObjectKind::View, dnView, "View", "Views", 32, -1, true, true, true, SelectBy::NameAndOwner,
     true, true, dnUnknown, VORN_LISTED(Views)},
    {ObjectKind::StoredProcedure, dnStoredProc, "Stored procedure", "Procs", 29, -1, true, true,
     true, SelectBy::NameAndOwner, true, true, dnUnknown, VORN_LISTED(Procedures)},
    {ObjectKind::Default, dnDefault, "Default", "Defaults", 17, -1, true, false, true,
     SelectBy::NameAndOwner, true, true, dnUnknown, VORN_LISTED(Defaults)},
    {ObjectKind::Rule, dnRule, "Rule", "Rules", 19, -1, true, false, true, SelectBy::NameAndOwner,
     true, true, dnDefault, VORN_LISTED(Rules)},
    {ObjectKind::UserDatatype, dnUserDatatype, "User datatype", "User Datatypes", 22, -1, true,
     false, true, SelectBy::NameAndOwner, true, true, dnUnknown, VORN_LISTED(UserTypes)},
    {ObjectKind::SystemDatatype, dnSystemDatatype, "System datatype", "System Datatypes", 20, -1,
     false, false, false, SelectBy::Name, false, false, dnUnknown, VORN_LISTED(SystemTypes)},
    {ObjectKind::User, dnUser, "User", "Users", 31, -1, false, true, true, SelectBy::Name, true,
     true, dnUnknown, VORN_LISTED(Users)},
    {ObjectKind::DatabaseRole, dnRole, "Role", "Roles", 18, -1, false, false, true, SelectBy::Name,
     true, true, dnUnknown, VORN_LISTED(Roles)},
    {ObjectKind::Login, dnLogin, "Login", "Logins", 28, -1, false, true, true, SelectBy::Name, true,
     true, dnUnknown, VORN_LISTED(Logins)},
    {ObjectKind::ServerRole, dnUnknown, "Server role", "", 0, -1, false, false, false,
     SelectBy::Name, false, false, dnUnknown, nullptr, nullptr},
    {ObjectKind::FileGroup, dnFileGroup, "Filegroup", "Filegroups", 25, -1, false, false, true,
     SelectBy::Name, true, false, dnUnknown, VORN_LISTED(FileGroups)},
    {ObjectKind::DBFile, dnUnknown, "Data file", "", 0, -1, false, false, false, SelectBy::Name,
     false, false, dnUnknown, nullptr, nullptr},
    {ObjectKind::LogFile, dnLogFile, "Log file", "Log Files", 27, -1, false, false, true,
     SelectBy::Position, false, false, dnUnknown, VORN_LISTED(LogFiles)},
    {ObjectKind::FullTextCatalog, dnFullText, "Full-text catalog", "Full Text Catalogs", 26, -1,
     false, false, true, SelectBy::Name, false, false, dnUnknown, VORN_LISTED(Catalogs)},
    {ObjectKind::ForeignKey, dnUnknown, "Foreign key", "", 0, -1, false, false, false,
     SelectBy::Name, false, false, dnUnknown, nullptr, nullptr},
}};

#undef VORN_LISTED

constexpr bool InEnumerationOrder() {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<std::size_t>(kKinds[i].kind) != i)
            return false;
    return true;
}

} // namespace

const ObjectKindInfo& KindInfo(ObjectKind kind) {
    Q_ASSERT(InEnumerationOrder());
    const auto index = static_cast<std::size_t>(kind);
    if (index >= kKinds.size())
        throw EOleException(QStringLiteral("Unknown object kind %1.").arg(index),
                            OleCode::WrongKind);
    return kKinds[index];
}

const ObjectKindInfo* KindInfoOfNode(TDBNodeType node) {
    for (const ObjectKindInfo& info : kKinds)
        if (info.node == node && info.members)
            return &info;
    return nullptr;
}

QList<TDBNodeType> BrowserKinds() {
    return {dnTable, dnView, dnStoredProc, dnUser,    dnUserDatatype, dnSystemDatatype, dnDefault,
            dnRule,  dnRole, dnLogin,      dnLogFile, dnDatabase,     dnFileGroup,      dnFullText};
}

std::shared_ptr<ServerObject> SelectedMember(TDBNodeType node, Database& database,
                                             const QString& name, const QString& owner,
                                             int rowPosition) {
    const ObjectKindInfo* info = KindInfoOfNode(node);
    if (!info)
        return nullptr;
    switch (info->selectBy) {
    case SelectBy::NameAndOwner:
        return info->member(database, name, &owner, 0);
    case SelectBy::Name:
        return info->member(database, name, nullptr, 0);
    case SelectBy::Position:
        return info->member(database, {}, nullptr, rowPosition + 1);
    }
    return nullptr;
}

bool ListedAs(ObjectKind kind, TDBNodeType node) {
    const ObjectKindInfo& info = KindInfo(kind);
    return node != dnUnknown && (info.node == node || info.alsoUnder == node);
}

} // namespace vorn

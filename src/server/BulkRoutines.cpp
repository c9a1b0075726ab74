#include "server/BulkRoutines.h"

#include "core/Errors.h"
#include "server/Database.h"
#include "server/DatabaseRole.h"
#include "server/Default.h"
#include "server/FileGroup.h"
#include "server/Login.h"
#include "server/Rule.h"
#include "server/SQLServer.h"
#include "server/StoredProcedure.h"
#include "server/Table.h"
#include "server/User.h"
#include "server/UserDefinedDatatype.h"
#include "server/View.h"

namespace vorn {

namespace {

[[noreturn]] void RaiseWrongKind() {
    throw EOleException(QStringLiteral("The selection holds an object of another kind."),
                        OleCode::ObjectModel);
}

template <typename T> T& As(const std::shared_ptr<ServerObject>& object) {
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        RaiseWrongKind();
    return *typed;
}

template <typename T> void RemoveAll(const ObjectSelection& selection) {
    for (const auto& object : selection)
        As<T>(object).Remove();
}

template <typename T> QStringList ScriptAll(const ObjectSelection& selection) {
    QStringList scripts;
    for (const auto& object : selection)
        scripts.append(As<T>(object).Script(4, QString(), 4));
    return scripts;
}

} // namespace

void DropObjects(TDBNodeType kind, const ObjectSelection& selection) {
    switch (kind) {
    case dnDatabase:
        return RemoveAll<Database>(selection);
    case dnTable:
        return RemoveAll<Table>(selection);
    case dnStoredProc:
        return RemoveAll<StoredProcedure>(selection);
    case dnView:
        return RemoveAll<View>(selection);
    case dnUser:
        return RemoveAll<User>(selection);
    case dnRole:
        return RemoveAll<DatabaseRole>(selection);
    case dnDefault:
        return RemoveAll<Default>(selection);
    case dnFileGroup:
        return RemoveAll<FileGroup>(selection);
    case dnRule:
        return RemoveAll<Rule>(selection);
    case dnUserDatatype:
        return RemoveAll<UserDefinedDatatype>(selection);
    case dnLogin:
        return RemoveAll<Login>(selection);
    default:
        return;
    }
}

QStringList ScriptObjects(TDBNodeType kind, const ObjectSelection& selection) {
    switch (kind) {
    case dnDatabase:
        return ScriptAll<Database>(selection);
    case dnTable: {
        QStringList scripts;
        for (const auto& object : selection)
            scripts.append(As<Table>(object).Script(4, QString(), QString(), 4));
        return scripts;
    }
    case dnStoredProc:
        return ScriptAll<StoredProcedure>(selection);
    case dnView:
        return ScriptAll<View>(selection);
    case dnUser:
        return ScriptAll<User>(selection);
    case dnRole:
        return ScriptAll<DatabaseRole>(selection);
    case dnDefault: {
        // The rule list hands its rules over as defaults: both script alike.
        QStringList scripts;
        for (const auto& object : selection) {
            if (auto* rule = dynamic_cast<Rule*>(object.get()))
                scripts.append(rule->Script(4, QString(), 4));
            else
                scripts.append(As<Default>(object).Script(4, QString(), 4));
        }
        return scripts;
    }
    case dnUserDatatype:
        return ScriptAll<UserDefinedDatatype>(selection);
    case dnLogin:
        return ScriptAll<Login>(selection);
    default:
        return {};
    }
}

void RebuildIndexes(const ObjectSelection& tables, int fillFactor) {
    for (const auto& object : tables)
        As<Table>(object).RebuildIndexes(0, fillFactor);
}

QStringList CheckTables(const ObjectSelection& tables) {
    QStringList reports;
    for (const auto& object : tables)
        reports.append(As<Table>(object).CheckTable());
    return reports;
}

void ListRoleMembers(DatabaseRole& role, QStringList& strings) {
    strings.clear();
    if (role.AppRole())
        return;
    const QueryResults members = role.EnumDatabaseRoleMember();
    for (int row = 1; row <= members.Rows(); ++row)
        strings.append(members.GetColumnString(row, 1));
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

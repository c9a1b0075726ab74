// The enumerations the panes show: one statement each, run inside the database it reads.
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/Datatypes.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

#include <QMap>
#include <algorithm>

namespace vorn::tsql {

using namespace rows;

namespace {

// The privilege bits of the names the server reports (permission names, or 2000's action
// names in the same spelling); 0 for privileges the model has no bit for.
int PrivilegeBit(const QString& name) {
    static const std::pair<const char*, int> bits[] = {
        {"SELECT", Privilege::Select},
        {"INSERT", Privilege::Insert},
        {"UPDATE", Privilege::Update},
        {"DELETE", Privilege::Delete},
        {"EXECUTE", Privilege::Execute},
        {"REFERENCES", Privilege::References},
        {"CREATE TABLE", Privilege::CreateTable},
        {"CREATE DATABASE", Privilege::CreateDatabase},
        {"CREATE VIEW", Privilege::CreateView},
        {"CREATE PROCEDURE", Privilege::CreateProcedure},
        {"BACKUP DATABASE", Privilege::DumpDatabase},
        {"CREATE DEFAULT", Privilege::CreateDefault},
        {"BACKUP LOG", Privilege::DumpTransaction},
        {"CREATE RULE", Privilege::CreateRule},
        {"CREATE FUNCTION", Privilege::CreateFunction},
    };
    const QString simplified = name.simplified();
    for (const auto& [text, bit] : bits)
        if (simplified.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return bit;
    return 0;
}

QString TwoPartName(const ObjectRef& ref) {
    return ref.owner.isEmpty() ? QuoteName(ref.name)
                               : QuoteName(ref.owner) + QLatin1Char('.') + QuoteName(ref.name);
}

int IntArg(const QVariantList& args, int index, int fallback) {
    return index < args.size() && !args.at(index).isNull() ? args.at(index).toInt() : fallback;
}

QString TextArg(const QVariantList& args, int index) {
    const QString text = args.value(index).toString();
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList ColumnNames(const ResultSet& set) {
    QStringList names;
    for (const ColumnInfo& column : set.columns)
        names.append(column.name);
    return names;
}

// What a statement answers for an enumeration: its first result with columns.
QueryResults ResultsOf(const ExecuteResult& result) {
    const QList<ResultSet> sets = Sets(result);
    if (sets.isEmpty())
        return {};
    return QueryResults(ColumnNames(sets[0]), sets[0].rows);
}

// Object permissions arrive one row per grantee, privilege and column (NULL: the whole
// object); the list has one row per grantee and privilege with its columns joined.
QueryResults GroupPermissions(const QList<Row>& found, int mask) {
    QueryResults results({QStringLiteral("grantee"), QStringLiteral("privilege"),
                          QStringLiteral("columns"), QStringLiteral("bit")},
                         {});
    QList<QVariantList> grouped;
    QMap<QPair<QString, int>, int> at;
    for (const Row& row : found) {
        const int bit = PrivilegeBit(Text(row, 1));
        if ((bit & mask) == 0)
            continue;
        const QPair<QString, int> key{Text(row, 0), bit};
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, static_cast<int>(grouped.size()));
            grouped.append({key.first, Text(row, 1).simplified().toUpper(), QString(), bit});
        }
        const QString column = Text(row, 2);
        if (!column.isEmpty()) {
            QString columns = grouped[*it][2].toString();
            grouped[*it][2] = columns.isEmpty() ? column : columns + QLatin1Char(',') + column;
        }
    }
    for (QVariantList& row : grouped)
        results.appendRow(std::move(row));
    return results;
}

} // namespace

QueryResults TsqlProvider::enumerate(ObjectKind kind, const ObjectRef& ref, Enumeration what,
                                     const QVariantList& args) {
    const QString object = TwoPartName(ref);
    const QString name = ref.name;
    switch (what) {
    case Enumeration::DatabaseFileGroups:
        return ResultsOf(executeIn(ref.name, Stmt::DatabaseFileGroups));
    case Enumeration::DatabaseFiles:
        return ResultsOf(executeIn(ref.name, Stmt::DatabaseFiles));
    case Enumeration::DatabaseLocks:
        return ResultsOf(executeIn(ref.name, Stmt::DatabaseLocks, {{"@arg", IntArg(args, 0, -1)}}));
    case Enumeration::DatabaseLogins:
        return ResultsOf(executeIn(ref.name, Stmt::DatabaseLogins));
    case Enumeration::DatabaseNTGroups:
        return ResultsOf(executeIn(ref.name, Stmt::DatabaseNTGroups, {{"@arg", TextArg(args, 0)}}));
    case Enumeration::Dependencies:
        return ResultsOf(executeIn(
            ref.database, Stmt::Dependencies,
            {{"@object", object}, {"@arg", (IntArg(args, 0, 0) & 0x40000) != 0 ? 1 : 0}}));
    case Enumeration::Permissions:
        return GroupPermissions(rowsIn(ref.database, Stmt::Permissions,
                                       {{"@object", object}, {"@arg", TextArg(args, 1)}}),
                                IntArg(args, 0, Privilege::AllObject));
    case Enumeration::ViewColumns:
        return ResultsOf(executeIn(ref.database, Stmt::ViewColumns, {{"@object", object}}));
    case Enumeration::ProcedureParameters:
        return ResultsOf(executeIn(ref.database, Stmt::ProcedureParameters, {{"@object", object}}));
    case Enumeration::BoundColumns:
        // A user datatype's columns go by the type's name; a default's or rule's by its id.
        return ResultsOf(
            executeIn(ref.database, Stmt::BoundColumns,
                      kind == ObjectKind::UserDatatype
                          ? Values{{"@object", QStringLiteral("")}, {"@arg", name}}
                          : Values{{"@object", object}, {"@arg", QStringLiteral("")}}));
    case Enumeration::BoundDatatypes:
        return ResultsOf(executeIn(ref.database, Stmt::BoundDatatypes, {{"@object", object}}));
    case Enumeration::UserRoles:
        return ResultsOf(executeIn(ref.database, Stmt::UserRoles, {{"@name", name}}));
    case Enumeration::RoleMembers:
        return ResultsOf(executeIn(ref.database, Stmt::RoleMembers, {{"@name", name}}));
    case Enumeration::RolePrivilegeStatements: {
        // The fixed role's permissions, one statement a row, read as one text.
        QStringList statements;
        for (const Row& row :
             rowsIn(ref.database, Stmt::RolePrivilegeStatements, {{"@name", name}}))
            statements.append(Text(row, 1).trimmed());
        if (statements.isEmpty())
            throw EOleException(
                QStringLiteral("Cannot enumerate privilege statements for this role type"),
                OleCode::NotApplicable);
        return QueryResults({QStringLiteral("statement")},
                            {{statements.join(QStringLiteral(", "))}});
    }
    case Enumeration::DatabasePermissions: {
        const int mask = IntArg(args, 0, Privilege::AllStatement);
        QueryResults results(
            {QStringLiteral("grantee"), QStringLiteral("privilege"), QStringLiteral("bit")}, {});
        for (const Row& row : rowsIn(ref.database, Stmt::DatabasePermissions, {{"@name", name}})) {
            const int bit = PrivilegeBit(Text(row, 1));
            if ((bit & mask) != 0)
                results.appendRow({Text(row, 0), Text(row, 1), bit});
        }
        return results;
    }
    case Enumeration::ObjectPermissions: {
        const int mask = IntArg(args, 0, Privilege::AllObject);
        QueryResults results({QStringLiteral("owner"), QStringLiteral("name"),
                              QStringLiteral("type"), QStringLiteral("privilege"),
                              QStringLiteral("bit")},
                             {});
        for (const Row& row : rowsIn(ref.database, Stmt::ObjectPermissions, {{"@name", name}})) {
            const int bit = PrivilegeBit(Text(row, 3));
            // An object kind without a code of its own shows as "DB Object".
            const int code = Int(row, 2);
            if ((bit & mask) != 0)
                results.appendRow({Text(row, 0), Text(row, 1), ObjectTypeName(code ? code : 0x7000),
                                   Text(row, 3), bit});
        }
        return results;
    }
    case Enumeration::ServerRoleMembers:
        return ResultsOf(
            executeIn(QStringLiteral("master"), Stmt::ServerRoleMembers, {{"@name", name}}));
    case Enumeration::LoginServerRoles:
        return ResultsOf(
            executeIn(QStringLiteral("master"), Stmt::LoginServerRoles, {{"@name", name}}));
    case Enumeration::LoginDatabaseRoles:
        return loginDatabaseRoles(kind == ObjectKind::Login ? name : QString());
    case Enumeration::FileGroupFiles:
        return ResultsOf(executeIn(ref.database, Stmt::FileGroupFiles, {{"@name", name}}));
    case Enumeration::FileGroupObjects:
        return ResultsOf(executeIn(ref.database, Stmt::FileGroupObjects, {{"@name", name}}));
    }
    throw EOleException(QStringLiteral("This enumeration is not available for this object."),
                        OleCode::NotImplemented);
}

namespace {

// The first result's flag says whether the login asked for exists.
void CheckLoginExists(const QList<ResultSet>& sets, const QString& login) {
    if (!sets.isEmpty() && !sets[0].rows.isEmpty() && !Flag(sets[0].rows.first(), 0)) {
        const QString message =
            QStringLiteral("'%1' is not a valid login or you do not have permission.").arg(login);
        throw ESessionError(message, OleCode::Generic,
                            {Diagnostic{QStringLiteral("42000"), 15007, message}});
    }
}

QueryResults LoginRoleResults(const QList<QStringList>& rows) {
    QueryResults results({QStringLiteral("login"), QStringLiteral("database"),
                          QStringLiteral("user"), QStringLiteral("role")},
                         {});
    for (const QStringList& row : rows)
        results.appendRow({row[0], row[1], row[2], row[3]});
    return results;
}

} // namespace

QueryResults TsqlProvider::loginDatabaseRoles(const QString& login) {
    const QString value = login.isNull() ? QStringLiteral("") : login;
    if (m_databaseSessions)
        return loginDatabaseRolesByDatabase(value);
    Session& link = session();
    const QList<ResultSet> sets = Sets(link.execute(statement(Stmt::LoginDatabaseRoles), {value}));
    CheckLoginExists(sets, login);
    QList<QStringList> rows;
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows)
            rows.append({Text(row, 0), Text(row, 1), Text(row, 2), Text(row, 3)});
    return LoginRoleResults(rows);
}

QueryResults TsqlProvider::loginDatabaseRolesByDatabase(const QString& login) {
    // Master knows the logins, each database its users: users are matched to logins by SID.
    const QList<ResultSet> sets =
        Sets(session().execute(statement(Stmt::LoginDatabaseRoles), {login}));
    CheckLoginExists(sets, login);
    QHash<QString, QString> loginOfSid;
    if (sets.size() > 1)
        for (const Row& row : sets[1].rows)
            loginOfSid.insert(Text(row, 1).toUpper(), Text(row, 0));
    QList<QStringList> rows;
    if (loginOfSid.isEmpty())
        return LoginRoleResults(rows);
    for (const DatabaseDef& database : databases()) {
        // tempdb takes no connections of its own; a database offline has nothing to read.
        if (database.status != 0 ||
            database.name.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
            continue;
        QList<Row> found;
        try {
            found =
                rowsIn(database.name, Stmt::DatabaseLoginRoles, {{"@name", QStringLiteral("")}});
        } catch (const ESessionError&) {
            continue; // a database the login has no user in, as the server-side walk skips it
        }
        for (const Row& row : found) {
            const QString owner = loginOfSid.value(Text(row, 0).toUpper());
            if (!owner.isEmpty())
                rows.append({owner, database.name, Text(row, 1), Text(row, 2)});
        }
    }
    // In the order the server-side walk answers: login, database, role.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        for (const qsizetype i : {0, 1, 3})
            if (const int order = a[i].compare(b[i], Qt::CaseInsensitive); order != 0)
                return order < 0;
        return false;
    });
    return LoginRoleResults(rows);
}

} // namespace vorn::tsql

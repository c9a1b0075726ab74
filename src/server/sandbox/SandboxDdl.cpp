#include "server/sandbox/SandboxDdl.h"

#include "server/sandbox/SandboxDdlReader.h"

namespace vorn::sandbox {

void DdlReader::requireOwner(const QString& owner, const QString& kind, const QString& shownName) {
    const QString user = userName();
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 ||
        user.compare(owner, Qt::CaseInsensitive) == 0)
        return;
    const QStringList roles = FixedDatabaseRoles();
    const int mask = m_provider.fixedRoleMaskOf(m_database, m_login);
    for (const char* role : {"db_owner", "db_ddladmin"})
        if (mask & (1 << roles.indexOf(QLatin1String(role))))
            return;
    RaiseCannotDrop(kind, shownName);
}

code::ObjectRow DdlReader::requireObject(const QString& owner, const QString& name,
                                         const QStringList& types, const QString& kind) {
    const QString user = userName();
    const auto object = code::FindObject(m_provider.databaseDb(m_database), owner, name, types,
                                         user.isEmpty() ? QStringLiteral("dbo") : user);
    const QString shown = owner.isEmpty() ? name : owner + QLatin1Char('.') + name;
    if (!object)
        RaiseCannotDrop(kind, shown);
    requireOwner(object->owner, kind, shown);
    return *object;
}

bool DdlReader::run() {
    const QString head = StatementHead(m_t, m_first, m_last);
    static const QStringList codeKinds = {QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                                          QStringLiteral("DEFAULT"), QStringLiteral("RULE"),
                                          QStringLiteral("TRIGGER")};
    const QString second = head.section(QLatin1Char(' '), 1);
    if (head == QLatin1String("CREATE TABLE"))
        return createTable();
    if (head == QLatin1String("CREATE INDEX"))
        return createIndex();
    if (head == QLatin1String("ALTER TABLE"))
        return alterTable();
    if (head == QLatin1String("CREATE APPLICATION") || head == QLatin1String("DROP APPLICATION"))
        return applicationRole();
    if (head == QLatin1String("CREATE DATABASE"))
        return createDatabase();
    if (head == QLatin1String("ALTER DATABASE"))
        return alterDatabase();
    if (head == QLatin1String("DROP DATABASE"))
        return dropDatabase();
    if (head.startsWith(QLatin1String("DROP ")))
        return drop();
    if (head.startsWith(QLatin1String("CREATE ")) && codeKinds.contains(second))
        return createCode(false);
    if (head.startsWith(QLatin1String("ALTER ")) && codeKinds.contains(second))
        return createCode(true);
    if (head == QLatin1String("CREATE TYPE"))
        return createType();
    if (head == QLatin1String("CREATE LOGIN") || head == QLatin1String("CREATE USER") ||
        head == QLatin1String("CREATE ROLE"))
        return createPrincipal();
    if (head == QLatin1String("GRANT") || head == QLatin1String("DENY") ||
        head == QLatin1String("REVOKE"))
        return permission();
    return false;
}

bool RunSandboxDdl(SandboxProvider& provider, const QString& database, const QString& login,
                   const BatchProgram& program, int first, int last) {
    return DdlReader(provider, database, login, program, first, last).run();
}

} // namespace vorn::sandbox

#include "server/script/ExistenceChecks.h"

#include "core/QuoteName.h"
#include "server/script/ScriptText.h"

namespace vorn::script {

namespace {

bool Legacy(ScriptDialect dialect) {
    return dialect == ScriptDialect::Sql2000;
}

// The type codes of sys.objects (2005 and later) and sysobjects (2000) for each kind.
QString TypeCodes(ScriptDialect dialect, CatalogObject kind) {
    switch (kind) {
    case CatalogObject::Table:
        return QStringLiteral("N'U'");
    case CatalogObject::View:
        return QStringLiteral("N'V'");
    case CatalogObject::Procedure:
        return Legacy(dialect) ? QStringLiteral("N'P', N'X'") : QStringLiteral("N'P', N'PC', N'X'");
    case CatalogObject::Trigger:
        return QStringLiteral("N'TR'");
    case CatalogObject::Default:
        return QStringLiteral("N'D'");
    case CatalogObject::Rule:
        return QStringLiteral("N'R'");
    case CatalogObject::Constraint:
        return Legacy(dialect) ? QStringLiteral("N'C', N'D', N'F', N'K'")
                               : QStringLiteral("N'C', N'D', N'F', N'PK', N'UQ'");
    }
    return {};
}

} // namespace

QString Not(const QString& condition) {
    return QStringLiteral("NOT ") + condition;
}

QString ObjectExists(ScriptDialect dialect, CatalogObject kind, const QString& objectName) {
    // A default object and a DEFAULT constraint share the type D; only the object has no parent.
    const QString parentless = kind == CatalogObject::Default
                                   ? (Legacy(dialect) ? QStringLiteral(" AND parent_obj = 0")
                                                      : QStringLiteral(" AND parent_object_id = 0"))
                                   : QString();
    if (Legacy(dialect))
        return QStringLiteral("EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(%1) AND "
                              "type IN (%2)%3)")
            .arg(Literal(objectName), TypeCodes(dialect, kind), parentless);
    return QStringLiteral("EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(%1) AND "
                          "type IN (%2)%3)")
        .arg(Literal(objectName), TypeCodes(dialect, kind), parentless);
}

QString IndexExists(ScriptDialect dialect, const QString& tableName, const QString& index) {
    if (Legacy(dialect))
        return QStringLiteral("EXISTS (SELECT * FROM dbo.sysindexes WHERE id = OBJECT_ID(%1) AND "
                              "name = %2)")
            .arg(Literal(tableName), Literal(index));
    return QStringLiteral("EXISTS (SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(%1) AND "
                          "name = %2)")
        .arg(Literal(tableName), Literal(index));
}

QString ColumnExists(ScriptDialect dialect, const QString& tableName, const QString& column) {
    if (Legacy(dialect))
        return QStringLiteral("EXISTS (SELECT * FROM dbo.syscolumns WHERE id = OBJECT_ID(%1) AND "
                              "name = %2)")
            .arg(Literal(tableName), Literal(column));
    return QStringLiteral("EXISTS (SELECT * FROM sys.columns WHERE object_id = OBJECT_ID(%1) AND "
                          "name = %2)")
        .arg(Literal(tableName), Literal(column));
}

QString TypeExists(ScriptDialect dialect, const QString& owner, const QString& type) {
    if (Legacy(dialect))
        return QStringLiteral("EXISTS (SELECT * FROM dbo.systypes WHERE name = %1)")
            .arg(Literal(type));
    if (owner.isEmpty())
        return QStringLiteral("EXISTS (SELECT * FROM sys.types WHERE name = %1 AND "
                              "is_user_defined = 1)")
            .arg(Literal(type));
    return QStringLiteral("EXISTS (SELECT * FROM sys.types WHERE name = %1 AND schema_id = "
                          "SCHEMA_ID(%2) AND is_user_defined = 1)")
        .arg(Literal(type), Literal(owner));
}

QString PrincipalExists(ScriptDialect dialect, const QString& name) {
    return QStringLiteral("EXISTS (SELECT * FROM %1 WHERE name = %2)")
        .arg(Legacy(dialect) ? QStringLiteral("dbo.sysusers")
                             : QStringLiteral("sys.database_principals"),
             Literal(name));
}

QString LoginExists(ScriptDialect dialect, const QString& login) {
    return QStringLiteral("EXISTS (SELECT * FROM %1 WHERE name = %2)")
        .arg(Legacy(dialect) ? QStringLiteral("master.dbo.syslogins")
                             : QStringLiteral("sys.server_principals"),
             Literal(login));
}

QString DatabaseExists(ScriptDialect dialect, const QString& database) {
    return QStringLiteral("EXISTS (SELECT * FROM %1 WHERE name = %2)")
        .arg(Legacy(dialect) ? QStringLiteral("master.dbo.sysdatabases")
                             : QStringLiteral("sys.databases"),
             Literal(database));
}

QString FileGroupExists(ScriptDialect dialect, const QString& database, const QString& fileGroup) {
    if (Legacy(dialect))
        return QStringLiteral("EXISTS (SELECT * FROM %1.dbo.sysfilegroups WHERE groupname = %2)")
            .arg(QuoteName(database), Literal(fileGroup));
    return QStringLiteral("EXISTS (SELECT * FROM %1.sys.filegroups WHERE name = %2)")
        .arg(QuoteName(database), Literal(fileGroup));
}

QString FileExists(ScriptDialect dialect, const QString& database, const QString& file) {
    return QStringLiteral("EXISTS (SELECT * FROM %1.%2 WHERE name = %3)")
        .arg(QuoteName(database),
             Legacy(dialect) ? QStringLiteral("dbo.sysfiles")
                             : QStringLiteral("sys.database_files"),
             Literal(file));
}

QString FullTextCatalogExists(ScriptDialect dialect, const QString& catalog) {
    return QStringLiteral("EXISTS (SELECT * FROM %1 WHERE name = %2)")
        .arg(Legacy(dialect) ? QStringLiteral("dbo.sysfulltextcatalogs")
                             : QStringLiteral("sys.fulltext_catalogs"),
             Literal(catalog));
}

} // namespace vorn::script

#pragma once

#include "server/ProviderTypes.h"

#include <QString>

// The conditions of existence-checked scripts, "EXISTS (SELECT ...)", in the catalog of each
// dialect: SQL Server 2005 and later read sys.*, SQL Server 2000 its system tables. Every name
// goes in as a string literal, so quotes in names are doubled and brackets stay part of the text.
namespace vorn::script {

// Schema-scoped objects a script creates or drops.
enum class CatalogObject {
    Table,
    View,
    Procedure,
    Trigger,
    Default, // a default object, not a DEFAULT constraint
    Rule,
    Constraint, // check, foreign key, primary or unique key, DEFAULT constraint
};

// `objectName` is the name as the statement writes it ("[dbo].[Books]" or "[Books]").
QString ObjectExists(ScriptDialect dialect, CatalogObject kind, const QString& objectName);
QString IndexExists(ScriptDialect dialect, const QString& tableName, const QString& index);
QString ColumnExists(ScriptDialect dialect, const QString& tableName, const QString& column);
QString TypeExists(ScriptDialect dialect, const QString& owner, const QString& type);
// Users and roles of the current database.
QString PrincipalExists(ScriptDialect dialect, const QString& name);
QString LoginExists(ScriptDialect dialect, const QString& login);
QString DatabaseExists(ScriptDialect dialect, const QString& database);
QString FileGroupExists(ScriptDialect dialect, const QString& database, const QString& fileGroup);
QString FileExists(ScriptDialect dialect, const QString& database, const QString& file);
QString FullTextCatalogExists(ScriptDialect dialect, const QString& catalog);

// "NOT " + condition, for the creating side.
QString Not(const QString& condition);

} // namespace vorn::script

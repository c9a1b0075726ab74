#include "server/sandbox/SandboxSystemViews.h"

#include <QHash>

namespace vorn::sandbox {

namespace {

// The server's description of each kind of object.
const char* const kTypeDesc =
    "CASE o.type WHEN 'U' THEN 'USER_TABLE' WHEN 'S' THEN 'SYSTEM_TABLE' WHEN 'V' THEN 'VIEW' "
    "WHEN 'P' THEN 'SQL_STORED_PROCEDURE' WHEN 'TR' THEN 'SQL_TRIGGER' WHEN 'D' THEN "
    "'DEFAULT_CONSTRAINT' WHEN 'C' THEN 'CHECK_CONSTRAINT' WHEN 'F' THEN "
    "'FOREIGN_KEY_CONSTRAINT' WHEN 'PK' THEN 'PRIMARY_KEY_CONSTRAINT' WHEN 'UQ' THEN "
    "'UNIQUE_CONSTRAINT' WHEN 'R' THEN 'RULE' WHEN 'FN' THEN 'SQL_SCALAR_FUNCTION' ELSE o.type "
    "END";

// The SELECTs with %C for the catalog's schema prefix and %D for the database's name (as a
// string literal).
const QHash<QString, QString>& Selects() {
    static const QHash<QString, QString> selects = {
        {QStringLiteral("dbo.sysobjects"),
         QStringLiteral("SELECT o.name, o.id, o.type AS xtype, (SELECT u.rowid FROM "
                        "%Csb_principals u WHERE u.name = o.owner) AS uid, coalesce(o.parent_id, "
                        "0) AS parent_obj, o.created AS crdate, o.type AS type FROM "
                        "%Csb_objects o")},
        {QStringLiteral("information_schema.tables"),
         QStringLiteral("SELECT %D AS TABLE_CATALOG, o.owner AS TABLE_SCHEMA, o.name AS "
                        "TABLE_NAME, CASE o.type WHEN 'V' THEN 'VIEW' ELSE 'BASE TABLE' END AS "
                        "TABLE_TYPE FROM %Csb_objects o WHERE o.type IN ('U', 'V') AND "
                        "o.parent_id IS NULL AND o.is_system = 0")},
        {QStringLiteral("information_schema.columns"),
         QStringLiteral(
             "SELECT %D AS TABLE_CATALOG, o.owner AS TABLE_SCHEMA, o.name AS TABLE_NAME, c.name "
             "AS COLUMN_NAME, c.position AS ORDINAL_POSITION, (SELECT d.text FROM %Csb_objects d "
             "WHERE d.parent_id = o.id AND d.type = 'D' AND d.column_name = c.name) AS "
             "COLUMN_DEFAULT, CASE c.nullable WHEN 1 THEN 'YES' ELSE 'NO' END AS IS_NULLABLE, "
             "coalesce(t.base_type, c.datatype) AS DATA_TYPE, CASE WHEN coalesce(t.base_type, "
             "c.datatype) LIKE '%char' OR coalesce(t.base_type, c.datatype) LIKE '%binary' THEN "
             "coalesce(nullif(c.length, 0), t.length) END AS CHARACTER_MAXIMUM_LENGTH, CASE WHEN "
             "coalesce(t.base_type, c.datatype) IN ('decimal', 'numeric') THEN "
             "max(c.precision, coalesce(t.precision, 0)) END AS NUMERIC_PRECISION, CASE WHEN "
             "coalesce(t.base_type, c.datatype) IN ('decimal', 'numeric') THEN max(c.scale, "
             "coalesce(t.scale, 0)) END AS NUMERIC_SCALE FROM %Csb_columns c JOIN %Csb_objects "
             "o ON o.id = c.object_id LEFT JOIN %Csb_types t ON t.name = c.datatype WHERE "
             "o.type IN ('U', 'V') AND o.is_system = 0")},
        {QStringLiteral("information_schema.routines"),
         QStringLiteral("SELECT %D AS SPECIFIC_CATALOG, o.owner AS SPECIFIC_SCHEMA, o.name AS "
                        "SPECIFIC_NAME, %D AS ROUTINE_CATALOG, o.owner AS ROUTINE_SCHEMA, o.name "
                        "AS ROUTINE_NAME, CASE o.type WHEN 'P' THEN 'PROCEDURE' ELSE 'FUNCTION' "
                        "END AS ROUTINE_TYPE, o.text AS ROUTINE_DEFINITION, o.created AS CREATED, "
                        "o.created AS LAST_ALTERED FROM %Csb_objects o WHERE o.type IN ('P', "
                        "'FN', 'IF', 'TF') AND o.is_system = 0")},
        {QStringLiteral("information_schema.views"),
         QStringLiteral("SELECT %D AS TABLE_CATALOG, o.owner AS TABLE_SCHEMA, o.name AS "
                        "TABLE_NAME, o.text AS VIEW_DEFINITION, 'NONE' AS CHECK_OPTION, 'NO' AS "
                        "IS_UPDATABLE FROM %Csb_objects o WHERE o.type = 'V' AND o.is_system = "
                        "0")},
        {QStringLiteral("sys.objects"),
         QStringLiteral("SELECT o.name, o.id AS object_id, NULL AS principal_id, (SELECT "
                        "u.rowid FROM %Csb_principals u WHERE u.name = o.owner) AS schema_id, "
                        "coalesce(o.parent_id, 0) AS parent_object_id, o.type, %T AS type_desc, "
                        "o.created AS create_date, o.created AS modify_date, o.is_system AS "
                        "is_ms_shipped FROM %Csb_objects o")},
        {QStringLiteral("sys.tables"),
         QStringLiteral("SELECT o.name, o.id AS object_id, NULL AS principal_id, (SELECT "
                        "u.rowid FROM %Csb_principals u WHERE u.name = o.owner) AS schema_id, 0 "
                        "AS parent_object_id, o.type, %T AS type_desc, o.created AS create_date, "
                        "o.created AS modify_date, 0 AS is_ms_shipped FROM %Csb_objects o WHERE "
                        "o.type = 'U'")},
        {QStringLiteral("sys.views"),
         QStringLiteral("SELECT o.name, o.id AS object_id, NULL AS principal_id, (SELECT "
                        "u.rowid FROM %Csb_principals u WHERE u.name = o.owner) AS schema_id, 0 "
                        "AS parent_object_id, o.type, %T AS type_desc, o.created AS create_date, "
                        "o.created AS modify_date, o.is_system AS is_ms_shipped FROM "
                        "%Csb_objects o WHERE o.type = 'V'")},
        {QStringLiteral("sys.columns"),
         QStringLiteral("SELECT c.object_id, c.name, c.position AS column_id, "
                        "coalesce(nullif(c.length, 0), t.length, 0) AS max_length, "
                        "max(c.precision, coalesce(t.precision, 0)) AS precision, max(c.scale, "
                        "coalesce(t.scale, 0)) AS scale, c.nullable AS is_nullable, "
                        "c.is_identity FROM %Csb_columns c LEFT JOIN %Csb_types t ON t.name = "
                        "c.datatype")},
        {QStringLiteral("sys.schemas"),
         QStringLiteral("SELECT p.name, p.rowid AS schema_id, p.rowid AS principal_id FROM "
                        "%Csb_principals p")},
        {QStringLiteral("sys.indexes"),
         QStringLiteral("SELECT i.object_id, i.name, i.rowid AS index_id, CASE WHEN i.type & 16 "
                        "THEN 1 ELSE 2 END AS type, CASE WHEN i.type & 16 THEN 'CLUSTERED' ELSE "
                        "'NONCLUSTERED' END AS type_desc, (i.type & 2) > 0 OR (i.type & 6144) > 0 "
                        "AS is_unique, (i.type & 2048) > 0 AS is_primary_key, (i.type & 4096) > "
                        "0 AS is_unique_constraint, i.fill_factor FROM %Csb_indexes i")},
    };
    return selects;
}

} // namespace

QString SystemViewSelect(const QString& owner, const QString& name, const QString& catalog,
                         const QString& database) {
    const QString key = (owner.isEmpty() ? QStringLiteral("dbo") : owner).toLower() +
                        QLatin1Char('.') + name.toLower();
    const auto it = Selects().constFind(key);
    if (it == Selects().constEnd())
        return {};
    QString select = *it;
    select.replace(QLatin1String("%T"), QLatin1String(kTypeDesc));
    select.replace(QLatin1String("%C"), catalog);
    select.replace(QLatin1String("%D"),
                   QLatin1Char('\'') +
                       QString(database).replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QLatin1Char('\''));
    return QLatin1Char('(') + select + QLatin1Char(')');
}

QString SysDatabasesSelect(const QString& databaseList) {
    return QStringLiteral("(SELECT name, dbid AS database_id, crdate AS create_date, cmptlevel "
                          "AS compatibility_level, 0 AS state, 'ONLINE' AS state_desc FROM %1)")
        .arg(databaseList);
}

} // namespace vorn::sandbox

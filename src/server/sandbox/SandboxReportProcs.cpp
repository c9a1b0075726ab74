/*
 * Turns six catalog report procedures (sp_help, sp_helptext, sp_helpindex, sp_who, sp_tables,
 * sp_columns) into a T-SQL batch of SELECT and PRINT statements. Each result set carries the
 * report's rows as literals under the server's column names. ReportProcedureParameters names the
 * procedures handled and their parameters. ReportProcedureBatch returns nullopt for any other
 * name; otherwise it reads the database file's catalog tables through the provider and assembles
 * the batch per procedure. Helpers turn catalog columns and indexes into report lengths,
 * precisions, type codes and key text, and LIKE patterns into regular expressions. A missing
 * object or a bad qualifier raises a server error with the server's number.
 */
#include "server/sandbox/SandboxReportProcs.h"

#include "core/QuoteName.h"
#include "server/sandbox/SandboxCatalogReads.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSessionList.h"
#include "server/sandbox/SandboxTableData.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace vorn::sandbox {

namespace {

using Rows = QList<QVariantList>;

// Null or invalid values become NULL, and Int, LongLong and Bool become plain numbers (true gives
// 1). Every other type, doubles included, becomes an N'' string with quotes doubled: "O'Neil"
// gives N'O''Neil'.
QString Literal(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    default:
        return QStringLiteral("N'") +
               value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}

// One result: its rows as literals under the server's column names.
QString Select(const QStringList& columns, const Rows& rows) {
    // With no rows, a SELECT that returns nothing still produces a result set with the right
    // column names. Every column here is typed nvarchar(128).
    if (rows.isEmpty()) {
        QStringList parts;
        for (const QString& column : columns)
            parts << QStringLiteral("CAST(NULL AS nvarchar(128)) AS ") + QuoteName(column);
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE 1 = 0\n");
    }
    QStringList selects;
    // One SELECT per row, joined by UNION ALL; a row shorter than the column list gives NULL for
    // the missing cells, through value().
    for (const QVariantList& row : rows) {
        QStringList parts;
        for (qsizetype c = 0; c < columns.size(); ++c)
            parts << Literal(row.value(c)) + QStringLiteral(" AS ") + QuoteName(columns.at(c));
        selects << QStringLiteral("SELECT ") + parts.join(QStringLiteral(", "));
    }
    return selects.join(QStringLiteral(" UNION ALL ")) + QLatin1Char('\n');
}

// The message goes through Literal, so its quotes are doubled like any string value.
QString Print(const QString& message) {
    return QStringLiteral("PRINT ") + Literal(message) + QLatin1Char('\n');
}

// Keys are the sb_objects type codes; a code not listed maps to an empty string through value().
const QHash<QString, QString>& ObjectTypeNames() {
    static const QHash<QString, QString> names = {
        {"U", "user table"},
        {"S", "system table"},
        {"V", "view"},
        {"P", "stored procedure"},
        {"X", "extended stored proc"},
        {"D", "default"},
        {"R", "rule"},
        {"TR", "trigger"},
        {"C", "check constraint"},
        {"PK", "primary key cns"},
        {"UQ", "unique key cns"},
        {"DF", "default (maybe cns)"},
        {"F", "foreign key cns"},
    };
    return names;
}

// A column as the object model reads it, with the base type of a user datatype beside the
// declared one.
struct ColumnRow : ColumnDef {
    // The lower-cased declared type when the column's type is not a user datatype.
    QString baseType;
};

// The columns through the catalog's one column reader.
QList<ColumnRow> Columns(SqliteDb& db, qint64 objectId) {
    QList<ColumnRow> list;
    for (const ColumnDef& column : CatalogColumnsOf(db, {objectId}).value(objectId)) {
        // BaseTypeOf giving an empty string means the declared type is itself the base type.
        const QString base = BaseTypeOf(db, column.datatype);
        list.append(ColumnRow{column, base.isEmpty() ? column.datatype.toLower() : base});
    }
    return list;
}

// The bytes a column takes, as sp_help reports its Length.
int StorageLength(const ColumnRow& column) {
    static const QHash<QString, int> fixed = {
        {"bigint", 8},        {"int", 4},      {"smallint", 2},      {"tinyint", 1},
        {"bit", 1},           {"float", 8},    {"real", 4},          {"money", 8},
        {"smallmoney", 4},    {"datetime", 8}, {"smalldatetime", 4}, {"uniqueidentifier", 16},
        {"timestamp", 8},     {"text", 16},    {"ntext", 16},        {"image", 16},
        {"sql_variant", 8016}};
    if (const auto it = fixed.constFind(column.baseType); it != fixed.constEnd())
        return *it;
    if (column.baseType == QLatin1String("decimal") || column.baseType == QLatin1String("numeric"))
        return column.precision <= 9    ? 5
               : column.precision <= 19 ? 9
               : column.precision <= 28 ? 13
                                        : 17;
    if (column.baseType.startsWith(QLatin1Char('n')) || column.baseType == QLatin1String("sysname"))
        return column.baseType == QLatin1String("sysname") ? 256 : column.length * 2;
    return column.length;
}

// Precision and scale of the numeric types; other types have none.
std::pair<QVariant, QVariant> PrecisionScale(const ColumnRow& column) {
    static const QHash<QString, std::pair<int, int>> numbers = {
        {"bigint", {19, 0}}, {"int", {10, 0}},   {"smallint", {5, 0}}, {"tinyint", {3, 0}},
        {"float", {53, -1}}, {"real", {24, -1}}, {"money", {19, 4}},   {"smallmoney", {10, 4}}};
    if (const auto it = numbers.constFind(column.baseType); it != numbers.constEnd())
        return {it->first, it->second < 0 ? QVariant() : QVariant(it->second)};
    if (column.baseType == QLatin1String("decimal") || column.baseType == QLatin1String("numeric"))
        return {column.precision, column.scale};
    return {QVariant(), QVariant()};
}

bool IsCharacterType(const QString& baseType) {
    static const QStringList types = {"char", "varchar", "nchar",  "nvarchar",
                                      "text", "ntext",   "sysname"};
    return types.contains(baseType);
}

// The file group a table's data is on.
QString TableFileGroup(SqliteDb& db, qint64 objectId) {
    return db
        .scalar(QStringLiteral("SELECT coalesce(nullif(filegroup, ''), 'PRIMARY') FROM sb_objects "
                               "WHERE id = ?"),
                {objectId})
        .toString();
}

// The indexes as the object model reads them, in the order the server reports them (by name);
// an index placed on no file group of its own is where its table is.
QList<IndexDef> Indexes(SqliteDb& db, qint64 objectId) {
    // stable_sort keeps the catalog's order among names that differ only in case.
    QList<IndexDef> list = CatalogIndexesOf(db, {objectId}).value(objectId);
    std::stable_sort(list.begin(), list.end(), [](const IndexDef& a, const IndexDef& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    QString tableGroup;
    // The table's file group is read at most once, and only if some index has no group of its own.
    for (IndexDef& index : list) {
        if (!index.fileGroup.isEmpty())
            continue;
        if (tableGroup.isEmpty())
            tableGroup = TableFileGroup(db, objectId);
        index.fileGroup = tableGroup;
    }
    return list;
}

// "Title, Price(-)": the key columns, descending ones marked.
QString IndexKeys(const IndexDef& index) {
    QStringList keys;
    // A descending flag missing for a column reads as false, so the column is shown ascending.
    for (qsizetype c = 0; c < index.columns.size(); ++c)
        keys << index.columns.at(c) +
                    (index.descending.value(c) ? QStringLiteral("(-)") : QString());
    return keys.join(QStringLiteral(", "));
}

// For a clustered primary key on PRIMARY this gives "clustered, unique, primary key located on
// PRIMARY".
QString IndexDescription(const IndexDef& index) {
    QStringList parts;
    parts << (index.type & IndexType::Clustered ? QStringLiteral("clustered")
                                                : QStringLiteral("nonclustered"));
    if (index.type & IndexType::IgnoreDuplicateKeys)
        parts << QStringLiteral("ignore duplicate keys");
    if (index.type & (IndexType::Unique | IndexType::PrimaryKey | IndexType::UniqueKey))
        parts << QStringLiteral("unique");
    if (index.type & IndexType::PrimaryKey)
        parts << QStringLiteral("primary key");
    if (index.type & IndexType::UniqueKey)
        parts << QStringLiteral("unique key");
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" located on ") + index.fileGroup;
}

QString IndexResults(const QList<IndexDef>& indexes, const QString& objectName) {
    // With no indexes, the report is a PRINT message instead of a result set.
    if (indexes.isEmpty())
        return Print(QStringLiteral("The object '%1' does not have any indexes, or you do not "
                                    "have permissions.")
                         .arg(objectName));
    Rows rows;
    for (const IndexDef& index : indexes)
        rows.append({index.name, IndexDescription(index), IndexKeys(index)});
    return Select({"index_name", "index_description", "index_keys"}, rows);
}

QString ActionName(int action) {
    static const char* const names[] = {"No Action", "Cascade", "Set Null", "Set Default"};
    // qBound clamps out-of-range codes: 5 reads as "Set Default" and -1 as "No Action".
    return QLatin1String(names[qBound(0, action, 3)]);
}

// One catalog row per PK, UQ, C, DF or F constraint of the table, in name order, joined to its
// foreign-key actions and the referenced table. Key constraints take their clustering and key
// columns from the index of the same name. A foreign key gives two report rows.
QString ConstraintResults(SqliteDb& db, qint64 tableId, const QList<IndexDef>& indexes,
                          const QString& objectName) {
    Rows rows;
    const auto keyIndex = [&](const QString& name) -> const IndexDef* {
        for (const IndexDef& index : indexes)
            if (index.name.compare(name, Qt::CaseInsensitive) == 0)
                return &index;
        return nullptr;
    };
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT o.type, o.name, o.text, o.column_name, o.enabled, o.flags, "
                                "f.on_delete, f.on_update, r.owner, r.name FROM sb_objects o LEFT "
                                "JOIN sb_foreign_keys f ON f.object_id = o.id LEFT JOIN "
                                "sb_objects r ON r.id = f.referenced_id WHERE o.parent_id = ? AND "
                                "o.type IN ('PK', 'UQ', 'C', 'DF', 'F') ORDER BY o.name"),
                 {tableId})) {
        const QString type = row.at(0).toString();
        const QString name = row.at(1).toString();
        const QString enabled =
            row.at(4).toBool() ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
        // Bit 1 of flags selects Not_For_Replication.
        const QString replication = row.at(5).toInt() & 1 ? QStringLiteral("Not_For_Replication")
                                                          : QStringLiteral("Is_For_Replication");
        if (type == QLatin1String("PK") || type == QLatin1String("UQ")) {
            const IndexDef* index = keyIndex(name);
            const QString kind = type == QLatin1String("PK") ? QStringLiteral("PRIMARY KEY")
                                                             : QStringLiteral("UNIQUE");
            // Without a matching index, a key constraint reports non-clustered and an empty key
            // list.
            const bool clustered = index && (index->type & IndexType::Clustered);
            rows.append(
                {QStringLiteral("%1 (%2)").arg(kind, clustered ? QStringLiteral("clustered")
                                                               : QStringLiteral("non-clustered")),
                 name, QStringLiteral("(n/a)"), QStringLiteral("(n/a)"), QStringLiteral("(n/a)"),
                 QStringLiteral("(n/a)"), index ? IndexKeys(*index) : QString()});
        } else if (type == QLatin1String("C")) {
            rows.append({QStringLiteral("CHECK Table Level"), name, QStringLiteral("(n/a)"),
                         QStringLiteral("(n/a)"), enabled, replication, row.at(2).toString()});
        } else if (type == QLatin1String("DF")) {
            rows.append({QStringLiteral("DEFAULT on column ") + row.at(3).toString(), name,
                         QStringLiteral("(n/a)"), QStringLiteral("(n/a)"), QStringLiteral("(n/a)"),
                         QStringLiteral("(n/a)"), row.at(2).toString()});
        } else {
            QStringList columns;
            QStringList referenced;
            // The constraint's column pairs, in key order, give both the local and the referenced
            // column lists.
            for (const QVariantList& pair :
                 db.rows(QStringLiteral("SELECT k.column_name, k.referenced_column FROM "
                                        "sb_foreign_key_columns k JOIN sb_objects o ON o.id = "
                                        "k.object_id WHERE o.parent_id = ? AND o.name = ? ORDER BY "
                                        "k.position"),
                         {tableId, name})) {
                columns << pair.at(0).toString();
                referenced << pair.at(1).toString();
            }
            rows.append({QStringLiteral("FOREIGN KEY"), name, ActionName(row.at(6).toInt()),
                         ActionName(row.at(7).toInt()), enabled, replication,
                         columns.join(QStringLiteral(", "))});
            // The continuation row leaves every cell but the last blank. It names the referenced
            // table as database.owner.table, with the database name read from sb_database.
            rows.append({QString(), QString(), QString(), QString(), QString(), QString(),
                         QStringLiteral("REFERENCES %1.%2.%3 (%4)")
                             .arg(db.scalar(QStringLiteral("SELECT value FROM sb_database WHERE "
                                                           "key = 'name'"))
                                      .toString(),
                                  row.at(8).toString(), row.at(9).toString(),
                                  referenced.join(QStringLiteral(", ")))});
        }
    }
    if (rows.isEmpty())
        return Print(QStringLiteral("No constraints are defined on object '%1', or you do not "
                                    "have permissions.")
                         .arg(objectName));
    return Select({"constraint_type", "constraint_name", "delete_action", "update_action",
                   "status_enabled", "status_for_replication", "constraint_keys"},
                  rows);
}

// Raises error 15009 for an object that does not exist.
[[noreturn]] void RaiseNoObject(const QString& name, const QString& database) {
    RaiseServerError(15009, QStringLiteral("The object '%1' does not exist in database '%2' or "
                                           "is invalid for this operation.")
                                .arg(name, database));
}

code::ObjectRow RequireObject(SqliteDb& db, const QString& text, const QString& database,
                              const QString& user, const QStringList& types) {
    // A three-part name is accepted only if its first part is empty or equals the current
    // database, case-insensitive. So "other.dbo.x" raises 15009, as do empty names and names of
    // four or more parts.
    const QStringList parts = SplitObjectName(text);
    if (parts.isEmpty() || parts.size() > 3 ||
        (parts.size() == 3 && !parts.first().isEmpty() &&
         parts.first().compare(database, Qt::CaseInsensitive) != 0))
        RaiseNoObject(text, database);
    // The owner is the part just before the name, if there is one. A connection without a user
    // name searches as dbo.
    const auto object =
        code::FindObject(db, parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(),
                         parts.last(), types, user.isEmpty() ? QStringLiteral("dbo") : user);
    if (!object)
        RaiseNoObject(text, database);
    return *object;
}

QString Created(SqliteDb& db, qint64 id) {
    return db.scalar(QStringLiteral("SELECT created FROM sb_objects WHERE id = ?"), {id})
        .toString();
}

// The same type codes as ObjectTypeNames and the IN list of HelpDatabase.
const QStringList kAllTypes = {"U", "S", "V", "P", "X", "D", "R", "TR", "C", "PK", "UQ", "DF", "F"};

// Always starts with a header row. A procedure adds its parameters only when it has any, and types
// other than U, S and V stop after the header. A view stops after its columns. Tables go on to
// identity, rowguidcol, file group, indexes and constraints, in the server's order.
QString HelpObject(SqliteDb& db, const code::ObjectRow& object, const QString& name) {
    QString batch = Select({"Name", "Owner", "Type", "Created_datetime"},
                           {{object.name, object.owner, ObjectTypeNames().value(object.type),
                             Created(db, object.id)}});
    if (object.type == QLatin1String("P")) {
        Rows parameters;
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT name, datatype, length, precision, scale, position "
                                    "FROM sb_parameters WHERE object_id = ? ORDER BY position"),
                     {object.id}))
            parameters.append(row);
        if (!parameters.isEmpty())
            batch += Select({"Parameter_name", "Type", "Length", "Prec", "Scale", "Param_order"},
                            parameters);
        return batch;
    }
    if (object.type != QLatin1String("U") && object.type != QLatin1String("S") &&
        object.type != QLatin1String("V"))
        return batch;
    const QList<ColumnRow> columns = Columns(db, object.id);
    Rows columnRows;
    const ColumnRow* identity = nullptr;
    for (const ColumnRow& column : columns) {
        const auto [precision, scale] = PrecisionScale(column);
        const bool character = IsCharacterType(column.baseType);
        // Computed is always "no". The trailing-blank and fixed-length cells and the collation
        // apply only to character types; other types show "(n/a)" and a null collation.
        columnRows.append(
            {column.name, column.datatype, QStringLiteral("no"), StorageLength(column),
             precision.isNull() ? QStringLiteral("") : precision.toString(),
             scale.isNull() ? QStringLiteral("") : scale.toString(),
             column.allowNulls ? QStringLiteral("yes") : QStringLiteral("no"),
             character ? QStringLiteral("no") : QStringLiteral("(n/a)"),
             character ? QStringLiteral("no") : QStringLiteral("(n/a)"),
             character ? QVariant(QStringLiteral("SQL_Latin1_General_CP1_CI_AS")) : QVariant()});
        // Only the first identity column is reported. The pointer stays valid because columns
        // outlives its use below.
        if (column.identity && !identity)
            identity = &column;
    }
    batch += Select({"Column_name", "Type", "Computed", "Length", "Prec", "Scale", "Nullable",
                     "TrimTrailingBlanks", "FixedLenNullInSource", "Collation"},
                    columnRows);
    if (object.type == QLatin1String("V"))
        return batch;
    batch += Select({"Identity", "Seed", "Increment", "Not For Replication"},
                    {identity ? QVariantList{identity->name, identity->seed, identity->increment, 0}
                              : QVariantList{QStringLiteral("No identity column defined."),
                                             QVariant(), QVariant(), QVariant()}});
    batch += Select({"RowGuidCol"}, {{QStringLiteral("No rowguidcol column defined.")}});
    batch += Select({"Data_located_on_filegroup"}, {{TableFileGroup(db, object.id)}});
    const QList<IndexDef> indexes = Indexes(db, object.id);
    batch += IndexResults(indexes, name);
    batch += ConstraintResults(db, object.id, indexes, name);
    return batch;
}

QString HelpDatabase(SqliteDb& db) {
    // Objects come in type, then name, then owner order; the type code in the third cell is then
    // replaced by its descriptive name.
    Rows objects = db.rows(QStringLiteral("SELECT name, owner, type FROM sb_objects WHERE type "
                                          "IN ('U', 'S', 'V', 'P', 'X', 'D', 'R', 'TR', 'C', "
                                          "'PK', 'UQ', 'DF', 'F') ORDER BY type, name, owner"));
    for (QVariantList& row : objects)
        row[2] = ObjectTypeNames().value(row.at(2).toString());
    QString batch = Select({"Name", "Owner", "Object_type"}, objects);
    Rows types;
    for (const QVariantList& row : db.rows(QStringLiteral(
             "SELECT t.name, t.base_type, t.length, t.precision, t.scale, t.nullable, d.name, "
             "r.name FROM sb_types t LEFT JOIN sb_objects d ON d.id = t.default_id LEFT JOIN "
             "sb_objects r ON r.id = t.rule_id ORDER BY t.name"))) {
        // A user datatype with no default or rule bound shows "none" in that column.
        types.append({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4),
                      row.at(5).toBool() ? QStringLiteral("yes") : QStringLiteral("no"),
                      row.at(6).isNull() ? QStringLiteral("none") : row.at(6).toString(),
                      row.at(7).isNull() ? QStringLiteral("none") : row.at(7).toString()});
    }
    // The datatype result appears only when the database has user datatypes.
    if (!types.isEmpty())
        batch += Select({"User_type", "Storage_type", "Length", "Prec", "Scale", "Nullable",
                         "Default_name", "Rule_name"},
                        types);
    return batch;
}

// A LIKE pattern of the catalog procedures (% and _) as a regular expression.
QRegularExpression Pattern(const QString& pattern) {
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption);
}

// An empty pattern matches every value; a non-empty one is compiled again on each call.
bool Matches(const QString& pattern, const QString& value) {
    return pattern.isEmpty() || Pattern(pattern).match(value).hasMatch();
}

// ODBC type codes and radix of the base types, for sp_columns.
std::pair<int, QVariant> OdbcType(const QString& baseType) {
    static const QHash<QString, int> codes = {{"bigint", -5},
                                              {"int", 4},
                                              {"smallint", 5},
                                              {"tinyint", -6},
                                              {"bit", -7},
                                              {"float", 6},
                                              {"real", 7},
                                              {"money", 3},
                                              {"smallmoney", 3},
                                              {"decimal", 3},
                                              {"numeric", 2},
                                              {"char", 1},
                                              {"varchar", 12},
                                              {"nchar", -8},
                                              {"nvarchar", -9},
                                              {"sysname", -9},
                                              {"text", -1},
                                              {"ntext", -10},
                                              {"datetime", 11},
                                              {"smalldatetime", 11},
                                              {"binary", -2},
                                              {"varbinary", -3},
                                              {"image", -4},
                                              {"timestamp", -2},
                                              {"uniqueidentifier", -11},
                                              {"sql_variant", -150}};
    const int code = codes.value(baseType, 0);
    const bool numeric = PrecisionScale([&] {
                             ColumnRow probe;
                             probe.baseType = baseType;
                             return probe;
                         }())
                             .first.isValid() ||
                         baseType == QLatin1String("decimal") ||
                         baseType == QLatin1String("numeric");
    return {code, numeric ? QVariant(10) : QVariant()};
}

} // namespace

// A name not listed gives an empty list, which ReportProcedureBatch takes to mean "not a report
// procedure".
QStringList ReportProcedureParameters(const QString& name) {
    static const QHash<QString, QStringList> parameters = {
        {"sp_help", {"@objname"}},
        {"sp_helptext", {"@objname", "@columnname"}},
        {"sp_helpindex", {"@objname"}},
        {"sp_who", {"@loginame"}},
        {"sp_tables", {"@table_name", "@table_owner", "@table_qualifier", "@table_type"}},
        {"sp_columns",
         {"@table_name", "@table_owner", "@table_qualifier", "@column_name", "@odbcver"}},
    };
    return parameters.value(name);
}

std::optional<QString> ReportProcedureBatch(SandboxProvider& provider, const QString& database,
                                            const QString& user, const QString& name,
                                            const QStringList& values) {
    // The database file is opened before any procedure is told apart. So an unknown database
    // raises 911 even for sp_who.
    if (ReportProcedureParameters(name).isEmpty())
        return std::nullopt;
    SqliteDb& db = provider.databaseDb(database);
    const QString first = values.value(0).trimmed();
    if (name == QLatin1String("sp_help")) {
        // sp_help without a name reports the whole database.
        if (first.isEmpty())
            return HelpDatabase(db);
        return HelpObject(db, RequireObject(db, first, database, user, kAllTypes), first);
    }
    if (name == QLatin1String("sp_helptext")) {
        // A second argument (@columnname) is refused as not supported.
        if (!values.value(1).trimmed().isEmpty())
            RaiseNotSupported(QStringLiteral("sp_helptext of a computed column"));
        const code::ObjectRow object = RequireObject(db, first, database, user, kAllTypes);
        // Only text-bearing types are read, so a table, or an object with empty text, raises
        // 15197.
        const QVariant text =
            db.scalar(QStringLiteral("SELECT text FROM sb_objects WHERE id = ? AND type IN "
                                     "('V', 'P', 'TR', 'D', 'R', 'C', 'DF')"),
                      {object.id});
        if (text.isNull() || text.toString().isEmpty())
            RaiseServerError(15197, QStringLiteral("There is no text for object '%1'.").arg(first));
        // The text in lines, each with its line break, as the server hands it out.
        Rows lines;
        const QString body = text.toString();
        qsizetype start = 0;
        // "a\nb" gives the lines "a\n" and "b"; a text ending in a line break gets no empty last
        // line.
        while (start < body.size()) {
            qsizetype end = body.indexOf(QLatin1Char('\n'), start);
            end = end < 0 ? body.size() : end + 1;
            lines.append({body.mid(start, end - start)});
            start = end;
        }
        return Select({"Text"}, lines);
    }
    if (name == QLatin1String("sp_helpindex")) {
        const code::ObjectRow object =
            RequireObject(db, first, database, user, {QStringLiteral("U"), QStringLiteral("S")});
        return IndexResults(Indexes(db, object.id), first);
    }
    if (name == QLatin1String("sp_who")) {
        Rows rows;
        for (const SessionEntry& session : OpenSessions()) {
            // The folders are compared after cleanPath on the provider's side, so a trailing
            // separator there does not hide this server's sessions.
            if (session.folder != QDir::cleanPath(provider.folder()))
                continue; // a session on another sandbox is not on this server
            // "active" keeps every session. Otherwise a session is kept only when the argument
            // equals its spid as text or its login, case-insensitive.
            if (!first.isEmpty() && first.compare(QLatin1String("active"), Qt::CaseInsensitive) &&
                first != QString::number(session.spid) &&
                first.compare(session.login, Qt::CaseInsensitive) != 0)
                continue;
            rows.append({session.spid, 0, QStringLiteral("sleeping"), session.login,
                         QStringLiteral(""), QStringLiteral("0"), session.database,
                         QStringLiteral("AWAITING COMMAND"), 0});
        }
        return Select({"spid", "ecid", "status", "loginame", "hostname", "blk", "dbname", "cmd",
                       "request_id"},
                      rows);
    }
    // From here on only sp_tables and sp_columns remain, and both share the owner pattern and the
    // qualifier check.
    const QString ownerPattern = values.value(1).trimmed();
    const QString qualifier = values.value(2).trimmed();
    if (!qualifier.isEmpty() && qualifier.compare(database, Qt::CaseInsensitive) != 0)
        RaiseServerError(15250, QStringLiteral("The database name component of the object "
                                               "qualifier must be the name of the current "
                                               "database."));
    // Only user tables, system tables and views are listed, in owner then name order.
    const Rows objects = db.rows(QStringLiteral("SELECT id, owner, name, type FROM sb_objects "
                                                "WHERE type IN ('U', 'S', 'V') ORDER BY owner, "
                                                "name"));
    if (name == QLatin1String("sp_tables")) {
        const QString types = values.value(3);
        Rows rows;
        for (const QVariantList& object : objects) {
            const QString type = object.at(3).toString() == QLatin1String("U")   ? "TABLE"
                                 : object.at(3).toString() == QLatin1String("V") ? "VIEW"
                                                                                 : "SYSTEM TABLE";
            // The type filter is a list such as "'TABLE','VIEW'". An object passes when its quoted
            // type appears in that list, case-insensitive.
            if (!Matches(first, object.at(2).toString()) ||
                !Matches(ownerPattern, object.at(1).toString()) ||
                (!types.trimmed().isEmpty() &&
                 !types.contains(QLatin1Char('\'') + type + QLatin1Char('\''),
                                 Qt::CaseInsensitive)))
                continue;
            rows.append({database, object.at(1), object.at(2), type, QVariant()});
        }
        return Select({"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
                      rows);
    }
    // sp_columns
    if (first.isEmpty())
        RaiseServerError(201, QStringLiteral("Procedure or function 'sp_columns' expects "
                                             "parameter '@table_name', which was not "
                                             "supplied."));
    // The column pattern is the fourth argument; @odbcver is not read.
    const QString columnPattern = values.value(3).trimmed();
    Rows rows;
    for (const QVariantList& object : objects) {
        if (!Matches(first, object.at(2).toString()) ||
            !Matches(ownerPattern, object.at(1).toString()))
            continue;
        // The position counts every column, filtered or not, so ORDINAL_POSITION stays the
        // column's place in the table.
        int position = 0;
        for (const ColumnRow& column : Columns(db, object.at(0).toLongLong())) {
            ++position;
            if (!Matches(columnPattern, column.name))
                continue;
            const auto [code, radix] = OdbcType(column.baseType);
            const auto [precision, scale] = PrecisionScale(column);
            const bool character = IsCharacterType(column.baseType);
            const int length = StorageLength(column);
            // Numeric types report their precision and character types their character count. For
            // nvarchar(20) that is a storage length of 40 halved to 20. Other types report their
            // byte length.
            const QVariant columnPrecision =
                precision.isValid() ? precision
                : character
                    ? QVariant(column.baseType.startsWith(QLatin1Char('n')) ? length / 2 : length)
                    : QVariant(length);
            // TYPE_NAME gets " identity" appended for an identity column. DATA_TYPE and
            // SQL_DATA_TYPE carry the same code, and CHAR_OCTET_LENGTH is filled only for
            // character types.
            rows.append(
                {database, object.at(1), object.at(2), column.name, code,
                 column.datatype + (column.identity ? QStringLiteral(" identity") : QString()),
                 columnPrecision, length, scale, radix, column.allowNulls ? 1 : 0, QVariant(),
                 column.declaredDefaultText.isEmpty() ? QVariant() : column.declaredDefaultText,
                 code, QVariant(), character ? QVariant(length) : QVariant(), position,
                 column.allowNulls ? QStringLiteral("YES") : QStringLiteral("NO"), QVariant()});
        }
    }
    return Select({"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE",
                   "TYPE_NAME", "PRECISION", "LENGTH", "SCALE", "RADIX", "NULLABLE", "REMARKS",
                   "COLUMN_DEF", "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH",
                   "ORDINAL_POSITION", "IS_NULLABLE", "SS_DATA_TYPE"},
                  rows);
}

} // namespace vorn::sandbox

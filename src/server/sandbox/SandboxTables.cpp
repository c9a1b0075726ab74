/*
 * Implements the table side of the sandbox provider over one database's SqliteDb. The catalog
 * tables (sb_objects, sb_columns, sb_indexes, sb_index_columns, sb_types, sb_filegroups) hold the
 * definitions, and each table also has a SQLite data table named by DataTableName. Reads list
 * catalog rows. Changes open a Transaction, run their checks, write the catalog rows, and only
 * then bring the data table in line through RebuildDataTable or CreateDataIndex/DropDataIndex,
 * with commit as the last step. Failures surface as numbered server errors through
 * RaiseServerError and its helpers, or as EOleException for requests the sandbox does not handle.
 */
#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/sandbox/SandboxCatalogReads.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxForeignKeys.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxTableCatalog.h"
#include "server/sandbox/SandboxTableData.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vorn::sandbox {

namespace {

// Local time with milliseconds for sb_objects.created. The fields are fixed width and ordered from
// year down to millisecond, so the stored strings compare in time order.
QString Now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Joins owner and name with a dot and no quoting, for error messages only: "dbo" and "Orders" give
// "dbo.Orders".
QString TwoPart(const QString& owner, const QString& name) {
    return owner + QLatin1Char('.') + name;
}

// Error 1038 for a name that is empty after trimming. It is used for column names in
// NormalizeColumn, table names in createTable and index names in createIndex. [[noreturn]] lets
// callers go on without an else branch.
[[noreturn]] void RaiseMissingName() {
    RaiseServerError(1038, QStringLiteral("An object or column name is missing or empty. For "
                                          "SELECT INTO statements, verify each column has a name. "
                                          "For other statements, look for empty alias names."));
}

// Every object type shares one namespace per owner in sb_objects, so a trigger, a default, a key
// constraint and a table cannot share a name. A null scalar means no row matched.
bool ObjectNameTaken(SqliteDb& db, const QString& owner, const QString& name) {
    return !db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ?"),
                      {owner, name})
                .isNull();
}

// Adds a child object and returns its new id. A null `text` is stored as SQL NULL, while an empty
// but non-null string is stored as ''. An empty columnName is stored as NULL, and only declared
// defaults pass one. The creation time comes from Now().
qint64 InsertObject(SqliteDb& db, const QString& name, const QString& owner, const QString& type,
                    const QVariant& parentId, const QString& text, bool enabled, int flags,
                    const QString& columnName = {}) {
    db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, parent_id, created, text, "
                          "enabled, flags, column_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {name, owner, type, parentId, Now(), text.isNull() ? QVariant() : QVariant(text),
            enabled, flags, columnName.isEmpty() ? QVariant() : QVariant(columnName)});
    return db.lastInsertId();
}

// The file group a table or index goes to: the named one, which must exist and be writable, or
// the database's default file group.
QString ResolveFileGroup(SqliteDb& db, const QString& requested) {
    // Surrounding blanks are ignored, so "  " counts as no request and gets the default file
    // group.
    const QString name = requested.trimmed();
    if (name.isEmpty()) {
        // is_default DESC puts the default group first. Among ties, `name <> 'PRIMARY'` is 0 for
        // PRIMARY, which sorts it ahead of the others. With no file groups at all the query yields
        // null and the answer is "PRIMARY".
        const QVariant fallback =
            db.scalar(QStringLiteral("SELECT name FROM sb_filegroups ORDER BY is_default DESC, "
                                     "name <> 'PRIMARY' LIMIT 1"));
        return fallback.isNull() ? QStringLiteral("PRIMARY") : fallback.toString();
    }
    const auto rows =
        db.rows(QStringLiteral("SELECT name, read_only FROM sb_filegroups WHERE name = ?"), {name});
    // An unknown name passes only while the catalog has no file groups and the name is PRIMARY in
    // any case ("primary" returns "PRIMARY"). Every other unknown name raises 1921.
    if (rows.isEmpty()) {
        const bool none =
            db.scalar(QStringLiteral("SELECT count(*) FROM sb_filegroups")).toInt() == 0;
        if (none && name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("PRIMARY");
        RaiseServerError(1921, QStringLiteral("Invalid filegroup '%1' specified.").arg(name));
    }
    // A group that exists but is marked read_only raises 1924 instead of being returned.
    if (rows.first().at(1).toBool())
        RaiseServerError(1924, QStringLiteral("Filegroup '%1' is read-only.").arg(name));
    // Returns the catalog's spelling of the name, not the caller's.
    return rows.first().at(0).toString();
}

// Storage sizes of the fixed-length base types, as the server reports a column's length.
int FixedLength(const QString& baseType, int precision) {
    // Lengths are in bytes. A type not in this table, such as varchar or char, gives 0, so
    // NormalizeColumn keeps the declared length.
    static const QHash<QString, int> sizes = {{"bigint", 8},
                                              {"int", 4},
                                              {"smallint", 2},
                                              {"tinyint", 1},
                                              {"bit", 1},
                                              {"datetime", 8},
                                              {"smalldatetime", 4},
                                              {"money", 8},
                                              {"smallmoney", 4},
                                              {"real", 4},
                                              {"float", 8},
                                              {"uniqueidentifier", 16},
                                              {"text", 16},
                                              {"ntext", 16},
                                              {"image", 16},
                                              {"timestamp", 8},
                                              {"sql_variant", 8016},
                                              {"sysname", 256}};
    // The decimal/numeric size follows precision: 1–9 gives 5, 10–19 gives 9, 20–28 gives 13 and
    // above that 17. For example decimal(18,2) gives 9 and decimal(30,0) gives 17.
    if (baseType == QLatin1String("decimal") || baseType == QLatin1String("numeric"))
        return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
    return sizes.value(baseType, 0);
}

} // namespace

// Validates a column definition and fills in what the catalog stores: the trimmed name, and the
// length, precision and scale that follow from its type. The position is used only in messages,
// and qMax(position, 1) reports an unset position as #1. Returns the changed copy and raises on
// any invalid part.
ColumnDef NormalizeColumn(SqliteDb& db, ColumnDef column, const QString& tableName) {
    column.name = column.name.trimmed();
    if (column.name.isEmpty())
        RaiseMissingName();
    // BaseTypeOf answers empty for a name that is neither a base type nor a user datatype, which
    // raises 2715.
    const QString base = BaseTypeOf(db, column.datatype);
    if (base.isEmpty())
        RaiseServerError(2715, QStringLiteral("Column, parameter, or variable #%1: Cannot find "
                                              "data type %2.")
                                   .arg(qMax(column.position, 1))
                                   .arg(column.datatype));
    // The base type differs from the declared name only for a user datatype, for example "Phone"
    // over varchar. When its sb_types row exists, that row's length, precision and scale replace
    // whatever the definition carried.
    if (base != column.datatype.trimmed().toLower()) {
        // A user datatype brings its own length, precision and scale.
        const auto type = db.rows(QStringLiteral("SELECT length, precision, scale FROM sb_types "
                                                 "WHERE name = ?"),
                                  {column.datatype.trimmed()});
        if (!type.isEmpty()) {
            column.length = type.first().at(0).toInt();
            column.precision = type.first().at(1).toInt();
            column.scale = type.first().at(2).toInt();
        }
    } else if (base == QLatin1String("decimal") || base == QLatin1String("numeric")) {
        // A decimal or numeric with no precision gets 18, so decimal alone becomes decimal(18,0).
        if (column.precision <= 0)
            column.precision = 18;
        // Precision must be at most 38 and scale must lie between 0 and the precision.
        // decimal(10,12) and decimal(40,0) both raise 2750.
        if (column.precision > 38 || column.scale < 0 || column.scale > column.precision)
            RaiseServerError(2750, QStringLiteral("Column or parameter #%1: Specified column "
                                                  "precision %2 is greater than the maximum "
                                                  "precision of 38.")
                                       .arg(qMax(column.position, 1))
                                       .arg(column.precision));
    }
    // A fixed-length base type always gets its storage size, whatever length was declared. A
    // variable-length one with no length keeps 1, so varchar with no length is stored as length 1.
    if (const int fixed = FixedLength(base, column.precision); fixed > 0)
        column.length = fixed;
    else if (column.length <= 0)
        column.length = 1;
    // The check uses the base type, so a user datatype over int can be an identity. The scale must
    // be 0.
    if (column.identity) {
        static const QStringList identityTypes = {"bigint",  "int",     "smallint",
                                                  "tinyint", "decimal", "numeric"};
        if (!identityTypes.contains(base) || column.scale != 0)
            RaiseServerError(2749, QStringLiteral("Identity column '%1' must be of data type int, "
                                                  "bigint, smallint, tinyint, or decimal or "
                                                  "numeric with a scale of 0, and constrained to "
                                                  "be nonnullable.")
                                       .arg(column.name));
        // An identity column is made NOT NULL even if it was declared nullable. This is also why
        // an identity column passes the nullable-key check in createTable.
        column.allowNulls = false;
        // Only a zero increment is refused; negative increments and any seed pass through.
        if (column.increment == 0)
            RaiseServerError(2748, QStringLiteral("Cannot specify a zero increment for identity "
                                                  "column '%1' in table '%2'.")
                                       .arg(column.name, tableName));
    }
    return column;
}

namespace {

// Stores the declared type name as written, trimmed, so a user datatype column keeps its user type
// name rather than the base type.
void InsertColumn(SqliteDb& db, qint64 tableId, const ColumnDef& column, int position) {
    db.run(QStringLiteral("INSERT INTO sb_columns (object_id, name, position, datatype, length, "
                          "precision, scale, nullable, is_identity, seed, increment) VALUES (?, ?, "
                          "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {tableId, column.name, position, column.datatype.trimmed(), column.length,
            column.precision, column.scale, column.allowNulls, column.identity, column.seed,
            column.increment});
    // A column of a user datatype takes the default and rule bound to the type.
    db.run(QStringLiteral("UPDATE sb_columns SET default_id = (SELECT default_id FROM sb_types "
                          "WHERE name = ?), rule_id = (SELECT rule_id FROM sb_types WHERE name = "
                          "?) WHERE object_id = ? AND name = ? AND EXISTS (SELECT 1 FROM sb_types "
                          "WHERE name = ?)"),
           {column.datatype.trimmed(), column.datatype.trimmed(), tableId, column.name,
            column.datatype.trimmed()});
}

// A declared default on a column: an object of its own (unique per owner, like every name).
void InsertDeclaredDefault(SqliteDb& db, const CatalogTable& table, const QString& column,
                           QString name, const QString& text) {
    // With no name given, the default is called DF_<table>_<column>, for example
    // DF_Orders_Country. That name too must be free for the owner.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("DF_%1_%2").arg(table.name, column);
    if (ObjectNameTaken(db, table.owner, name))
        RaiseAlreadyExists(name);
    // The expression is stored wrapped in parentheses. parent_id ties it to the table and
    // column_name ties it to its column, which is how dropTableObject and setTableProperty find it
    // later.
    InsertObject(db, name, table.owner, QStringLiteral("DF"), table.id, StoredExpression(text),
                 true, 0, column);
}

// CatalogIndexesOf returns a map keyed by table id. value() gives an empty list when the table has
// no indexes, or none named `onlyName`.
QList<IndexDef> ReadIndexes(SqliteDb& db, qint64 tableId, const QString& onlyName = {}) {
    return CatalogIndexesOf(db, {tableId}, onlyName).value(tableId);
}

// Writes an index to the catalog (with the key constraint object of a primary or unique key) and
// builds its SQLite index.
void InsertIndex(SqliteDb& db, const CatalogTable& table, IndexDef index) {
    // A primary or unique key is always a unique index. It also gets a PK or UQ constraint object
    // of the same name in sb_objects, so the name is reserved for the owner like any object, and
    // DeleteIndex can remove it with the index.
    if (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey)) {
        index.type |= IndexType::Unique;
        if (ObjectNameTaken(db, table.owner, index.name))
            RaiseAlreadyExists(index.name);
        InsertObject(db, index.name, table.owner,
                     (index.type & IndexType::PrimaryKey) ? QStringLiteral("PK")
                                                          : QStringLiteral("UQ"),
                     table.id, {}, true, 0);
    }
    // DropExisting is masked off before storing, because it is an option of the request rather
    // than a property of the index.
    db.run(QStringLiteral("INSERT INTO sb_indexes (object_id, name, type, filegroup, fill_factor, "
                          "no_recompute) VALUES (?, ?, ?, ?, ?, ?)"),
           {table.id, index.name, index.type & ~IndexType::DropExisting, index.fileGroup,
            index.fillFactor, index.noRecompute});
    // Key columns are numbered from 1. descending.value(i) gives false where the descending list
    // is shorter than the column list.
    for (int i = 0; i < index.columns.size(); ++i)
        db.run(QStringLiteral("INSERT INTO sb_index_columns (object_id, index_name, position, "
                              "column_name, descending) VALUES (?, ?, ?, ?, ?)"),
               {table.id, index.name, i + 1, index.columns.at(i), index.descending.value(i)});
    // The SQLite index is built last, after both catalog writes.
    CreateDataIndex(db, table, index);
}

} // namespace

// Removes the catalog row of the index, then the PK/UQ constraint object for a key index, then the
// SQLite index. Used both by DROP INDEX and when createIndex replaces an index under DropExisting.
void DeleteIndex(SqliteDb& db, const CatalogTable& table, const IndexDef& index) {
    db.run(QStringLiteral("DELETE FROM sb_indexes WHERE object_id = ? AND name = ?"),
           {table.id, index.name});
    if (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey))
        db.run(QStringLiteral("DELETE FROM sb_objects WHERE parent_id = ? AND name = ? AND type "
                              "IN ('PK', 'UQ')"),
               {table.id, index.name});
    DropDataIndex(db, table, index.name);
}

namespace {

// The column names of a table as the catalog spells them, by lower-cased name, with nullability.
QHash<QString, std::pair<QString, bool>> TableColumns(SqliteDb& db, qint64 tableId) {
    // Keys are lower-cased names, so lookups ignore case. Each value holds the catalog's spelling
    // and the nullable flag: OrderID is stored under "orderid" as {"OrderID", false}.
    QHash<QString, std::pair<QString, bool>> columns;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT name, nullable FROM sb_columns WHERE object_id = ?"),
                 {tableId}))
        columns.insert(row.at(0).toString().toLower(), {row.at(0).toString(), row.at(1).toBool()});
    return columns;
}

} // namespace

// Matches the column either in brackets or as a bare word that has no word character, @, # or $ on
// either side, ignoring case. For "Price", the texts "[Price] >= 0" and "price > 0" match, while
// "UnitPrice" and "@Price" do not. QRegularExpression::escape makes characters in the name match
// literally.
bool MentionsColumn(const QString& text, const QString& column) {
    const QRegularExpression word(QStringLiteral("(\\[%1\\]|(?<![\\w@#$])%1(?![\\w@#$]))")
                                      .arg(QRegularExpression::escape(column)),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
}

namespace {

// "CREATE TRIGGER [owner.]name ON ... FOR|AFTER|INSTEAD OF INSERT, UPDATE, DELETE AS ...".
struct ParsedTrigger {
    QString owner;
    QString name;
    // Bitmask of TriggerType::Insert, Update and Delete. It stays 0 when no event list follows the
    // name, which ParseTrigger turns into an error.
    int type = 0;
    // True for INSTEAD OF and false for FOR or AFTER. createTrigger only checks for clashes when
    // this is true.
    bool insteadOf = false;
};

// Reads the name and events from the head of a CREATE TRIGGER text. This runs both for a new
// trigger and for each stored trigger text that createTrigger compares against.
ParsedTrigger ParseTrigger(const QString& text) {
    // One name part: a bracketed name with ]] inside, a double-quoted name with "" inside, or a
    // bare run with no whitespace, dot, bracket or quote.
    static const QString part =
        QStringLiteral(R"((\[(?:[^\]]|\]\])*\]|"(?:[^"]|"")*"|[^\s.\["]+))");
    // Anchored at the start of the text. Capture 1 is the first part and capture 2 is the optional
    // part after a dot, which allows spaces around the dot.
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*CREATE\s+TRIGGER\s+%1(?:\s*\.\s*%1)?)").arg(part),
        QRegularExpression::CaseInsensitiveOption);
    // Finds the first FOR, AFTER or INSTEAD OF followed by a comma-separated list of INSERT,
    // UPDATE and DELETE. Capture 1 is that list.
    static const QRegularExpression events(
        QStringLiteral(
            R"(\b(?:FOR|AFTER|INSTEAD\s+OF)\s+((?:INSERT|UPDATE|DELETE)(?:\s*,\s*(?:INSERT|UPDATE|DELETE))*))"),
        QRegularExpression::CaseInsensitiveOption);
    ParsedTrigger trigger;
    const auto match = head.match(text);
    // When the text does not begin with CREATE TRIGGER, error 102 quotes its first word after
    // collapsing whitespace.
    if (!match.hasMatch()) {
        const QString near = text.simplified().section(QLatin1Char(' '), 0, 0);
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
    }
    // With one part, that part is the name and the owner stays empty. With two parts,
    // "sales.trOrders" gives owner "sales" and name "trOrders". Both are unquoted.
    if (match.captured(2).isEmpty())
        trigger.name = UnquoteName(match.captured(1));
    else {
        trigger.owner = UnquoteName(match.captured(1));
        trigger.name = UnquoteName(match.captured(2));
    }
    // The event search starts where the name ended, so a name that contains FOR or AFTER is not
    // taken as the event clause.
    const auto on = events.match(text, match.capturedEnd());
    if (on.hasMatch()) {
        trigger.insteadOf =
            on.captured(0).startsWith(QLatin1String("INSTEAD"), Qt::CaseInsensitive);
        // The list is upper-cased and searched for each keyword, so "insert, delete" gives Insert
        // | Delete.
        const QString list = on.captured(1).toUpper();
        if (list.contains(QLatin1String("INSERT")))
            trigger.type |= TriggerType::Insert;
        if (list.contains(QLatin1String("UPDATE")))
            trigger.type |= TriggerType::Update;
        if (list.contains(QLatin1String("DELETE")))
            trigger.type |= TriggerType::Delete;
    }
    // With no event list found, the type is still 0, and this raises 102 near 'AS'.
    if (trigger.type == 0)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'AS'."));
    return trigger;
}

// %1 appears twice, so the object name fills both places. A table of 42 rows on 1 page reads
// "There are 42 rows in 1 pages for object 'Orders'."
QString DbccReport(const QString& object, qint64 rows, qint64 pages) {
    return QStringLiteral("DBCC results for '%1'.\nThere are %2 rows in %3 pages for object "
                          "'%1'.\nDBCC execution completed. If DBCC printed error messages, "
                          "contact your system administrator.")
        .arg(object)
        .arg(rows)
        .arg(pages);
}

} // namespace

// Lists user tables (U) and system tables (S), sorted by name then owner. Each filter value is
// bound twice because it appears twice: an empty owner or name satisfies `? = ''` and so matches
// every row. A missing filegroup or text_filegroup reads as ''.
QList<TableDef> SandboxProvider::tables(const QString& database, const NameFilter& filter) {
    requireConnected();
    QList<TableDef> list;
    databaseDb(database).query(
        QStringLiteral("SELECT id, name, owner, is_system, coalesce(filegroup, ''), "
                       "coalesce(text_filegroup, ''), created FROM sb_objects WHERE type IN "
                       "('U', 'S') AND (? = '' OR owner = ?) AND (? = '' OR name = ?) "
                       "ORDER BY name, owner"),
        {filter.owner, filter.owner, filter.name, filter.name}, [&](const QVariantList& row) {
            // The callback builds one TableDef per row and returns true after appending it.
            TableDef table;
            table.id = row.at(0).toLongLong();
            table.name = row.at(1).toString();
            table.owner = row.at(2).toString();
            table.isSystem = row.at(3).toBool();
            table.fileGroup = row.at(4).toString();
            table.textFileGroup = row.at(5).toString();
            table.createDate = row.at(6).toString();
            list.append(table);
            return true;
        });
    return list;
}

// RequireCatalogTable raises 208 for an unknown table. A table with no columns in the catalog
// gives an empty list through value().
QList<ColumnDef> SandboxProvider::columns(const ObjectRef& ref) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    return CatalogColumnsOf(db, {table.id}).value(table.id);
}

// Same lookup as columns(). ReadIndexes returns an empty list for a table without indexes.
QList<IndexDef> SandboxProvider::indexes(const ObjectRef& ref) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    return ReadIndexes(db, RequireCatalogTable(db, ref.owner, ref.name).id);
}

// Checks come back in whatever form CatalogChecksOf builds them, keyed by the table's id. An
// unknown table raises 208.
QList<CheckDef> SandboxProvider::checks(const ObjectRef& ref) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    return CatalogChecksOf(db, {table.id}).value(table.id);
}

// Triggers are read the same way, by table id. An unknown table raises 208.
QList<TriggerDef> SandboxProvider::triggers(const ObjectRef& ref) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    return CatalogTriggersOf(db, {table.id}).value(table.id);
}

// Creates the catalog rows of a table, its columns and declared defaults, then its data table,
// then a clustered primary key over the columns marked inPrimaryKey.
void SandboxProvider::createTable(const QString& database, const TableDef& def,
                                  const QList<ColumnDef>& columns) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    const QString name = def.name.trimmed();
    // An owner that is empty after trimming becomes dbo.
    const QString owner =
        def.owner.trimmed().isEmpty() ? QStringLiteral("dbo") : def.owner.trimmed();
    if (name.isEmpty())
        RaiseMissingName();
    // The permission is checked before any transaction is opened.
    requirePermission(database, QStringLiteral("CREATE TABLE"));

    // The name check, the inserts and the data table all happen inside this transaction. Commit
    // comes only after the last step that can raise.
    Transaction transaction(db);
    if (ObjectNameTaken(db, owner, name))
        RaiseAlreadyExists(name);
    // A table with no columns raises 102 near ')', as an empty column list would in CREATE TABLE.
    if (columns.isEmpty())
        RaiseServerError(102, QStringLiteral("Incorrect syntax near ')'."));
    const QString fileGroup = ResolveFileGroup(db, def.fileGroup);
    // The text/image file group is resolved only when one is named, and is otherwise stored as
    // NULL.
    const QString textFileGroup =
        def.textFileGroup.trimmed().isEmpty() ? QString() : ResolveFileGroup(db, def.textFileGroup);

    QList<ColumnDef> normalized;
    QSet<QString> names;
    int identities = 0;
    // Positions run from 1 in the order given and are set before NormalizeColumn, so its messages
    // name the declared position.
    for (int i = 0; i < columns.size(); ++i) {
        ColumnDef column = columns.at(i);
        column.position = i + 1;
        column = NormalizeColumn(db, column, name);
        // Duplicates are compared lower-cased after trimming, so "ID" and "id" together raise
        // 2705.
        if (names.contains(column.name.toLower()))
            RaiseServerError(2705, QStringLiteral("Column names in each table must be unique. "
                                                  "Column name '%1' in table '%2' is specified "
                                                  "more than once.")
                                       .arg(column.name, name));
        names.insert(column.name.toLower());
        // ++identities runs only for identity columns, because && stops early. The second identity
        // column raises 2744.
        if (column.identity && ++identities > 1)
            RaiseServerError(2744, QStringLiteral("Multiple identity columns specified for table "
                                                  "'%1'. Only one identity column per table is "
                                                  "allowed.")
                                       .arg(name));
        normalized.append(column);
    }

    db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, created, filegroup, "
                          "text_filegroup) VALUES (?, ?, 'U', ?, ?, ?)"),
           {name, owner, Now(), fileGroup,
            textFileGroup.isEmpty() ? QVariant() : QVariant(textFileGroup)});
    // The new row id becomes the table id that all the child rows below refer to.
    const CatalogTable table{db.lastInsertId(), owner, name, fileGroup};
    IndexDef primaryKey;
    // Columns, then their declared defaults, go in before RebuildDataTable, because the data table
    // is built from these catalog rows.
    for (const ColumnDef& column : normalized) {
        InsertColumn(db, table.id, column, column.position);
        if (!column.declaredDefaultText.trimmed().isEmpty())
            InsertDeclaredDefault(db, table, column.name, column.declaredDefaultName,
                                  column.declaredDefaultText);
        if (column.inPrimaryKey) {
            // A key column must be NOT NULL by the time it is normalized. Identity columns always
            // are, because NormalizeColumn clears allowNulls for them.
            if (column.allowNulls)
                RaiseServerError(8111, QStringLiteral("Cannot define PRIMARY KEY constraint on "
                                                      "nullable column in table '%1'.")
                                           .arg(name));
            // Key columns keep the column order of the table and are all ascending.
            primaryKey.columns.append(column.name);
            primaryKey.descending.append(false);
        }
    }
    // The fill is empty and validateChecks is false, because a new table has no rows to copy or
    // validate.
    RebuildDataTable(db, table, {}, false);
    // The key index comes after the data table exists, since InsertIndex also builds the SQLite
    // index on it. It is named PK_<table>, for example PK_Orders, and is placed in the table's
    // file group.
    if (!primaryKey.columns.isEmpty()) {
        primaryKey.name = QStringLiteral("PK_%1").arg(name);
        primaryKey.type = IndexType::PrimaryKey | IndexType::Unique | IndexType::Clustered;
        primaryKey.fileGroup = fileGroup;
        InsertIndex(db, table, primaryKey);
    }
    transaction.commit();
}

// Appends one column, records its declared default, then rebuilds the data table so the existing
// rows gain the column.
void SandboxProvider::addColumn(const ObjectRef& ref, const ColumnDef& def) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    const auto existing = TableColumns(db, table.id);
    ColumnDef column = def;
    // The new column goes last: a table with 3 columns gets position 4.
    column.position = static_cast<int>(existing.size()) + 1;
    column = NormalizeColumn(db, column, table.name);
    // The duplicate check uses the trimmed name from NormalizeColumn and ignores case.
    if (existing.contains(column.name.toLower()))
        RaiseServerError(2705, QStringLiteral("Column names in each table must be unique. Column "
                                              "name '%1' in table '%2' is specified more than "
                                              "once.")
                                   .arg(column.name, table.name));
    // True when any existing column is an identity, since a table may have only one.
    const bool hasIdentity =
        !db.scalar(QStringLiteral("SELECT 1 FROM sb_columns WHERE object_id = ? AND is_identity"),
                   {table.id})
             .isNull();
    if (column.identity && hasIdentity)
        RaiseServerError(2744, QStringLiteral("Multiple identity columns specified for table "
                                              "'%1'. Only one identity column per table is "
                                              "allowed.")
                                   .arg(table.name));
    // A column fills itself when existing rows can get a value without the caller: it is nullable,
    // has a declared default, is an identity, or has the timestamp base type.
    const bool hasDefault = !column.declaredDefaultText.trimmed().isEmpty();
    const bool fillsItself = column.allowNulls || hasDefault || column.identity ||
                             BaseTypeOf(db, column.datatype) == QLatin1String("timestamp");
    // A column that cannot fill itself is refused with 4901 only when the table has rows. An empty
    // table accepts any column.
    if (!fillsItself && DataRowCount(db, table) > 0)
        RaiseServerError(4901,
                         QStringLiteral("ALTER TABLE only allows columns to be added that can "
                                        "contain nulls, or have a DEFAULT definition specified, "
                                        "or the column being added is an identity or timestamp "
                                        "column, or alternatively if none of the previous "
                                        "conditions are satisfied the table must be empty to "
                                        "allow addition of this column. Column '%1' cannot be "
                                        "added to non-empty table '%2' because it does not "
                                        "satisfy these conditions.")
                             .arg(column.name, table.name));

    InsertColumn(db, table.id, column, column.position);
    if (hasDefault)
        InsertDeclaredDefault(db, table, column.name, column.declaredDefaultName,
                              column.declaredDefaultText);
    // Rows already there: a nullable column stays NULL (as without WITH VALUES), a NOT NULL one
    // takes its default, an identity column is numbered in row order.
    ColumnFill fill;
    // Identity values follow rowid order as seed + (n − 1) × increment. With seed 100 and
    // increment 10, three rows get 100, 110 and 120.
    if (column.identity)
        fill.insert(column.name.toLower(),
                    QStringLiteral("%1 + (row_number() OVER (ORDER BY rowid) - 1) * (%2)")
                        .arg(column.seed)
                        .arg(column.increment));
    else if (column.allowNulls)
        fill.insert(column.name.toLower(), QStringLiteral("NULL"));
    // Checks are not validated here because the existing rows already passed them.
    RebuildDataTable(db, table, fill, false);
    transaction.commit();
}

// Adds an index or key to an existing table, optionally replacing an index of the same name under
// DropExisting. Existing rows are checked for duplicate keys before anything is written.
void SandboxProvider::createIndex(const ObjectRef& ref, const IndexDef& def) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const auto found = FindCatalogTable(db, ref.owner, ref.name);
    // A missing table raises 1088 here rather than the 208 of RequireCatalogTable.
    if (!found)
        RaiseServerError(1088, QStringLiteral("Cannot find the object \"%1\" because it does not "
                                              "exist or you do not have permissions.")
                                   .arg(ref.name));
    const CatalogTable& table = *found;
    IndexDef index = def;
    index.name = index.name.trimmed();
    if (index.name.isEmpty())
        RaiseMissingName();
    if (index.columns.isEmpty())
        RaiseServerError(102, QStringLiteral("Incorrect syntax near ')'."));
    // With no file group named, the index goes to the table's file group, which is then checked to
    // exist and be writable like any named group.
    index.fileGroup = ResolveFileGroup(db, index.fileGroup.trimmed().isEmpty() ? table.fileGroup
                                                                               : index.fileGroup);
    // 0 is allowed and is stored as given.
    if (index.fillFactor < 0 || index.fillFactor > 100)
        RaiseServerError(1007, QStringLiteral("The FILLFACTOR value %1 is out of range; it must "
                                              "be between 0 and 100.")
                                   .arg(index.fillFactor));

    const auto tableColumns = TableColumns(db, table.id);
    QSet<QString> seen;
    // Each key column is trimmed and looked up ignoring case. A missing column raises 1911, and a
    // repeated one raises 1909.
    for (QString& column : index.columns) {
        column = column.trimmed();
        const auto it = tableColumns.constFind(column.toLower());
        if (it == tableColumns.constEnd())
            RaiseServerError(1911, QStringLiteral("Column name '%1' does not exist in the target "
                                                  "table or view.")
                                       .arg(column));
        if (seen.contains(column.toLower()))
            RaiseServerError(1909, QStringLiteral("Cannot use duplicate column names in index. "
                                                  "Column name '%1' listed more than once.")
                                       .arg(column));
        seen.insert(column.toLower());
        // it->second is the nullable flag from TableColumns. A primary key on a nullable column
        // raises 8111.
        if ((index.type & IndexType::PrimaryKey) && it->second)
            RaiseServerError(8111, QStringLiteral("Cannot define PRIMARY KEY constraint on "
                                                  "nullable column in table '%1'.")
                                       .arg(table.name));
        // The column takes the catalog's spelling, so "orderid" is stored as "OrderID".
        column = it->first;
    }

    // Names are compared ignoring case. `replaced` points into `current`, which lives to the end
    // of the method.
    const QList<IndexDef> current = ReadIndexes(db, table.id);
    const IndexDef* replaced = nullptr;
    for (const IndexDef& other : current)
        if (other.name.compare(index.name, Qt::CaseInsensitive) == 0)
            replaced = &other;
    // An existing name needs DropExisting, and DropExisting needs an existing name. The two
    // mismatches raise 1913 and 7999.
    if (replaced && !(index.type & IndexType::DropExisting))
        RaiseServerError(1913, QStringLiteral("The operation failed because an index or "
                                              "statistics with name '%1' already exists on table "
                                              "'%2'.")
                                   .arg(index.name, TwoPart(table.owner, table.name)));
    if (!replaced && (index.type & IndexType::DropExisting))
        RaiseServerError(7999, QStringLiteral("Could not find any index named '%1' for table "
                                              "'%2'.")
                                   .arg(index.name, table.name));
    // The index being replaced is skipped. This lets DropExisting rebuild the clustered index or
    // the primary key without clashing with itself.
    for (const IndexDef& other : current) {
        if (&other == replaced)
            continue;
        if ((index.type & IndexType::Clustered) && (other.type & IndexType::Clustered))
            RaiseServerError(1902, QStringLiteral("Cannot create more than one clustered index "
                                                  "on table '%1'. Drop the existing clustered "
                                                  "index '%2' before creating another.")
                                       .arg(table.name, other.name));
        if ((index.type & IndexType::PrimaryKey) && (other.type & IndexType::PrimaryKey))
            RaiseServerError(1779, QStringLiteral("Table '%1' already has a primary key defined "
                                                  "on it.")
                                       .arg(table.name));
    }
    // The old index is deleted before the duplicate check and the insert, so its name and
    // constraint object are free for the new one.
    if (replaced)
        DeleteIndex(db, table, *replaced);

    // Any unique kind of index first looks for a key value shared by two rows of the data table.
    // Only the first such group is reported.
    if (index.type & (IndexType::Unique | IndexType::PrimaryKey | IndexType::UniqueKey)) {
        QStringList quoted;
        for (const QString& column : index.columns)
            quoted.append(SqliteDb::quoteIdentifier(column));
        const QString keys = quoted.join(QStringLiteral(", "));
        const auto duplicate = db.rows(
            QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 HAVING count(*) > 1 LIMIT 1")
                .arg(keys, SqliteDb::quoteIdentifier(DataTableName(table.owner, table.name))));
        if (!duplicate.isEmpty()) {
            QStringList values;
            // SQLite's GROUP BY groups NULLs together, so two rows with key (1, NULL) are a
            // duplicate and are reported as "(1, <NULL>)".
            for (const QVariant& value : duplicate.first())
                values.append(value.isNull() ? QStringLiteral("<NULL>") : value.toString());
            RaiseServerError(1505, QStringLiteral("The CREATE UNIQUE INDEX statement terminated "
                                                  "because a duplicate key was found for the "
                                                  "object name '%1' and the index name '%2'. The "
                                                  "duplicate key value is (%3).")
                                       .arg(TwoPart(table.owner, table.name), index.name,
                                            values.join(QStringLiteral(", "))));
        }
    }
    InsertIndex(db, table, index);
    transaction.commit();
}

// Adds a CHECK constraint, validating the existing rows when requested, and rebuilds the data
// table for an enforced one.
void SandboxProvider::addCheck(const ObjectRef& ref, const CheckDef& def) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    if (def.text.trimmed().isEmpty())
        RaiseServerError(102, QStringLiteral("Incorrect syntax near ')'."));
    QString name = def.name.trimmed();
    // An unnamed check is called CK_<table>_<n>, where n is one more than the table's current
    // checks. A table with two checks gets CK_Orders_3, which must still be free for the owner.
    if (name.isEmpty())
        name = QStringLiteral("CK_%1_%2")
                   .arg(table.name)
                   .arg(db.scalar(QStringLiteral("SELECT count(*) + 1 FROM sb_objects WHERE "
                                                 "type = 'C' AND parent_id = ?"),
                                  {table.id})
                            .toInt());
    if (ObjectNameTaken(db, table.owner, name))
        RaiseAlreadyExists(name);
    // The stored form is parenthesized, so the NOT in the validation query applies to the whole
    // expression.
    const QString text = StoredExpression(def.text);
    // Existing rows are validated only for an enforced constraint that also asks for it, as WITH
    // CHECK does.
    const bool validate = def.checked && def.checkExistingRows;
    // An expression SQLite cannot evaluate is stored without validating the existing rows.
    if (validate && SqliteCanEvaluate(db, table, text)) {
        // A row fails only where the expression is false. Where it is NULL, NOT gives NULL, so the
        // row passes.
        const QVariant conflict = db.scalar(
            QStringLiteral("SELECT 1 FROM %1 WHERE NOT %2 LIMIT 1")
                .arg(SqliteDb::quoteIdentifier(DataTableName(table.owner, table.name)), text));
        if (!conflict.isNull())
            RaiseServerError(547, QStringLiteral("The ALTER TABLE statement conflicted with the "
                                                 "CHECK constraint \"%1\". The conflict occurred "
                                                 "in database \"%2\", table \"%3\".")
                                      .arg(name, ref.database, TwoPart(table.owner, table.name)));
    }
    // `enabled` records whether the check is enforced. flags is 1 when the check is excluded from
    // replication.
    InsertObject(db, name, table.owner, QStringLiteral("C"), table.id, text, def.checked,
                 def.excludeReplication ? 1 : 0);
    // Only an enforced check is rebuilt into the data table. validateChecks is false because
    // validation already happened above or was not requested.
    if (def.checked)
        RebuildDataTable(db, table, {}, false);
    transaction.commit();
}

// Stores a trigger on a table after parsing its head. Before storing, it refuses a second INSTEAD
// OF trigger for an action the table already covers.
void SandboxProvider::createTrigger(const ObjectRef& ref, const QString& text) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const auto found = FindCatalogTable(db, ref.parentOwner, ref.parentName);
    // When the parent is a view (type V) rather than a table, this raises not supported instead of
    // 208.
    if (!found && code::FindObject(db, ref.parentOwner, ref.parentName, {QStringLiteral("V")}))
        RaiseNotSupported(QStringLiteral("triggers on views")); // the catalog has no place for them
    if (!found)
        RaiseServerError(208, QStringLiteral("Invalid object name '%1'.").arg(ref.parentName));
    const ParsedTrigger parsed = ParseTrigger(text);
    // With no owner in the CREATE TRIGGER text, the trigger takes the table's owner.
    const QString owner = parsed.owner.isEmpty() ? found->owner : parsed.owner;
    if (ObjectNameTaken(db, owner, parsed.name))
        RaiseAlreadyExists(parsed.name);
    // A table has at most one INSTEAD OF trigger for each action.
    if (parsed.insteadOf)
        for (const TriggerDef& existing : CatalogTriggersOf(db, {found->id}).value(found->id)) {
            const ParsedTrigger other = ParseTrigger(existing.text);
            // `both` holds the actions the new trigger shares with an existing INSTEAD OF trigger.
            // An existing INSTEAD OF INSERT, UPDATE trigger and a new INSTEAD OF UPDATE give
            // Update.
            const int both = other.insteadOf ? other.type & parsed.type : 0;
            if (both == 0)
                continue;
            // Of the shared actions, the message names the first in the order INSERT, UPDATE,
            // DELETE.
            const char* action = both & TriggerType::Insert   ? "INSERT"
                                 : both & TriggerType::Update ? "UPDATE"
                                                              : "DELETE";
            RaiseServerError(2111, QStringLiteral("Cannot CREATE trigger '%1' on table '%2' "
                                                  "because an INSTEAD OF %3 trigger already "
                                                  "exists on this object.")
                                       .arg(parsed.name, TwoPart(found->owner, found->name),
                                            QLatin1String(action)));
        }
    // The event bitmask goes into flags, and the whole text is kept.
    InsertObject(db, parsed.name, owner, QStringLiteral("TR"), found->id, text, true, parsed.type);
    transaction.commit();
}

// Drops a table, or a column, index, check, trigger or foreign key of a table, all inside one
// transaction.
void SandboxProvider::dropTableObject(ObjectKind kind, const ObjectRef& ref) {
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    if (kind == ObjectKind::Table) {
        const auto table = FindCatalogTable(db, ref.owner, ref.name);
        if (!table)
            RaiseCannotDrop(QStringLiteral("table"),
                            ref.owner.isEmpty() ? ref.name : TwoPart(ref.owner, ref.name));
        // A table that a foreign key refers to raises 3726 before anything is deleted.
        if (!ReferencingForeignKey(db, *table, false).isEmpty())
            RaiseServerError(3726, QStringLiteral("Could not drop object '%1' because it is "
                                                  "referenced by a FOREIGN KEY constraint.")
                                       .arg(TwoPart(table->owner, table->name)));
        // Only the table's own sb_objects row is deleted here. IF EXISTS covers tables that have
        // no data table.
        db.run(QStringLiteral("DELETE FROM sb_objects WHERE id = ?"), {table->id});
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1")
                    .arg(SqliteDb::quoteIdentifier(DataTableName(table->owner, table->name))));
        // Runs after both the catalog row and the data table are gone.
        SyncForeignKeyTriggers(db);
        transaction.commit();
        return;
    }

    // Every child kind needs its parent table. An unknown parent raises 208.
    const auto table = FindCatalogTable(db, ref.parentOwner, ref.parentName);
    if (!table)
        RaiseServerError(208, QStringLiteral("Invalid object name '%1'.").arg(ref.parentName));
    switch (kind) {
    case ObjectKind::Column: {
        const auto columns = TableColumns(db, table->id);
        const auto it = columns.constFind(ref.name.toLower());
        if (it == columns.constEnd())
            RaiseServerError(4924, QStringLiteral("ALTER TABLE DROP COLUMN failed because column "
                                                  "'%1' does not exist in table '%2'.")
                                       .arg(ref.name, table->name));
        // The catalog's spelling of the column is used from here on, including in messages.
        const QString column = it->first;
        // Dropping the last column raises 4923.
        if (columns.size() == 1)
            RaiseServerError(4923, QStringLiteral("ALTER TABLE DROP COLUMN failed because '%1' is "
                                                  "the only data column in table '%2'. A table "
                                                  "must have at least one data column.")
                                       .arg(column, table->name));
        // The first dependent object found raises 5074 and ends the drop.
        const auto dependent = [&](const QString& object) {
            RaiseServerError(
                5074,
                QStringLiteral("The object '%1' is dependent on column '%2'.").arg(object, column));
        };
        // Any index containing the column blocks the drop, including a primary key.
        for (const IndexDef& index : ReadIndexes(db, table->id))
            for (const QString& indexed : index.columns)
                if (indexed.compare(column, Qt::CaseInsensitive) == 0)
                    dependent(index.name);
        if (const QString key = ForeignKeyUsingColumn(db, *table, column); !key.isEmpty())
            dependent(key);
        // A default depends on the column when its column_name matches. A check depends on it when
        // MentionsColumn finds the name in its text. ORDER BY id reports the oldest dependent
        // first.
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT name, type, coalesce(column_name, ''), "
                                    "coalesce(text, '') FROM sb_objects WHERE parent_id = ? AND "
                                    "type IN ('DF', 'C') ORDER BY id"),
                     {table->id})) {
            const bool isDefault = row.at(1).toString() == QLatin1String("DF");
            if (isDefault ? row.at(2).toString().compare(column, Qt::CaseInsensitive) == 0
                          : MentionsColumn(row.at(3).toString(), column))
                dependent(row.at(0).toString());
        }
        // Positions after the dropped column shift down by one. This must run before the DELETE
        // because the subquery reads the dropped column's position: with columns at 1, 2 and 3,
        // dropping 2 moves 3 to 2.
        db.run(QStringLiteral("UPDATE sb_columns SET position = position - 1 WHERE object_id = ? "
                              "AND position > (SELECT position FROM sb_columns WHERE object_id = "
                              "? AND name = ?)"),
               {table->id, table->id, column});
        db.run(QStringLiteral("DELETE FROM sb_columns WHERE object_id = ? AND name = ?"),
               {table->id, column});
        // The empty fill copies each remaining column from its old column of the same name.
        RebuildDataTable(db, *table, {}, false);
        break;
    }
    case ObjectKind::Index: {
        const auto found = ReadIndexes(db, table->id, ref.name);
        if (found.isEmpty())
            RaiseServerError(3701, QStringLiteral("Cannot drop the index '%1', because it does "
                                                  "not exist or you do not have permission.")
                                       .arg(TwoPart(TwoPart(table->owner, table->name), ref.name)));
        const IndexDef& index = found.first();
        // Indexes that enforce a PRIMARY or UNIQUE KEY cannot be dropped as plain indexes and
        // raise 3723.
        if (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey))
            RaiseServerError(3723, QStringLiteral("An explicit DROP INDEX is not allowed on index "
                                                  "'%1'. It is being used for %2 constraint "
                                                  "enforcement.")
                                       .arg(TwoPart(TwoPart(table->owner, table->name), index.name),
                                            (index.type & IndexType::PrimaryKey)
                                                ? QStringLiteral("PRIMARY KEY")
                                                : QStringLiteral("UNIQUE KEY")));
        DeleteIndex(db, *table, index);
        break;
    }
    case ObjectKind::Check: {
        // run() returns the number of rows deleted, and 0 means there was no check of that name,
        // which raises 3728. The rebuild then removes the constraint from the data table.
        if (db.run(QStringLiteral("DELETE FROM sb_objects WHERE parent_id = ? AND type = 'C' AND "
                                  "name = ?"),
                   {table->id, ref.name}) == 0)
            RaiseServerError(3728, QStringLiteral("'%1' is not a constraint.").arg(ref.name));
        RebuildDataTable(db, *table, {}, false);
        break;
    }
    case ObjectKind::Trigger: {
        // A trigger lives only in the catalog, so dropping it needs no rebuild.
        if (db.run(QStringLiteral("DELETE FROM sb_objects WHERE parent_id = ? AND type = 'TR' AND "
                                  "name = ?"),
                   {table->id, ref.name}) == 0)
            RaiseCannotDrop(QStringLiteral("trigger"), ref.name);
        break;
    }
    case ObjectKind::ForeignKey:
        DropCatalogForeignKey(db, *table, ref.name);
        break;
    default:
        throw EOleException(QStringLiteral("This object cannot be dropped."), OleCode::Generic);
    }
    transaction.commit();
}

// Sets one property of a table's child: whether a check is enforced, whether a foreign key or
// trigger is enabled, or a column's declared default. Any other combination throws.
void SandboxProvider::setTableProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                                       const QVariant& value) {
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const auto table = FindCatalogTable(db, ref.parentOwner, ref.parentName);
    if (!table)
        RaiseServerError(208, QStringLiteral("Invalid object name '%1'.").arg(ref.parentName));
    if (kind == ObjectKind::Check && property == Property::CheckEnforced) {
        // No updated row means there is no check of that name, which raises 4917. The rebuild then
        // enforces the check in the data table or stops enforcing it.
        if (db.run(QStringLiteral("UPDATE sb_objects SET enabled = ? WHERE parent_id = ? AND type "
                                  "= 'C' AND name = ?"),
                   {value.toBool(), table->id, ref.name}) == 0)
            RaiseServerError(4917, QStringLiteral("Constraint '%1' does not exist.").arg(ref.name));
        // Re-enabling checks new rows only, as ALTER TABLE ... CHECK CONSTRAINT does.
        RebuildDataTable(db, *table, {}, false);
    } else if (kind == ObjectKind::ForeignKey && property == Property::ForeignKeyEnabled) {
        EnableCatalogForeignKey(db, *table, ref.name, value.toBool());
    } else if (kind == ObjectKind::Trigger && property == Property::TriggerEnabled) {
        // Changing a trigger's enabled flag touches only the catalog and rebuilds nothing.
        if (db.run(QStringLiteral("UPDATE sb_objects SET enabled = ? WHERE parent_id = ? AND type "
                                  "= 'TR' AND name = ?"),
                   {value.toBool(), table->id, ref.name}) == 0)
            RaiseServerError(
                4920, QStringLiteral("ALTER TABLE failed because trigger '%1' does not belong to "
                                     "table '%2'.")
                          .arg(ref.name, table->name));
    } else if (kind == ObjectKind::Column && property == Property::DeclaredDefault) {
        // An unknown column raises 1752.
        const auto columns = TableColumns(db, table->id);
        const auto it = columns.constFind(ref.name.toLower());
        if (it == columns.constEnd())
            RaiseServerError(1752, QStringLiteral("Column '%1' in table '%2' is invalid for "
                                                  "creating a default constraint.")
                                       .arg(ref.name, table->name));
        // The value is the expression, or the constraint's name and expression.
        const QStringList parts = value.typeId() == QMetaType::QStringList
                                      ? value.toStringList()
                                      : QStringList{QString(), value.toString()};
        // A string list is read as {name, expression}. Any other value is read as the expression
        // with no name, so the generated DF_ name applies.
        const QString text = parts.value(1);
        const QVariant current = db.scalar(QStringLiteral("SELECT name FROM sb_objects WHERE "
                                                          "parent_id = ? AND type = 'DF' AND "
                                                          "column_name = ?"),
                                           {table->id, it->first});
        // An empty expression removes the declared default. When the column has none, the message
        // names the DF_<table>_<column> form.
        if (text.trimmed().isEmpty()) {
            if (current.isNull())
                RaiseServerError(
                    3728,
                    QStringLiteral("'DF_%1_%2' is not a constraint.").arg(table->name, it->first));
            db.run(QStringLiteral("DELETE FROM sb_objects WHERE parent_id = ? AND type = 'DF' AND "
                                  "column_name = ?"),
                   {table->id, it->first});
        } else {
            // `bound` is true when the column carries a default through default_id, for example
            // one copied from its user datatype by InsertColumn.
            const bool bound = !db.scalar(QStringLiteral("SELECT default_id FROM sb_columns WHERE "
                                                         "object_id = ? AND name = ?"),
                                          {table->id, it->first})
                                    .isNull();
            // A column with either kind of default, declared or bound, refuses a new declared
            // default with 1781.
            if (!current.isNull() || bound)
                RaiseServerError(1781, QStringLiteral("Column already has a DEFAULT bound to it."));
            InsertDeclaredDefault(db, *table, it->first, parts.value(0), text);
        }
        // The rebuild gives the data table the new column default, or removes the old one.
        RebuildDataTable(db, *table, {}, false);
    } else {
        throw EOleException(QStringLiteral("This property cannot be set on this object."),
                            OleCode::Generic);
    }
    transaction.commit();
}

// Always throws, whatever is asked.
QueryResults SandboxProvider::enumerateTable(ObjectKind, const ObjectRef&, Enumeration,
                                             const QVariantList&) {
    // Dependencies and permissions of tables are answered by the code and security areas;
    // nothing else is enumerated on tables and their children.
    throw EOleException(QStringLiteral("This object has no such enumeration."), OleCode::Generic);
}

// Runs DBCC-style maintenance on a table or one of its indexes. It returns report text for
// CHECKTABLE, CHECKINDEX and recompilation, and an empty string for the rest.
QString SandboxProvider::maintainTable(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                                       const QVariantList& args) {
    SqliteDb& db = databaseDb(ref.database);
    const bool isTable = kind == ObjectKind::Table;
    // A table is named by owner and name. A child kind, such as an index, is named through its
    // parent table.
    const CatalogTable table = isTable ? RequireCatalogTable(db, ref.owner, ref.name)
                                       : RequireCatalogTable(db, ref.parentOwner, ref.parentName);
    const QString data = SqliteDb::quoteIdentifier(DataTableName(table.owner, table.name));
    IndexDef index;
    // For an index, the named index must exist. A missing one raises 2727.
    if (kind == ObjectKind::Index) {
        const auto found = ReadIndexes(db, table.id, ref.name);
        if (found.isEmpty())
            RaiseServerError(2727, QStringLiteral("Cannot find index '%1'.").arg(ref.name));
        index = found.first();
    }

    switch (what) {
    case Maintenance::RebuildIndexes:
    case Maintenance::RebuildIndex: {
        // Only a whole-table rebuild reads a fill factor, from args[1]. A single-index rebuild
        // uses 0 and keeps the stored value.
        const int fillFactor = isTable ? args.value(1).toInt() : 0;
        if (fillFactor < 0 || fillFactor > 100)
            RaiseServerError(1007, QStringLiteral("The FILLFACTOR value %1 is out of range; it "
                                                  "must be between 0 and 100.")
                                       .arg(fillFactor));
        Transaction transaction(db);
        // A table rebuild covers every catalog index of the table. An index rebuild covers only
        // that index.
        const QList<IndexDef> targets = isTable ? ReadIndexes(db, table.id) : QList{index};
        for (const IndexDef& target : targets) {
            // Each SQLite index is dropped and built again from its catalog definition. The stored
            // fill factor changes only for a positive value.
            DropDataIndex(db, table, target.name);
            CreateDataIndex(db, table, target);
            if (fillFactor > 0)
                db.run(QStringLiteral("UPDATE sb_indexes SET fill_factor = ? WHERE object_id = ? "
                                      "AND name = ?"),
                       {fillFactor, table.id, target.name});
        }
        transaction.commit();
        return {};
    }
    case Maintenance::UpdateStatistics:
        // Tables with no data table, such as system tables, are skipped without error.
        if (HasDataTable(db, table))
            db.exec(QStringLiteral("ANALYZE %1").arg(data));
        return {};
    case Maintenance::CheckTable:
    case Maintenance::CheckIndex: {
        QStringList problems;
        // Every quick_check row other than "ok" is treated as a problem. A table with no data
        // table reports none.
        if (HasDataTable(db, table))
            for (const QVariantList& row :
                 db.rows(QStringLiteral("PRAGMA quick_check(%1)").arg(data)))
                if (row.value(0).toString() != QLatin1String("ok"))
                    problems.append(row.value(0).toString());
        QString report = DbccReport(table.name, DataRowCount(db, table), DataPageCount(db, table));
        if (!problems.isEmpty())
            report.insert(report.indexOf(QLatin1String("\nDBCC execution")),
                          QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
        return report;
    }
    case Maintenance::Recompile:
        // Returns only the message and changes nothing in the database.
        return QStringLiteral("Object '%1' was successfully marked for recompilation.")
            .arg(table.name);
    case Maintenance::Truncate: {
        // A table with no data table raises 4712.
        if (!HasDataTable(db, table))
            RaiseServerError(4712, QStringLiteral("Cannot truncate table '%1'.").arg(table.name));
        // The `true` argument is passed only here. Dropping a table passes `false`.
        if (!ReferencingForeignKey(db, table, true).isEmpty())
            RaiseServerError(4712, QStringLiteral("Cannot truncate table '%1' because it is being "
                                                  "referenced by a FOREIGN KEY constraint.")
                                       .arg(TwoPart(table.owner, table.name)));
        Transaction transaction(db);
        // Deletes every row of the data table. The table's definition and indexes stay.
        db.run(QStringLiteral("DELETE FROM %1").arg(data));
        transaction.commit();
        return {};
    }
    default:
        throw EOleException(QStringLiteral("This maintenance does not apply to this object."),
                            OleCode::Generic);
    }
}

// Writes the rows of a table or a view to the bulk copy's file as delimited text and returns the
// number of rows written.
qint64 SandboxProvider::exportData(ObjectKind kind, const ObjectRef& ref, const BulkCopyDef& copy) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    if (kind != ObjectKind::Table && kind != ObjectKind::View)
        throw EOleException(QStringLiteral("Only the data of tables and views can be exported."),
                            OleCode::Generic);
    // Views are read through the SQLite view the code area keeps beside each view it can run.
    const QString type =
        kind == ObjectKind::Table ? QStringLiteral("('U', 'S')") : QStringLiteral("('V')");
    // The type list is spliced into the SQL text. The name must match exactly and the owner only
    // when given. ORDER BY owner <> 'dbo' sorts dbo first, so with no owner, dbo's object wins.
    const auto found = db.rows(QStringLiteral("SELECT id, owner, name FROM sb_objects WHERE type "
                                              "IN %1 AND name = ? AND (? = '' OR owner = ?) "
                                              "ORDER BY owner <> 'dbo' LIMIT 1")
                                   .arg(type),
                               {ref.name, ref.owner, ref.owner});
    if (found.isEmpty())
        RaiseServerError(208,
                         QStringLiteral("Invalid object name '%1'.")
                             .arg(ref.owner.isEmpty() ? ref.name : TwoPart(ref.owner, ref.name)));
    const qint64 id = found.first().at(0).toLongLong();
    const QString owner = found.first().at(1).toString();
    const QString name = found.first().at(2).toString();
    // SELECT permission is checked on the owner and name actually found, not on the ones
    // requested.
    requireObjectPermission(ref.database, owner, name, QStringLiteral("SELECT"));
    const QString source = DataTableName(owner, name);
    // There must be a SQLite table or view under DataTableName. Tables kept only in the catalog,
    // and views without a SQLite view, raise this error instead.
    if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ? AND type IN "
                                 "('table', 'view')"),
                  {source})
            .isNull())
        throw EOleException(
            QStringLiteral("The sandbox cannot read the rows of '%1'.").arg(TwoPart(owner, name)),
            OleCode::Generic);
    // Columns come in catalog position order. When sb_columns has no rows for the object, the
    // select falls back to *.
    QStringList columns;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT name FROM sb_columns WHERE object_id = ? ORDER BY "
                                "position"),
                 {id}))
        columns.append(SqliteDb::quoteIdentifier(row.at(0).toString()));
    // Table rows are written in rowid order. For views, no order is given.
    const QString select =
        QStringLiteral("SELECT %1 FROM %2%3")
            .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")),
                 SqliteDb::quoteIdentifier(source),
                 kind == ObjectKind::Table ? QStringLiteral(" ORDER BY rowid") : QString());
    return WriteDelimitedFile(db, select, copy);
}

} // namespace vorn::sandbox

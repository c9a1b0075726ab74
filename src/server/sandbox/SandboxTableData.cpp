#include "server/sandbox/SandboxTableData.h"

#include "core/CodeText.h"
#include "core/Errors.h"
#include "server/export/DataExporter.h"
#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxBindings.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxForeignKeys.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SandboxSqlRewrite.h"

#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

QString Quote(const QString& name) {
    return SqliteDb::quoteIdentifier(name);
}

QString DataTable(const CatalogTable& table) {
    return Quote(DataTableName(table.owner, table.name));
}

// SQLite object names of a table's artefacts carry the catalog id, so that no owner or table
// name can make two of them collide.
QString IndexObjectName(const CatalogTable& table, const QString& indexName) {
    return QStringLiteral("ix#%1#%2").arg(table.id).arg(indexName.toLower());
}

QString IdentityTriggerName(const CatalogTable& table) {
    return QStringLiteral("identity#%1").arg(table.id);
}

// Strips the parentheses the server puts around stored expressions: "((0))" -> "0".
QString StripParentheses(QString text) {
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        bool wraps = true;
        for (int i = 0; i < text.size() - 1; ++i) {
            if (text.at(i) == QLatin1Char('('))
                ++depth;
            else if (text.at(i) == QLatin1Char(')') && --depth == 0) {
                wraps = false;
                break;
            }
        }
        if (!wraps)
            break;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    return text;
}

// Rewrites name no tables: a default's expression may name none.
class NoTables final : public SqlNameResolver {
public:
    QString tableName(const QString&, const QString&, const QString&) override { return {}; }
    bool isDatabase(const QString&) override { return false; }
};

// A T-SQL expression that names no column, variable or table, rewritten as the session rewrites
// its statements, when SQLite evaluates it on `db` with the sandbox's functions (a column's
// DEFAULT runs the expression for each row the INSERT writes); empty otherwise.
QString SqliteExpression(SqliteDb& db, const QString& expression) {
    for (const CodeToken& t : CodeTokens(expression))
        if (t.kind == CodeTokenKind::Name || t.kind == CodeTokenKind::Variable ||
            t.isWord(QLatin1StringView("SELECT")))
            return {};
    QString text;
    try {
        NoTables noTables;
        const SandboxSql sql = RewriteSqlStatement(QStringLiteral("PRINT ") + expression, noTables);
        if (sql.action != SqlAction::Print)
            return {};
        text = sql.text.trimmed();
    } catch (const std::exception&) {
        return {};
    }
    // A bare word SQLite takes for a column fails here too: a default reads no column.
    const QString probe = QStringLiteral("SELECT (%1)").arg(text);
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v2(db.handle(), probe.utf16(), int(probe.size() * 2),
                                        &statement, nullptr);
    const bool single = rc == SQLITE_OK && statement && sqlite3_column_count(statement) == 1;
    sqlite3_finalize(statement);
    return single ? text : QString();
}

struct DataColumn {
    QString name;
    QString baseType;
    bool nullable = true;
    bool identity = false;
    qint64 seed = 1;
    qint64 increment = 1;
    QString defaultText;
};

QList<DataColumn> DataColumns(SqliteDb& db, const CatalogTable& table) {
    QList<DataColumn> list;
    const auto rows = db.rows(
        QStringLiteral("SELECT c.name, coalesce(t.base_type, c.datatype), c.nullable, "
                       "c.is_identity, c.seed, c.increment, d.text, b.text FROM sb_columns c "
                       "LEFT JOIN sb_types t ON t.name = c.datatype "
                       "LEFT JOIN sb_objects b ON b.id = c.default_id "
                       "LEFT JOIN sb_objects d ON d.parent_id = c.object_id AND d.type = 'DF' "
                       "AND d.column_name = c.name WHERE c.object_id = ? ORDER BY c.position"),
        {table.id});
    for (const QVariantList& row : rows)
        list.append(DataColumn{row.at(0).toString(), row.at(1).toString(), row.at(2).toBool(),
                               row.at(3).toBool(), row.at(4).toLongLong(), row.at(5).toLongLong(),
                               // A declared default, else the default bound to the column.
                               row.at(6).isNull() ? BoundObjectExpression(row.at(7).toString())
                                                  : row.at(6).toString()});
    return list;
}

QList<IndexDef> CatalogIndexes(SqliteDb& db, const CatalogTable& table) {
    QList<IndexDef> list;
    const auto rows = db.rows(
        QStringLiteral("SELECT i.name, i.type, c.column_name, c.descending FROM sb_indexes i "
                       "JOIN sb_index_columns c ON c.object_id = i.object_id AND c.index_name = "
                       "i.name WHERE i.object_id = ? ORDER BY i.rowid, c.position"),
        {table.id});
    for (const QVariantList& row : rows) {
        if (list.isEmpty() || list.last().name != row.at(0).toString()) {
            IndexDef index;
            index.name = row.at(0).toString();
            index.type = row.at(1).toInt();
            list.append(index);
        }
        list.last().columns.append(row.at(2).toString());
        list.last().descending.append(row.at(3).toBool());
    }
    return list;
}

void CreateIdentityTrigger(SqliteDb& db, const CatalogTable& table, const DataColumn& column) {
    const QString data = DataTable(table);
    const QString col = Quote(column.name);
    const QString next =
        QStringLiteral("coalesce(%1(%2) + (%3), %4)")
            .arg(column.increment >= 0 ? QStringLiteral("max") : QStringLiteral("min"), col)
            .arg(column.increment)
            .arg(column.seed);
    db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN NEW.%3 IS NULL "
                           "BEGIN UPDATE %2 SET %3 = (SELECT %4 FROM %2) WHERE rowid = NEW.rowid; "
                           "END")
                .arg(Quote(IdentityTriggerName(table)), data, col, next));
}

} // namespace

QString StoredExpression(const QString& text) {
    const QString trimmed = text.trimmed();
    if (StripParentheses(trimmed) != trimmed)
        return trimmed;
    return QLatin1Char('(') + trimmed + QLatin1Char(')');
}

std::optional<CatalogTable> FindCatalogTable(SqliteDb& db, const QString& owner,
                                             const QString& name) {
    const auto rows =
        owner.isEmpty()
            ? db.rows(QStringLiteral("SELECT id, owner, name, coalesce(filegroup, '') FROM "
                                     "sb_objects WHERE name = ? AND type IN ('U', 'S') "
                                     "ORDER BY owner <> 'dbo' LIMIT 1"),
                      {name})
            : db.rows(QStringLiteral("SELECT id, owner, name, coalesce(filegroup, '') FROM "
                                     "sb_objects WHERE owner = ? AND name = ? AND type IN "
                                     "('U', 'S')"),
                      {owner, name});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = rows.first();
    return CatalogTable{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(),
                        row.at(3).toString()};
}

CatalogTable RequireCatalogTable(SqliteDb& db, const QString& owner, const QString& name) {
    if (auto table = FindCatalogTable(db, owner, name))
        return *table;
    RaiseServerError(208, QStringLiteral("Invalid object name '%1'.")
                              .arg(owner.isEmpty() ? name : owner + QLatin1Char('.') + name));
}

QString BaseTypeOf(SqliteDb& db, const QString& datatype) {
    static const QStringList baseTypes = {
        "bigint",      "binary",   "bit",  "char",          "datetime", "decimal",
        "float",       "image",    "int",  "money",         "nchar",    "ntext",
        "numeric",     "nvarchar", "real", "smalldatetime", "smallint", "smallmoney",
        "sql_variant", "sysname",  "text", "timestamp",     "tinyint",  "uniqueidentifier",
        "varbinary",   "varchar"};
    const QString lower = datatype.trimmed().toLower();
    if (baseTypes.contains(lower))
        return lower;
    const QVariant base = db.scalar(QStringLiteral("SELECT base_type FROM sb_types WHERE name = ?"),
                                    {datatype.trimmed()});
    return base.isNull() ? QString() : base.toString().toLower();
}

QString SqliteColumnType(const QString& baseType) {
    static const QStringList integers = {"bigint", "int", "smallint", "tinyint", "bit"};
    static const QStringList reals = {"float", "real", "money", "smallmoney"};
    static const QStringList blobs = {"binary", "varbinary", "image", "timestamp"};
    if (integers.contains(baseType))
        return QStringLiteral("INTEGER");
    if (reals.contains(baseType))
        return QStringLiteral("REAL");
    if (baseType == QLatin1String("decimal") || baseType == QLatin1String("numeric"))
        return QStringLiteral("NUMERIC");
    if (blobs.contains(baseType))
        return QStringLiteral("BLOB");
    return QStringLiteral("TEXT");
}

QString SqliteDefaultExpression(SqliteDb& db, const CatalogTable& table, const QString& column,
                                const QString& tsqlText) {
    const QString inner = StripParentheses(tsqlText);
    if (inner.isEmpty())
        return {};
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    static const QRegularExpression string(QStringLiteral("^N?'((?:[^']|'')*)'$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (number.match(inner).hasMatch())
        return inner;
    if (const auto match = string.match(inner); match.hasMatch())
        return QLatin1Char('\'') + match.captured(1) + QLatin1Char('\'');
    const QString lower = inner.toLower();
    if (lower == QLatin1String("null"))
        return QStringLiteral("NULL");
    if (lower == QLatin1String("current_timestamp"))
        return QStringLiteral("datetime('now', 'localtime')"); // GETDATE()'s own form
    if (const QString expression = SqliteExpression(db, inner); !expression.isEmpty())
        return expression;
    const QString refusal =
        QStringLiteral("The sandbox server does not support the default '%1' of column '%2' of "
                       "'%3.%4'.")
            .arg(StoredExpression(tsqlText), column, table.owner, table.name);
    return QStringLiteral("tsql_unsupported(%1)").arg(SqliteDb::quoteLiteral(refusal));
}

bool SqliteCanEvaluate(SqliteDb& db, const CatalogTable& table, const QString& expression) {
    // SQLite refuses a function that is not deterministic in a CHECK only when it evaluates
    // one, with its own error: such a check is one SQLite cannot evaluate. Whether a function
    // is deterministic is what its registration on this connection says.
    const QList<CodeToken> tokens = CodeTokens(expression);
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens.at(i).kind != CodeTokenKind::Word || !tokens.at(i + 1).isSymbol(u'('))
            continue;
        if (!db.rows(QStringLiteral("SELECT 1 FROM pragma_function_list WHERE name = ? AND "
                                    "(flags & ?) = 0"),
                     {tokens.at(i).text.toLower(), SQLITE_DETERMINISTIC})
                 .isEmpty())
            return false;
    }
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2)")
                            .arg(DataTable(table), StripParentheses(expression));
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare16_v2(db.handle(), sql.utf16(), static_cast<int>(sql.size() * 2),
                                        &statement, nullptr);
    sqlite3_finalize(statement);
    return rc == SQLITE_OK;
}

void RebuildDataTable(SqliteDb& db, const CatalogTable& table, const ColumnFill& fill,
                      bool validateChecks) {
    const QList<DataColumn> columns = DataColumns(db, table);
    const QString data = DataTable(table);
    const QString fresh = Quote(QStringLiteral("rebuild#%1").arg(table.id));

    QStringList definitions;
    for (const DataColumn& column : columns) {
        QString definition =
            Quote(column.name) + QLatin1Char(' ') + SqliteColumnType(column.baseType);
        if (!column.nullable && !column.identity)
            definition += QStringLiteral(" NOT NULL");
        if (const QString value =
                SqliteDefaultExpression(db, table, column.name, column.defaultText);
            !value.isEmpty())
            definition += QStringLiteral(" DEFAULT (%1)").arg(value);
        definitions.append(definition);
    }
    const auto checks = db.rows(QStringLiteral("SELECT name, text FROM sb_objects WHERE type = 'C' "
                                               "AND parent_id = ? AND enabled = 1 ORDER BY id"),
                                {table.id});
    QStringList unevaluated; // checks SQLite cannot evaluate as written
    for (const QVariantList& check : checks) {
        if (SqliteCanEvaluate(db, table, check.at(1).toString()))
            definitions.append(
                QStringLiteral("CONSTRAINT %1 CHECK (%2)")
                    .arg(Quote(check.at(0).toString()), StripParentheses(check.at(1).toString())));
        else
            unevaluated.append(check.at(0).toString());
    }
    db.exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(fresh, definitions.join(QStringLiteral(", "))));

    // Copy the rows: columns that were there before keep their values.
    QSet<QString> oldNames;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                           {DataTableName(table.owner, table.name)}))
        oldNames.insert(row.at(0).toString().toLower());
    const bool exists = !oldNames.isEmpty();
    QStringList targets{QStringLiteral("rowid")}, sources{QStringLiteral("rowid")};
    for (const DataColumn& column : columns) {
        if (const auto it = fill.constFind(column.name.toLower()); it != fill.constEnd()) {
            targets.append(Quote(column.name));
            sources.append(*it);
        } else if (oldNames.contains(column.name.toLower())) {
            targets.append(Quote(column.name));
            sources.append(Quote(column.name));
        }
    }
    if (!validateChecks)
        db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    try {
        if (exists)
            db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                        .arg(fresh, targets.join(QStringLiteral(", ")),
                             sources.join(QStringLiteral(", ")), data));
    } catch (...) {
        // A default the rows took that could not be evaluated fails as the session would.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
        if (!validateChecks)
            db.exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        if (const ESessionError failure = SqliteFailure(message); failure.nativeError() != 0)
            throw failure;
        throw;
    }
    if (!validateChecks)
        db.exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));

    // Views of later layers may name the data table: the swap must not rewrite or check them.
    db.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    if (exists)
        db.exec(QStringLiteral("DROP TABLE %1").arg(data));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, data));
    db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));

    for (const IndexDef& index : CatalogIndexes(db, table))
        CreateDataIndex(db, table, index);
    for (const DataColumn& column : columns)
        if (column.identity)
            CreateIdentityTrigger(db, table, column);
    // A check SQLite cannot evaluate refuses every write to the table rather than let a row
    // through that the server would stop.
    for (const QString& check : unevaluated) {
        const QString message =
            QStringLiteral("The sandbox server does not support the check constraint '%1' on "
                           "'%2.%3'.")
                .arg(check, table.owner, table.name);
        for (const char* event : {"INSERT", "UPDATE"})
            db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW BEGIN "
                                   "SELECT RAISE(ABORT, %4); END")
                        .arg(Quote(QStringLiteral("check#%1#%2#%3")
                                       .arg(table.id)
                                       .arg(check.toLower(), QString::fromLatin1(event).toLower())),
                             QLatin1String(event), data, SqliteDb::quoteLiteral(message)));
    }
    // The foreign keys' and rules' triggers on the old data table went with it.
    SyncForeignKeyTriggers(db);
    SyncRuleTriggers(db);
}

void CreateDataIndex(SqliteDb& db, const CatalogTable& table, const IndexDef& index) {
    QStringList parts;
    for (int i = 0; i < index.columns.size(); ++i)
        parts.append(Quote(index.columns.at(i)) +
                     (index.descending.value(i) ? QStringLiteral(" DESC") : QString()));
    const bool unique =
        index.type & (IndexType::Unique | IndexType::PrimaryKey | IndexType::UniqueKey);
    db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                     Quote(IndexObjectName(table, index.name)), DataTable(table),
                     parts.join(QStringLiteral(", "))));
}

void DropDataIndex(SqliteDb& db, const CatalogTable& table, const QString& indexName) {
    db.exec(
        QStringLiteral("DROP INDEX IF EXISTS %1").arg(Quote(IndexObjectName(table, indexName))));
}

bool HasDataTable(SqliteDb& db, const CatalogTable& table) {
    return !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name "
                                     "= ?"),
                      {DataTableName(table.owner, table.name)})
                .isNull();
}

qint64 DataRowCount(SqliteDb& db, const CatalogTable& table) {
    // System tables are catalog only: they hold no rows of their own.
    if (!HasDataTable(db, table))
        return 0;
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(DataTable(table))).toLongLong();
}

qint64 DataPageCount(SqliteDb& db, const CatalogTable& table) {
    // A server page holds 8060 bytes of row data; each row also costs its header and slot.
    QStringList lengths;
    for (const QVariantList& row : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                           {DataTableName(table.owner, table.name)}))
        lengths.append(QStringLiteral("coalesce(length(%1), 0)").arg(Quote(row.at(0).toString())));
    if (lengths.isEmpty())
        return 0;
    const qint64 bytes = db.scalar(QStringLiteral("SELECT coalesce(sum(%1 + 11), 0) FROM %2")
                                       .arg(lengths.join(QStringLiteral(" + ")), DataTable(table)))
                             .toLongLong();
    return bytes == 0 ? 0 : (bytes + 8059) / 8060;
}

qint64 WriteDelimitedFile(SqliteDb& db, const QString& select, const BulkCopyDef& copy) {
    // The query skips to the first row and stops at the last itself.
    DataExporter exporter(copy, {}, DataExporter::Range::AppliedBySource);
    const qint64 limit = exporter.rowLimit();
    if (limit != 0)
        db.query(QStringLiteral("SELECT * FROM (%1) LIMIT ? OFFSET ?").arg(select),
                 {limit, exporter.firstRow() - 1},
                 [&](const QVariantList& row) { return exporter.add(row); });
    return exporter.commit();
}

} // namespace vorn::sandbox

#include "server/sandbox/SandboxProvider.h"

#include "core/TsqlTokenizer.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxForeignKeys.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSqlFunctions.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SandboxTableCatalog.h"
#include "server/sandbox/SandboxTableData.h"

#include <stdexcept>

namespace vorn::sandbox {

namespace {

// The type as CONVERT takes it: "varchar(20)", "decimal(9, 2)", "int".
QString TypeText(SqliteDb& db, const ColumnDef& column) {
    const QString base = BaseTypeOf(db, column.datatype);
    static const QStringList sized = {"char",     "varchar", "nchar",
                                      "nvarchar", "binary",  "varbinary"};
    if (sized.contains(base))
        return column.length < 0 ? QStringLiteral("%1(max)").arg(base)
                                 : QStringLiteral("%1(%2)").arg(base).arg(column.length);
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
        return QStringLiteral("%1(%2, %3)").arg(base).arg(column.precision).arg(column.scale);
    return base;
}

bool IsTextType(const QString& base) {
    return base.endsWith(QLatin1String("char")) || base.endsWith(QLatin1String("text"));
}

} // namespace

void SandboxProvider::alterColumn(const ObjectRef& ref, const ColumnDef& def) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    const QList<ColumnDef> current = columns(ref);
    const auto old = std::find_if(current.begin(), current.end(), [&](const ColumnDef& c) {
        return c.name.compare(def.name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (old == current.end())
        RaiseServerError(4924, QStringLiteral("ALTER TABLE ALTER COLUMN failed because column '%1' "
                                              "does not exist in table '%2'.")
                                   .arg(def.name, table.name));
    const QString column = old->name;
    if (old->identity || !old->computedText.isEmpty())
        RaiseNotSupported(QStringLiteral("ALTER COLUMN of an identity or computed column"));

    // Whatever uses the column holds it as it is: keys, indexes, foreign keys either way,
    // checks that name it and its declared default.
    const auto dependent = [&](const QString& object) {
        RaiseServerErrors(
            {{5074,
              QStringLiteral("The object '%1' is dependent on column '%2'.").arg(object, column)},
             {4922, QStringLiteral("ALTER TABLE ALTER COLUMN %1 failed because one or more "
                                   "objects access this column.")
                        .arg(column)}});
    };
    for (const IndexDef& index : indexes(ref))
        for (const QString& indexed : index.columns)
            if (indexed.compare(column, Qt::CaseInsensitive) == 0)
                dependent(index.name);
    if (const QString key = ForeignKeyUsingColumn(db, table, column); !key.isEmpty())
        dependent(key);
    for (const CheckDef& check : checks(ref))
        if (MentionsColumn(check.text, column))
            dependent(check.name);
    if (!old->declaredDefaultText.isEmpty())
        dependent(old->declaredDefaultName);

    ColumnDef changed = *old;
    changed.datatype = def.datatype;
    changed.length = def.length;
    changed.precision = def.precision;
    changed.scale = def.scale;
    changed.allowNulls = def.allowNulls;
    if (!def.collation.isEmpty())
        changed.collation = def.collation;
    changed = NormalizeColumn(db, changed, table.name);

    // The rows take the new type as CONVERT gives it, except that text is never cut short and
    // a NULL fails a NOT NULL column: the first row that does not fit fails the statement.
    const QString data = SqliteDb::quoteIdentifier(DataTableName(table.owner, table.name));
    const QString quoted = SqliteDb::quoteIdentifier(column);
    const QString typeText = TypeText(db, changed);
    const QString base = BaseTypeOf(db, changed.datatype);
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT rowid, %1 FROM %2").arg(quoted, data));
    for (const QVariantList& row : rows) {
        const QVariant& value = row.at(1);
        if (value.isNull()) {
            if (!changed.allowNulls)
                RaiseServerError(515, QStringLiteral("Cannot insert the value NULL into column "
                                                     "'%1', table '%2.%3.%4'; column does not "
                                                     "allow nulls. UPDATE fails.")
                                          .arg(column, ref.database, table.owner, table.name));
            continue;
        }
        QVariant converted;
        try {
            converted = ConvertSqlValue(typeText, value);
        } catch (const std::exception& e) {
            throw SqliteFailure(QString::fromUtf8(e.what()));
        }
        if (IsTextType(base) && changed.length > 0 && value.typeId() == QMetaType::QString &&
            !value.toString().mid(changed.length).trimmed().isEmpty())
            RaiseServerError(8152, QStringLiteral("String or binary data would be truncated."));
        db.run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(data, quoted),
               {converted, row.at(0)});
    }
    db.run(QStringLiteral("UPDATE sb_columns SET datatype = ?, length = ?, precision = ?, scale = "
                          "?, nullable = ? WHERE object_id = ? AND name = ?"),
           {changed.datatype.trimmed(), changed.length, changed.precision, changed.scale,
            changed.allowNulls, table.id, column});
    RebuildDataTable(db, table, {}, false);
    transaction.commit();
}

void SandboxProvider::dropKeyConstraint(const ObjectRef& ref, const QString& constraint) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    const QList<IndexDef> all = indexes(ref);
    const auto key = std::find_if(all.begin(), all.end(), [&](const IndexDef& index) {
        return index.name.compare(constraint, Qt::CaseInsensitive) == 0 &&
               (index.type & (IndexType::PrimaryKey | IndexType::UniqueKey));
    });
    if (key == all.end())
        RaiseServerError(3728, QStringLiteral("'%1' is not a constraint.").arg(constraint));
    // A foreign key that references the key's columns (from any table, this one too) holds it.
    const auto referencing = db.rows(
        QStringLiteral("SELECT o.name, p.owner || '.' || p.name, group_concat(k.referenced_column, "
                       "char(10)) FROM sb_foreign_keys f JOIN sb_objects o ON o.id = f.object_id "
                       "JOIN sb_objects p ON p.id = o.parent_id JOIN sb_foreign_key_columns k ON "
                       "k.object_id = f.object_id WHERE f.referenced_id = ? GROUP BY o.id "
                       "ORDER BY o.id"),
        {table.id});
    QStringList keyColumns;
    for (const QString& c : key->columns)
        keyColumns.append(c.toLower());
    keyColumns.sort();
    for (const QVariantList& row : referencing) {
        QStringList referenced = row.at(2).toString().toLower().split(QLatin1Char('\n'));
        referenced.sort();
        if (referenced != keyColumns)
            continue;
        RaiseServerErrors(
            {{3725, QStringLiteral("The constraint '%1' is being referenced by table '%2', "
                                   "foreign key constraint '%3'.")
                        .arg(key->name, row.at(1).toString().section(QLatin1Char('.'), 1),
                             row.at(0).toString())},
             {3727, QStringLiteral("Could not drop constraint. See previous errors.")}});
    }
    DeleteIndex(db, table, *key);
    transaction.commit();
}

} // namespace vorn::sandbox

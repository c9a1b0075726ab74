#include "server/sandbox/SandboxCatalogReads.h"

#include "server/ReferentialActionCode.h"

#include <QStringList>

namespace vorn::sandbox {

namespace {

// The ids as an SQL list; they are integers from the catalog, so they go into the text as is
// (a bound value per table would hit SQLite's limit on parameters for large selections).
QString IdList(const QList<qint64>& ids) {
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.isEmpty() ? QStringLiteral("NULL") : parts.join(QLatin1Char(','));
}

} // namespace

QHash<qint64, QList<ColumnDef>> CatalogColumnsOf(SqliteDb& db, const QList<qint64>& tableIds) {
    QHash<qint64, QList<ColumnDef>> result;
    db.query(
        QStringLiteral(
            "SELECT c.object_id, c.name, c.datatype, c.length, c.precision, c.scale, c.nullable, "
            "c.is_identity, c.seed, c.increment, bd.name, bd.owner, br.name, br.owner, df.name, "
            "df.text, c.position, EXISTS (SELECT 1 FROM sb_indexes i JOIN sb_index_columns ic ON "
            "ic.object_id = i.object_id AND ic.index_name = i.name WHERE i.object_id = "
            "c.object_id AND (i.type & 2048) <> 0 AND ic.column_name = c.name) FROM sb_columns c "
            "LEFT JOIN sb_objects bd ON bd.id = c.default_id LEFT JOIN sb_objects br ON br.id = "
            "c.rule_id LEFT JOIN sb_objects df ON df.parent_id = c.object_id AND df.type = 'DF' "
            "AND df.column_name = c.name WHERE c.object_id IN (%1) ORDER BY c.object_id, "
            "c.position")
            .arg(IdList(tableIds)),
        {}, [&](const QVariantList& row) {
            ColumnDef column;
            column.name = row.at(1).toString();
            column.datatype = row.at(2).toString();
            column.length = row.at(3).toInt();
            column.precision = row.at(4).toInt();
            column.scale = row.at(5).toInt();
            column.allowNulls = row.at(6).toBool();
            column.identity = row.at(7).toBool();
            column.seed = row.at(8).toLongLong();
            column.increment = row.at(9).toLongLong();
            column.defaultName = row.at(10).toString();
            column.defaultOwner = row.at(11).toString();
            column.ruleName = row.at(12).toString();
            column.ruleOwner = row.at(13).toString();
            column.declaredDefaultName = row.at(14).toString();
            column.declaredDefaultText = row.at(15).toString();
            column.position = row.at(16).toInt();
            column.inPrimaryKey = row.at(17).toBool();
            result[row.at(0).toLongLong()].append(column);
            return true;
        });
    return result;
}

QHash<qint64, QList<IndexDef>> CatalogIndexesOf(SqliteDb& db, const QList<qint64>& tableIds,
                                                const QString& onlyName) {
    QHash<qint64, QList<IndexDef>> result;
    db.query(QStringLiteral("SELECT i.object_id, i.name, i.type, coalesce(i.filegroup, ''), "
                            "i.fill_factor, i.no_recompute, c.column_name, c.descending FROM "
                            "sb_indexes i LEFT JOIN sb_index_columns c ON c.object_id = "
                            "i.object_id AND c.index_name = i.name WHERE i.object_id IN (%1) AND "
                            "(? = '' OR i.name = ?) ORDER BY i.rowid, c.position")
                 .arg(IdList(tableIds)),
             {onlyName, onlyName}, [&](const QVariantList& row) {
                 QList<IndexDef>& list = result[row.at(0).toLongLong()];
                 if (list.isEmpty() || list.last().name != row.at(1).toString()) {
                     IndexDef index;
                     index.name = row.at(1).toString();
                     index.type = row.at(2).toInt();
                     index.fileGroup = row.at(3).toString();
                     index.fillFactor = row.at(4).toInt();
                     index.noRecompute = row.at(5).toBool();
                     list.append(index);
                 }
                 if (!row.at(6).isNull()) {
                     list.last().columns.append(row.at(6).toString());
                     list.last().descending.append(row.at(7).toBool());
                 }
                 return true;
             });
    return result;
}

QHash<qint64, QList<CheckDef>> CatalogChecksOf(SqliteDb& db, const QList<qint64>& tableIds) {
    QHash<qint64, QList<CheckDef>> result;
    db.query(QStringLiteral("SELECT parent_id, name, text, enabled, flags FROM sb_objects WHERE "
                            "type = 'C' AND parent_id IN (%1) ORDER BY id")
                 .arg(IdList(tableIds)),
             {}, [&](const QVariantList& row) {
                 CheckDef check;
                 check.name = row.at(1).toString();
                 check.text = row.at(2).toString();
                 check.checked = row.at(3).toBool();
                 check.excludeReplication = row.at(4).toInt() & 1;
                 result[row.at(0).toLongLong()].append(check);
                 return true;
             });
    return result;
}

QHash<qint64, QList<TriggerDef>> CatalogTriggersOf(SqliteDb& db, const QList<qint64>& tableIds) {
    QHash<qint64, QList<TriggerDef>> result;
    db.query(QStringLiteral("SELECT parent_id, name, owner, text, enabled, flags FROM sb_objects "
                            "WHERE type = 'TR' AND parent_id IN (%1) ORDER BY id")
                 .arg(IdList(tableIds)),
             {}, [&](const QVariantList& row) {
                 TriggerDef trigger;
                 trigger.name = row.at(1).toString();
                 trigger.owner = row.at(2).toString();
                 trigger.text = row.at(3).toString();
                 trigger.enabled = row.at(4).toBool();
                 trigger.type = row.at(5).toInt();
                 result[row.at(0).toLongLong()].append(trigger);
                 return true;
             });
    return result;
}

QHash<qint64, QList<ForeignKeyDef>> CatalogForeignKeysOf(SqliteDb& db,
                                                         const QList<qint64>& tableIds) {
    QHash<qint64, QList<ForeignKeyDef>> result;
    qint64 current = 0;
    db.query(QStringLiteral("SELECT o.parent_id, o.id, o.name, r.owner, r.name, f.on_delete, "
                            "f.on_update, o.enabled, o.flags, c.column_name, c.referenced_column "
                            "FROM sb_objects o JOIN sb_foreign_keys f ON f.object_id = o.id JOIN "
                            "sb_objects r ON r.id = f.referenced_id JOIN sb_foreign_key_columns c "
                            "ON c.object_id = o.id WHERE o.type = 'F' AND o.parent_id IN (%1) "
                            "ORDER BY o.id, c.position")
                 .arg(IdList(tableIds)),
             {}, [&](const QVariantList& row) {
                 QList<ForeignKeyDef>& list = result[row.at(0).toLongLong()];
                 if (list.isEmpty() || current != row.at(1).toLongLong()) {
                     current = row.at(1).toLongLong();
                     ForeignKeyDef key;
                     key.name = row.at(2).toString();
                     key.referencedOwner = row.at(3).toString();
                     key.referencedTable = row.at(4).toString();
                     key.onDelete = ReferentialActionOfCode(row.at(5).toInt());
                     key.onUpdate = ReferentialActionOfCode(row.at(6).toInt());
                     key.enabled = row.at(7).toBool();
                     key.notForReplication = row.at(8).toInt() & 1;
                     list.append(key);
                 }
                 list.last().columns.append(row.at(9).toString());
                 list.last().referencedColumns.append(row.at(10).toString());
                 return true;
             });
    return result;
}

} // namespace vorn::sandbox

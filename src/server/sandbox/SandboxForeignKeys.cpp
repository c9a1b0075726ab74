// Foreign keys: the provider's list and add operations, the catalog changes, and the SQLite
// triggers that enforce them on the data tables.
#include "server/sandbox/SandboxForeignKeys.h"

#include "server/sandbox/SandboxCatalogReads.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vorn::sandbox {

namespace {

QString Quote(const QString& name) {
    return SqliteDb::quoteIdentifier(name);
}

QString TwoPart(const QString& owner, const QString& name) {
    return owner + QLatin1Char('.') + name;
}

// Maps the enum to the integer stored in sb_foreign_keys.on_delete and on_update, which the
// trigger builders compare against. NoAction and any unlisted value give 0, Cascade gives 1,
// SetNull 2 and SetDefault 3.
int ActionCode(ReferentialAction action) {
    switch (action) {
    case ReferentialAction::Cascade:
        return 1;
    case ReferentialAction::SetNull:
        return 2;
    case ReferentialAction::SetDefault:
        return 3;
    case ReferentialAction::NoAction:
        break;
    }
    return 0;
}

// One enabled foreign key with everything its triggers need.
struct EnforcedKey {
    // Catalog id of the key's sb_objects row. It is also the number inside the key's trigger
    // names.
    qint64 id = 0;
    QString name;
    CatalogTable child;
    CatalogTable parent;
    QStringList columns;
    QStringList referencedColumns;
    QStringList comparisons;   // per column pair: "" or " COLLATE NOCASE" for text keys
    QStringList childDefaults; // per referencing column: its SQLite default, or NULL
    // Action codes as produced by ActionCode, read back from sb_foreign_keys.
    int onDelete = 0;
    int onUpdate = 0;
};

// The query yields one row per key column, ordered by key id and then position, so the rows of one
// key are adjacent. A new EnforcedKey starts whenever the id changes, and each row appends one
// column pair. For example, a two-column key with id 7 gives two rows and one EnforcedKey with two
// entries in every list. The left joins keep a key column even when it has no catalog column, user
// type or default constraint.
QList<EnforcedKey> EnabledKeys(SqliteDb& db) {
    QList<EnforcedKey> keys;
    const auto rows = db.rows(QStringLiteral(
        "SELECT o.id, o.name, c.id, c.owner, c.name, p.id, p.owner, p.name, f.on_delete, "
        "f.on_update, k.column_name, k.referenced_column, coalesce(t.base_type, col.datatype), "
        "d.text FROM sb_objects o JOIN sb_foreign_keys f ON f.object_id = o.id JOIN sb_objects c "
        "ON c.id = o.parent_id JOIN sb_objects p ON p.id = f.referenced_id JOIN "
        "sb_foreign_key_columns k ON k.object_id = o.id LEFT JOIN sb_columns col ON "
        "col.object_id = c.id AND col.name = k.column_name LEFT JOIN sb_types t ON t.name = "
        "col.datatype LEFT JOIN sb_objects d ON d.parent_id = c.id AND d.type = 'DF' AND "
        "d.column_name = k.column_name WHERE o.type = 'F' AND o.enabled = 1 ORDER BY o.id, "
        "k.position"));
    for (const QVariantList& row : rows) {
        // Relies on ORDER BY o.id: a key whose rows were not contiguous would be split into
        // several entries.
        if (keys.isEmpty() || keys.last().id != row.at(0).toLongLong()) {
            EnforcedKey key;
            key.id = row.at(0).toLongLong();
            key.name = row.at(1).toString();
            key.child = CatalogTable{
                row.at(2).toLongLong(), row.at(3).toString(), row.at(4).toString(), {}};
            key.parent = CatalogTable{
                row.at(5).toLongLong(), row.at(6).toString(), row.at(7).toString(), {}};
            key.onDelete = row.at(8).toInt();
            key.onUpdate = row.at(9).toInt();
            keys.append(key);
        }
        EnforcedKey& key = keys.last();
        key.columns.append(row.at(10).toString());
        key.referencedColumns.append(row.at(11).toString());
        // A pair whose referencing column maps to the SQLite TEXT type compares with NOCASE. So a
        // child value 'abc' finds a parent 'ABC', both in the triggers and in the WITH CHECK scan.
        key.comparisons.append(SqliteColumnType(row.at(12).toString()) == QLatin1String("TEXT")
                                   ? QStringLiteral(" COLLATE NOCASE")
                                   : QString());
        // The value used by SET DEFAULT comes from the column's DF constraint text. An empty
        // result becomes the literal NULL; anything else is parenthesised so it can be spliced as
        // a value into an UPDATE SET list.
        const QString fallback =
            SqliteDefaultExpression(db, key.child, row.at(10).toString(), row.at(13).toString());
        key.childDefaults.append(fallback.isEmpty() ? QStringLiteral("NULL")
                                                    : QStringLiteral("(%1)").arg(fallback));
    }
    return keys;
}

// SQL Server's wording of a conflict: the statement, the kind of constraint as seen from the
// side that failed, and where the conflicting rows are (the column only for one-column keys).
QString ConflictText(const QString& statement, bool fromReferencing, const EnforcedKey& key,
                     const QString& database) {
    // A key on a table that references itself switches to the SAME TABLE wordings.
    const bool sameTable = key.child.id == key.parent.id;
    const QString kind =
        fromReferencing
            ? (sameTable ? QStringLiteral("FOREIGN KEY SAME TABLE") : QStringLiteral("FOREIGN KEY"))
            : (sameTable ? QStringLiteral("SAME TABLE REFERENCE") : QStringLiteral("REFERENCE"));
    // When the referencing row failed (an insert or update on the child), the message points at
    // the parent table and its referenced columns. When the parent side failed, it points at the
    // child table and its referencing columns.
    const CatalogTable& where = fromReferencing ? key.parent : key.child;
    const QStringList& columns = fromReferencing ? key.referencedColumns : key.columns;
    QString text = QStringLiteral("The %1 statement conflicted with the %2 constraint \"%3\". "
                                  "The conflict occurred in database \"%4\", table \"%5\"")
                       .arg(statement, kind, key.name, database, TwoPart(where.owner, where.name));
    // Only a one-column key names its column. A two-column key ends right after the table name.
    if (columns.size() == 1)
        text += QStringLiteral(", column '%1'").arg(columns.first());
    return text + QLatin1Char('.');
}

// "a.x = b.y AND ..." over the key's column pairs.
QString Match(const EnforcedKey& key, const QString& child, const QString& parent) {
    QStringList parts;
    // Builds one comparison per pair, with the pair's collation suffix after the parent column.
    // For example, child "c", parent "p" and a text column x→y give c."x" = p."y" COLLATE NOCASE.
    for (int i = 0; i < key.columns.size(); ++i)
        parts.append(QStringLiteral("%1.%2 = %3.%4%5")
                         .arg(child, Quote(key.columns.at(i)), parent,
                              Quote(key.referencedColumns.at(i)), key.comparisons.at(i)));
    return parts.join(QStringLiteral(" AND "));
}

// A key with any NULL column is not checked. Every check ANDs this list in first, e.g. NEW."a" IS
// NOT NULL AND NEW."b" IS NOT NULL.
QString AllSet(const QStringList& columns, const QString& row) {
    QStringList parts;
    for (const QString& column : columns)
        parts.append(QStringLiteral("%1.%2 IS NOT NULL").arg(row, Quote(column)));
    return parts.join(QStringLiteral(" AND "));
}

// IS NOT treats NULL as a value, so a change from NULL to 5 or from 5 to NULL counts as a change.
// The parentheses keep the OR list intact when it is ANDed into a WHEN clause.
QString Changed(const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns)
        parts.append(QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(Quote(column)));
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Used in UPDATE OF, so an update trigger fires only when the statement assigns one of these
// columns.
QString QuotedList(const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns)
        parts.append(Quote(column));
    return parts.join(QStringLiteral(", "));
}

// The SET list of an action on the referencing rows: new key values (cascade), NULL or the
// columns' defaults.
QString ActionSet(const EnforcedKey& key, int action) {
    // Code 1 copies the parent's NEW value, so it is only meaningful inside an update trigger; the
    // cascade-delete branch never calls this. Code 3 takes the stored child defaults. Code 2, or
    // any other code, sets NULL.
    QStringList parts;
    for (int i = 0; i < key.columns.size(); ++i) {
        QString value = QStringLiteral("NULL");
        if (action == 1)
            value = QStringLiteral("NEW.") + Quote(key.referencedColumns.at(i));
        else if (action == 3)
            value = key.childDefaults.at(i);
        parts.append(QStringLiteral("%1 = %2").arg(Quote(key.columns.at(i)), value));
    }
    return parts.join(QStringLiteral(", "));
}

// Builds up to four triggers for one key, named fk#<id>#insert, #update, #delete and #rekey;
// SyncForeignKeyTriggers finds them again by the fk# prefix. The child-side pair aborts a row that
// points at no parent. The parent-side pair either aborts, or cascades, nulls or defaults the
// referencing rows, depending on the key's action codes.
void CreateTriggers(SqliteDb& db, const EnforcedKey& key, const QString& database) {
    // Triggers are attached to the data tables named by DataTableName, not to catalog rows.
    const QString child = Quote(DataTableName(key.child.owner, key.child.name));
    const QString parent = Quote(DataTableName(key.parent.owner, key.parent.name));
    const auto name = [&](const char* suffix) {
        return Quote(QStringLiteral("fk#%1#%2").arg(key.id).arg(QLatin1String(suffix)));
    };
    // The abort message uses ConflictText's wording, so IsForeignKeyConflict can recognise it
    // after SQLite reports the failure.
    const auto raise = [&](const QString& statement, bool fromReferencing) {
        return QStringLiteral("SELECT RAISE(ABORT, %1);")
            .arg(SqliteDb::quoteLiteral(ConflictText(statement, fromReferencing, key, database)));
    };
    // True when every referencing column of the new row is set and no parent row matches all
    // pairs.
    const QString missingParent = QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3)")
                                      .arg(AllSet(key.columns, QStringLiteral("NEW")), parent,
                                           Match(key, QStringLiteral("NEW"), parent));
    db.exec(
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN %3 BEGIN %4 END")
            .arg(name("insert"), child, missingParent, raise(QStringLiteral("INSERT"), true)));
    // Same check as the insert trigger, but it fires only when the UPDATE assigns a referencing
    // column.
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 "
                           "BEGIN %5 END")
                .arg(name("update"), QuotedList(key.columns), child, missingParent,
                     raise(QStringLiteral("UPDATE"), true)));

    // True when some child row still holds the parent row's OLD key values. For example, deleting
    // parent id 5 while a child row has parent_id 5 makes it true.
    const QString referencedByOld = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                        .arg(child, Match(key, child, QStringLiteral("OLD")));
    const QString whereOld = Match(key, child, QStringLiteral("OLD"));
    // NoAction aborts BEFORE the delete. Cascade deletes the matching child rows AFTER the parent
    // row is gone. SetNull and SetDefault update the matching child rows through ActionSet.
    if (key.onDelete == 0)
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 FOR EACH ROW WHEN %3 "
                               "BEGIN %4 END")
                    .arg(name("delete"), parent, referencedByOld,
                         raise(QStringLiteral("DELETE"), false)));
    else if (key.onDelete == 1)
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW BEGIN DELETE "
                               "FROM %3 WHERE %4; END")
                    .arg(name("delete"), parent, child, whereOld));
    else
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 FOR EACH ROW BEGIN UPDATE %3 "
                               "SET %4 WHERE %5; END")
                    .arg(name("delete"), parent, child, ActionSet(key, key.onDelete), whereOld));

    // The rekey trigger reacts only when a referenced value actually changes. Rewriting a parent
    // key to the same value passes even while children point at it.
    const QString changed = Changed(key.referencedColumns);
    // NoAction aborts a changed, still-referenced key. The other actions run after the update and
    // rewrite the child rows that matched the OLD values, using NEW values for cascade.
    if (key.onUpdate == 0)
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 "
                               "AND %5 BEGIN %6 END")
                    .arg(name("rekey"), QuotedList(key.referencedColumns), parent, changed,
                         referencedByOld, raise(QStringLiteral("UPDATE"), false)));
    else
        db.exec(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 "
                               "BEGIN UPDATE %5 SET %6 WHERE %7; END")
                    .arg(name("rekey"), QuotedList(key.referencedColumns), parent, changed, child,
                         ActionSet(key, key.onUpdate), whereOld));
}

// The referenced columns a key may name: those of the primary key or of a unique index whose
// columns are exactly these (in any order).
bool IsCandidateKey(SqliteDb& db, qint64 tableId, const QStringList& columns) {
    // Only unique, primary-key or unique-key indexes with the same column count are considered.
    // Membership is case-insensitive and order-free, so a primary key (a, b) accepts ["B", "A"].
    for (const IndexDef& index : CatalogIndexesOf(db, {tableId}).value(tableId)) {
        if (!(index.type & (IndexType::Unique | IndexType::PrimaryKey | IndexType::UniqueKey)) ||
            index.columns.size() != columns.size())
            continue;
        bool all = true;
        for (const QString& column : columns)
            all = all && index.columns.contains(column, Qt::CaseInsensitive);
        if (all)
            return true;
    }
    return false;
}

// The catalog spelling, base type and nullability of a table's columns, by lower-cased name.
struct ColumnInfo {
    // Column spelling as stored in the catalog; the hash key holds the lower-cased form.
    QString name;
    // User types resolve to their base type through sb_types; other columns keep their declared
    // datatype.
    QString baseType;
    bool nullable = true;
};

// Keyed by lower-cased name so lookups ignore case, while the value keeps the catalog spelling to
// be written back into the key.
QHash<QString, ColumnInfo> ColumnsOf(SqliteDb& db, qint64 tableId) {
    QHash<QString, ColumnInfo> columns;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT c.name, coalesce(t.base_type, c.datatype), c.nullable FROM "
                                "sb_columns c LEFT JOIN sb_types t ON t.name = c.datatype WHERE "
                                "c.object_id = ?"),
                 {tableId}))
        columns.insert(row.at(0).toString().toLower(),
                       ColumnInfo{row.at(0).toString(), row.at(1).toString(), row.at(2).toBool()});
    return columns;
}

} // namespace

// Rebuilds every foreign-key trigger from the catalog: all fk# triggers are dropped first, then
// triggers are created for each enabled key. A key gets no triggers unless both its child and its
// parent have a data table. The database name is read only when there is at least one key to
// enforce.
void SyncForeignKeyTriggers(SqliteDb& db) {
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name "
                                "LIKE 'fk#%'")))
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Quote(row.at(0).toString())));
    const QList<EnforcedKey> keys = EnabledKeys(db);
    if (keys.isEmpty())
        return;
    const QString database =
        db.scalar(QStringLiteral("SELECT value FROM sb_database WHERE key = 'name'")).toString();
    for (const EnforcedKey& key : keys)
        if (HasDataTable(db, key.child) && HasDataTable(db, key.parent))
            CreateTriggers(db, key, database);
}

// Returns the name of the lowest-id key that references the table, or an empty string when there
// is none. With includeSelf false, keys defined on the table itself are skipped.
QString ReferencingForeignKey(SqliteDb& db, const CatalogTable& table, bool includeSelf) {
    const auto rows = db.rows(QStringLiteral("SELECT o.name FROM sb_foreign_keys f JOIN "
                                             "sb_objects o ON o.id = f.object_id WHERE "
                                             "f.referenced_id = ? AND (? OR o.parent_id <> ?) "
                                             "ORDER BY o.id LIMIT 1"),
                              {table.id, includeSelf, table.id});
    return rows.isEmpty() ? QString() : rows.first().at(0).toString();
}

// Finds the lowest-id key that uses the column, either as a referencing column of this table or as
// a referenced column in this table. Returns an empty string when no key matches.
QString ForeignKeyUsingColumn(SqliteDb& db, const CatalogTable& table, const QString& column) {
    return db
        .scalar(QStringLiteral("SELECT o.name FROM sb_foreign_key_columns k JOIN sb_foreign_keys "
                               "f ON f.object_id = k.object_id JOIN sb_objects o ON o.id = "
                               "k.object_id WHERE (o.parent_id = ? AND k.column_name = ?) OR "
                               "(f.referenced_id = ? AND k.referenced_column = ?) ORDER BY o.id "
                               "LIMIT 1"),
                {table.id, column, table.id, column})
        .toString();
}

// A zero affected-row count means no key of that name exists on this table. The resync afterwards
// removes the dropped key's triggers.
void DropCatalogForeignKey(SqliteDb& db, const CatalogTable& table, const QString& name) {
    if (db.run(QStringLiteral("DELETE FROM sb_objects WHERE parent_id = ? AND type = 'F' AND "
                              "name = ?"),
               {table.id, name}) == 0)
        RaiseServerError(3728, QStringLiteral("'%1' is not a constraint.").arg(name));
    SyncForeignKeyTriggers(db);
}

// A zero affected-row count means no key of that name exists on this table, which raises an error
// before any trigger change.
void EnableCatalogForeignKey(SqliteDb& db, const CatalogTable& table, const QString& name,
                             bool enabled) {
    if (db.run(QStringLiteral("UPDATE sb_objects SET enabled = ? WHERE parent_id = ? AND type = "
                              "'F' AND name = ?"),
               {enabled, table.id, name}) == 0)
        RaiseServerError(4917, QStringLiteral("Constraint '%1' does not exist.").arg(name));
    // Re-enabling checks new rows only, as ALTER TABLE ... CHECK CONSTRAINT does.
    SyncForeignKeyTriggers(db);
}

// Matches the start of any message ConflictText can produce, and also MERGE. The anchor at ^ keeps
// a mention further inside a message from counting.
bool IsForeignKeyConflict(const QString& message) {
    static const QRegularExpression conflict(
        QStringLiteral("^The (?:INSERT|UPDATE|DELETE|MERGE) statement conflicted with the "
                       "(?:FOREIGN KEY|REFERENCE|FOREIGN KEY SAME TABLE|SAME TABLE REFERENCE) "
                       "constraint \""));
    return conflict.match(message).hasMatch();
}

// Reads the keys from the catalog only. A table with no keys gives an empty list through value().
QList<ForeignKeyDef> SandboxProvider::foreignKeys(const ObjectRef& ref) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    return CatalogForeignKeysOf(db, {table.id}).value(table.id);
}

// Validation, catalog inserts, the WITH CHECK scan and the trigger rebuild all run inside one
// transaction, which is committed only at the end.
void SandboxProvider::addForeignKey(const ObjectRef& ref, const ForeignKeyDef& def) {
    requireConnected();
    SqliteDb& db = databaseDb(ref.database);
    Transaction transaction(db);
    const CatalogTable table = RequireCatalogTable(db, ref.owner, ref.name);
    // An unqualified referenced table is looked up under the referencing table's owner.
    const QString owner = def.referencedOwner.isEmpty() ? table.owner : def.referencedOwner;
    const auto referenced = FindCatalogTable(db, owner, def.referencedTable);
    // Without a name, the key is called FK_<table>_<referenced table>, e.g. FK_Orders_Customers.
    // The name is settled before the table check so that the error message can include it.
    QString name = def.name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("FK_%1_%2").arg(table.name, def.referencedTable);
    if (!referenced)
        RaiseServerError(1767, QStringLiteral("Foreign key '%1' references invalid table '%2'.")
                                   .arg(name, TwoPart(owner, def.referencedTable)));
    // The name must be unique among all objects of the owner, not only among keys.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE owner = ? AND name = ?"),
                   {table.owner, name})
             .isNull())
        RaiseAlreadyExists(name);

    const QHash<QString, ColumnInfo> own = ColumnsOf(db, table.id);
    const QHash<QString, ColumnInfo> theirs = ColumnsOf(db, referenced->id);
    QStringList referencedColumns = def.referencedColumns;
    // With no column list, the referenced table's primary-key columns are used. If it has no
    // primary key, the list stays empty and the count check below fails.
    if (referencedColumns.isEmpty()) // REFERENCES table: its primary key
        for (const IndexDef& index : CatalogIndexesOf(db, {referenced->id}).value(referenced->id))
            if (index.type & IndexType::PrimaryKey)
                referencedColumns = index.columns;
    // Also rejects an empty referencing list, so every key has at least one column pair.
    if (def.columns.isEmpty() || def.columns.size() != referencedColumns.size())
        RaiseServerError(8139, QStringLiteral("Number of referencing columns in foreign key "
                                              "differs from number of referenced columns, table "
                                              "'%1'.")
                                   .arg(TwoPart(table.owner, table.name)));
    QStringList columns;
    // Each pair is resolved case-insensitively and rewritten to the catalog spelling. The pair
    // must share a base type, and a SET NULL action on either event needs every referencing column
    // to be nullable.
    for (int i = 0; i < def.columns.size(); ++i) {
        const auto mine = own.constFind(def.columns.at(i).toLower());
        if (mine == own.constEnd())
            RaiseServerError(1769, QStringLiteral("Foreign key '%1' references invalid column "
                                                  "'%2' in referencing table '%3'.")
                                       .arg(name, def.columns.at(i), table.name));
        const auto other = theirs.constFind(referencedColumns.at(i).toLower());
        if (other == theirs.constEnd())
            RaiseServerError(1770, QStringLiteral("Foreign key '%1' references invalid column "
                                                  "'%2' in referenced table '%3'.")
                                       .arg(name, referencedColumns.at(i), referenced->name));
        if (mine->baseType.compare(other->baseType, Qt::CaseInsensitive) != 0)
            RaiseServerError(1778, QStringLiteral("Column '%1.%2' is not the same data type as "
                                                  "referencing column '%3.%4' in foreign key "
                                                  "'%5'.")
                                       .arg(TwoPart(referenced->owner, referenced->name),
                                            other->name, table.name, mine->name, name));
        const bool nulling = def.onDelete == ReferentialAction::SetNull ||
                             def.onUpdate == ReferentialAction::SetNull;
        if (nulling && !mine->nullable)
            RaiseServerError(1761, QStringLiteral("Cannot create the foreign key \"%1\" with the "
                                                  "SET NULL referential action, because one or "
                                                  "more referencing columns are not nullable.")
                                       .arg(name));
        columns.append(mine->name);
        referencedColumns[i] = other->name;
    }
    // Runs after resolution, so the check sees the catalog spellings of the referenced columns.
    if (!IsCandidateKey(db, referenced->id, referencedColumns))
        RaiseServerError(1776, QStringLiteral("There are no primary or candidate keys in the "
                                              "referenced table '%1' that match the referencing "
                                              "column list in the foreign key '%2'.")
                                   .arg(TwoPart(referenced->owner, referenced->name), name));

    // The created time is stored as text with milliseconds. The flags column holds 1 for NOT FOR
    // REPLICATION and 0 otherwise.
    db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, parent_id, created, enabled, "
                          "flags) VALUES (?, ?, 'F', ?, ?, ?, ?)"),
           {name, table.owner, table.id,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
            def.enabled, def.notForReplication ? 1 : 0});
    // The new object's id links the sb_foreign_keys and column rows, and it later names the key's
    // triggers.
    const qint64 id = db.lastInsertId();
    db.run(QStringLiteral("INSERT INTO sb_foreign_keys (object_id, referenced_id, on_delete, "
                          "on_update) VALUES (?, ?, ?, ?)"),
           {id, referenced->id, ActionCode(def.onDelete), ActionCode(def.onUpdate)});
    // Positions start at 1 and give the order EnabledKeys reads the pairs back in.
    for (int i = 0; i < columns.size(); ++i)
        db.run(QStringLiteral("INSERT INTO sb_foreign_key_columns (object_id, position, "
                              "column_name, referenced_column) VALUES (?, ?, ?, ?)"),
               {id, i + 1, columns.at(i), referencedColumns.at(i)});

    // WITH CHECK: the rows already there must satisfy the key.
    if (def.enabled && def.checkExistingRows && HasDataTable(db, table) &&
        HasDataTable(db, *referenced)) {
        // The new key is reloaded through EnabledKeys to get its collations; only the entry with
        // the new id is checked.
        for (const EnforcedKey& key : EnabledKeys(db)) {
            if (key.id != id)
                continue;
            // Aliases keep the two sides apart when a table references itself.
            const QVariant conflict = db.scalar(
                QStringLiteral("SELECT 1 FROM %1 AS c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 "
                               "AS p WHERE %4) LIMIT 1")
                    .arg(Quote(DataTableName(table.owner, table.name)),
                         AllSet(key.columns, QStringLiteral("c")),
                         Quote(DataTableName(referenced->owner, referenced->name)),
                         Match(key, QStringLiteral("c"), QStringLiteral("p"))));
            // Any existing child row with all key columns set and no matching parent fails the
            // whole ALTER TABLE with the same conflict wording the triggers use.
            if (!conflict.isNull())
                RaiseServerError(
                    547, ConflictText(QStringLiteral("ALTER TABLE"), true, key, ref.database));
        }
    }
    // Triggers are rebuilt, including any for the new enabled key, before the transaction commits.
    SyncForeignKeyTriggers(db);
    transaction.commit();
}

} // namespace vorn::sandbox

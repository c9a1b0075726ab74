#include "server/sandbox/SandboxDdlReader.h"

#include <QSet>

namespace vorn::sandbox {

bool DdlReader::createTable() {
    m_i += 2;
    const auto [owner, name] = objectName();
    TableDef table;
    table.owner = owner;
    table.name = name;
    QList<ColumnDef> columns;
    QList<IndexDef> keys;
    QList<CheckDef> checks;
    QList<ForeignKeyDef> foreignKeys;
    QSet<QString>
        nullableByDefault; // lower-cased names of columns that do not say NULL or NOT NULL
    expectSymbol(u'(');
    do {
        if (is("CONSTRAINT") || is("PRIMARY") || is("UNIQUE") || is("CHECK") || is("FOREIGN")) {
            QString constraintName;
            if (accept("CONSTRAINT"))
                constraintName = this->name();
            tableConstraint(constraintName, keys, checks, foreignKeys);
            continue;
        }
        ColumnDef column;
        column.name = this->name();
        if (!columnDefinition(column, keys, checks, foreignKeys))
            nullableByDefault.insert(column.name.toLower());
        columns.append(column);
    } while (acceptSymbol(u','));
    expectSymbol(u')');
    // A primary key's columns that do not say NULL or NOT NULL are NOT NULL, as on a server.
    for (const IndexDef& key : keys)
        if (key.type & IndexType::PrimaryKey)
            for (ColumnDef& column : columns)
                if (key.columns.contains(column.name, Qt::CaseInsensitive) &&
                    nullableByDefault.contains(column.name.toLower()))
                    column.allowNulls = false;
    while (!atEnd()) {
        if (accept("ON")) {
            table.fileGroup = this->name();
        } else if (accept("TEXTIMAGE_ON")) {
            table.textFileGroup = this->name();
        } else {
            syntaxError();
        }
    }
    m_provider.createTable(m_database, table, columns);
    // The keys and constraints follow the table, each as the object model adds it; a failing one
    // takes the new table away again, so the statement acts whole or not at all.
    const QString actualOwner = owner.isEmpty() ? QStringLiteral("dbo") : owner;
    const ObjectRef tableRef = ref(actualOwner, name);
    try {
        for (IndexDef key : keys) {
            if (key.name.isEmpty())
                key.name = QStringLiteral("%1_%2").arg((key.type & IndexType::PrimaryKey)
                                                           ? QStringLiteral("PK")
                                                           : QStringLiteral("UQ"),
                                                       name);
            if (key.fileGroup.isEmpty())
                key.fileGroup = table.fileGroup;
            m_provider.createIndex(tableRef, key);
        }
        for (const CheckDef& check : checks)
            m_provider.addCheck(tableRef, check);
        for (const ForeignKeyDef& key : foreignKeys)
            m_provider.addForeignKey(tableRef, key);
    } catch (...) {
        m_provider.drop(ObjectKind::Table, tableRef);
        throw;
    }
    return true;
}

bool DdlReader::columnDefinition(ColumnDef& column, QList<IndexDef>& keys, QList<CheckDef>& checks,
                                 QList<ForeignKeyDef>& foreignKeys) {
    if (accept("AS")) { // computed column
        column.computedText = isSymbol(u'(') ? parenthesized() : QString();
        if (column.computedText.isEmpty())
            syntaxError();
        column.datatype = QStringLiteral("int");
        while (accept("PERSISTED")) {
        }
        return true; // a computed column's nullability is the server's to work out
    }
    const int typeStart = m_i;
    const auto type = ReadTypeDecl(m_t, m_i);
    if (!type || m_i > m_last) {
        m_i = typeStart;
        syntaxError();
    }
    column.datatype = type->name;
    // Precision and scale belong to decimal and numeric; the others take a length.
    const bool exact = type->name.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0 ||
                       type->name.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0;
    column.length = exact ? 0 : (type->length == -2 ? -1 : qMax(type->length, 0));
    column.precision = exact ? qMax(type->precision, 0) : 0;
    column.scale = exact ? qMax(type->scale, 0) : 0;
    column.allowNulls = true;
    bool nullStated = false;
    while (!atEnd() && !isSymbol(u',') && !isSymbol(u')')) {
        if (accept("COLLATE")) {
            column.collation = name();
        } else if (accept("IDENTITY")) {
            column.identity = true;
            if (acceptSymbol(u'(')) {
                column.seed = integer();
                expectSymbol(u',');
                column.increment = integer();
                expectSymbol(u')');
            }
            column.allowNulls = false;
        } else if (accept("NOT")) {
            if (accept("FOR")) {
                expect("REPLICATION");
            } else {
                expect("NULL");
                column.allowNulls = false;
                nullStated = true;
            }
        } else if (accept("NULL")) {
            column.allowNulls = true;
            nullStated = true;
        } else if (accept("ROWGUIDCOL")) {
            unsupported(QStringLiteral("ROWGUIDCOL"));
        } else {
            QString constraintName;
            if (accept("CONSTRAINT"))
                constraintName = name();
            if (accept("DEFAULT")) {
                column.declaredDefaultName = constraintName;
                column.declaredDefaultText = defaultValue();
                continue;
            }
            tableConstraint(constraintName, keys, checks, foreignKeys, column.name);
        }
    }
    return nullStated;
}

void DdlReader::tableConstraint(const QString& constraintName, QList<IndexDef>& keys,
                                QList<CheckDef>& checks, QList<ForeignKeyDef>& foreignKeys,
                                const QString& column) {
    if (is("PRIMARY") || is("UNIQUE")) {
        IndexDef key;
        key.name = constraintName;
        const bool primary = accept("PRIMARY");
        if (primary)
            expect("KEY");
        else
            expect("UNIQUE");
        key.type = primary ? (IndexType::PrimaryKey | IndexType::Unique | IndexType::Clustered)
                           : (IndexType::UniqueKey | IndexType::Unique);
        if (accept("CLUSTERED"))
            key.type |= IndexType::Clustered;
        else if (accept("NONCLUSTERED"))
            key.type &= ~IndexType::Clustered;
        if (column.isEmpty()) {
            columnList(key.columns, &key.descending);
        } else {
            key.columns = {column};
            key.descending = {false};
        }
        indexOptions(key);
        keys.append(key);
        return;
    }
    if (accept("CHECK")) {
        CheckDef check;
        check.name = constraintName;
        if (accept("NOT")) {
            expect("FOR");
            expect("REPLICATION");
            check.excludeReplication = true;
        }
        check.text = parenthesized();
        checks.append(check);
        return;
    }
    if (is("FOREIGN") || is("REFERENCES")) {
        ForeignKeyDef key;
        key.name = constraintName;
        if (accept("FOREIGN")) {
            expect("KEY");
            columnList(key.columns);
        } else {
            key.columns = {column};
        }
        expect("REFERENCES");
        const auto [owner, table] = objectName();
        key.referencedOwner = owner;
        key.referencedTable = table;
        if (isSymbol(u'('))
            columnList(key.referencedColumns);
        referentialActions(key);
        foreignKeys.append(key);
        return;
    }
    syntaxError();
}

void DdlReader::referentialActions(ForeignKeyDef& key) {
    while (true) {
        if (accept("NOT")) {
            expect("FOR");
            expect("REPLICATION");
            key.notForReplication = true;
            continue;
        }
        if (!is("ON") || m_i + 1 >= m_last || !IsAnyWord(m_t.at(m_i + 1), {"DELETE", "UPDATE"}))
            return;
        ++m_i;
        const bool onDelete = accept("DELETE");
        if (!onDelete)
            expect("UPDATE");
        ReferentialAction action = ReferentialAction::NoAction;
        if (accept("CASCADE")) {
            action = ReferentialAction::Cascade;
        } else if (accept("NO")) {
            expect("ACTION");
        } else if (accept("SET")) {
            if (accept("NULL"))
                action = ReferentialAction::SetNull;
            else {
                expect("DEFAULT");
                action = ReferentialAction::SetDefault;
            }
        } else {
            syntaxError();
        }
        (onDelete ? key.onDelete : key.onUpdate) = action;
    }
}

void DdlReader::indexOptions(IndexDef& index) {
    while (!atEnd()) {
        if (accept("WITH")) {
            const bool parenthesised = acceptSymbol(u'(');
            do {
                const QString option = name().toUpper();
                bool on = true;
                int number = 0;
                if (acceptSymbol(u'=')) {
                    if (is("ON") || is("OFF"))
                        on = m_t.at(m_i++).isWord(QLatin1StringView("ON"));
                    else if (!atEnd() && cur().kind == CodeTokenKind::Number)
                        number = m_t.at(m_i++).text.toInt();
                    else
                        syntaxError();
                }
                if (option == QLatin1String("FILLFACTOR"))
                    index.fillFactor = number;
                else if (option == QLatin1String("PAD_INDEX"))
                    index.type =
                        on ? index.type | IndexType::PadIndex : index.type & ~IndexType::PadIndex;
                else if (option == QLatin1String("STATISTICS_NORECOMPUTE"))
                    index.noRecompute = on;
                else if (option == QLatin1String("IGNORE_DUP_KEY"))
                    index.type = on ? index.type | IndexType::IgnoreDuplicateKeys
                                    : index.type & ~IndexType::IgnoreDuplicateKeys;
                else if (option == QLatin1String("DROP_EXISTING"))
                    index.type = on ? index.type | IndexType::DropExisting
                                    : index.type & ~IndexType::DropExisting;
                else if (option == QLatin1String("SORT_IN_TEMPDB") ||
                         option == QLatin1String("ONLINE") ||
                         option == QLatin1String("ALLOW_ROW_LOCKS") ||
                         option == QLatin1String("ALLOW_PAGE_LOCKS"))
                    ; // how the server builds the index: nothing the sandbox keeps
                else
                    unsupported(QStringLiteral("the index option %1").arg(option));
            } while (acceptSymbol(u','));
            if (parenthesised)
                expectSymbol(u')');
            continue;
        }
        if (is("ON") && m_i + 1 < m_last && m_t.at(m_i + 1).isIdentifier() &&
            !IsAnyWord(m_t.at(m_i + 1), {"DELETE", "UPDATE"})) {
            ++m_i;
            index.fileGroup = name();
            continue;
        }
        return;
    }
}

bool DdlReader::createIndex() {
    ++m_i; // CREATE
    IndexDef index;
    if (accept("UNIQUE"))
        index.type |= IndexType::Unique;
    if (accept("CLUSTERED"))
        index.type |= IndexType::Clustered;
    else
        accept("NONCLUSTERED");
    expect("INDEX");
    index.name = name();
    expect("ON");
    const auto [owner, table] = objectName();
    columnList(index.columns, &index.descending);
    indexOptions(index);
    if (!atEnd())
        syntaxError();
    const ObjectRef tableRef = ref(owner, table);
    const auto found =
        code::FindObject(m_provider.databaseDb(m_database), owner, table, {QStringLiteral("U")});
    if (found)
        requireOwner(found->owner, QStringLiteral("table"), table);
    m_provider.createIndex(found ? ref(found->owner, found->name) : tableRef, index);
    return true;
}

} // namespace vorn::sandbox

#include "server/sandbox/SandboxDdlReader.h"

namespace vorn::sandbox {

bool DdlReader::alterTable() {
    m_i += 2;
    const auto [owner, name] = objectName();
    const code::ObjectRow table =
        requireObject(owner, name, {QStringLiteral("U")}, QStringLiteral("table"));
    const ObjectRef tableRef = ref(table.owner, table.name);
    auto child = [&](const QString& childName) {
        return ObjectRef{m_database, {}, childName, table.owner, table.name};
    };
    bool checkExisting = true;
    bool checkGiven = false;
    if (accept("WITH")) {
        checkGiven = true;
        if (accept("NOCHECK"))
            checkExisting = false;
        else
            expect("CHECK");
    }
    if (accept("ADD")) {
        QList<IndexDef> keys;
        QList<CheckDef> checks;
        QList<ForeignKeyDef> foreignKeys;
        do {
            if (is("CONSTRAINT") || is("PRIMARY") || is("UNIQUE") || is("CHECK") || is("FOREIGN")) {
                QString constraintName;
                if (accept("CONSTRAINT"))
                    constraintName = this->name();
                if (accept("DEFAULT")) {
                    const QString text = defaultValue();
                    expect("FOR");
                    const QString column = this->name();
                    m_provider.setProperty(ObjectKind::Column, child(column),
                                           Property::DeclaredDefault,
                                           QStringList{constraintName, text});
                    continue;
                }
                tableConstraint(constraintName, keys, checks, foreignKeys);
                continue;
            }
            ColumnDef column;
            column.name = this->name();
            columnDefinition(column, keys, checks, foreignKeys);
            m_provider.addColumn(tableRef, column);
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        for (IndexDef key : keys) {
            if (key.name.isEmpty())
                key.name = QStringLiteral("%1_%2").arg((key.type & IndexType::PrimaryKey)
                                                           ? QStringLiteral("PK")
                                                           : QStringLiteral("UQ"),
                                                       table.name);
            m_provider.createIndex(tableRef, key);
        }
        for (CheckDef check : checks) {
            check.checkExistingRows = checkExisting;
            m_provider.addCheck(tableRef, check);
        }
        for (ForeignKeyDef key : foreignKeys) {
            key.checkExistingRows = checkExisting;
            m_provider.addForeignKey(tableRef, key);
        }
        return true;
    }
    if (checkGiven && !is("CHECK") && !is("NOCHECK"))
        syntaxError();
    if (accept("DROP")) {
        do {
            if (accept("COLUMN")) {
                m_provider.drop(ObjectKind::Column, child(this->name()));
                continue;
            }
            accept("CONSTRAINT");
            const QString constraint = this->name();
            // A constraint is a key, a check, a foreign key or a declared default.
            SqliteDb& db = m_provider.databaseDb(m_database);
            const QString type =
                db.scalar(QStringLiteral("SELECT type FROM sb_objects WHERE parent_id = ? AND "
                                         "name = ?"),
                          {table.id, constraint})
                    .toString();
            if (type == QLatin1String("C"))
                m_provider.drop(ObjectKind::Check, child(constraint));
            else if (type == QLatin1String("F"))
                m_provider.drop(ObjectKind::ForeignKey, child(constraint));
            else if (type == QLatin1String("DF")) {
                const QString column =
                    db.scalar(QStringLiteral("SELECT column_name FROM sb_objects WHERE "
                                             "parent_id = ? AND name = ?"),
                              {table.id, constraint})
                        .toString();
                m_provider.setProperty(ObjectKind::Column, child(column), Property::DeclaredDefault,
                                       QStringList{QString(), QString()});
            } else {
                m_provider.dropKeyConstraint(tableRef, constraint);
            }
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        return true;
    }
    if (is("CHECK") || is("NOCHECK")) {
        const bool enable = accept("CHECK");
        if (!enable)
            expect("NOCHECK");
        expect("CONSTRAINT");
        const QStringList names = allOrNames([&] {
            QStringList all;
            for (const CheckDef& check : m_provider.checks(tableRef))
                all << check.name;
            for (const ForeignKeyDef& key : m_provider.foreignKeys(tableRef))
                all << key.name;
            return all;
        });
        const auto checks = m_provider.checks(tableRef);
        for (const QString& constraint : names) {
            const bool isCheck = std::any_of(checks.begin(), checks.end(), [&](const auto& c) {
                return c.name.compare(constraint, Qt::CaseInsensitive) == 0;
            });
            if (isCheck)
                m_provider.setProperty(ObjectKind::Check, child(constraint),
                                       Property::CheckEnforced, enable);
            else
                m_provider.setProperty(ObjectKind::ForeignKey, child(constraint),
                                       Property::ForeignKeyEnabled, enable);
        }
        return true;
    }
    if (is("ENABLE") || is("DISABLE")) {
        const bool enable = accept("ENABLE");
        if (!enable)
            expect("DISABLE");
        expect("TRIGGER");
        const QStringList names = allOrNames([&] {
            QStringList all;
            for (const TriggerDef& trigger : m_provider.triggers(tableRef))
                all << trigger.name;
            return all;
        });
        for (const QString& trigger : names)
            m_provider.setProperty(ObjectKind::Trigger, child(trigger), Property::TriggerEnabled,
                                   enable);
        return true;
    }
    if (accept("ALTER")) {
        expect("COLUMN");
        // ALTER COLUMN name type [COLLATE x] [NULL | NOT NULL]: without NULL or NOT NULL the
        // column allows nulls, as on a server with the default ANSI settings.
        ColumnDef column;
        column.name = this->name();
        if (is("ADD") || is("DROP"))
            unsupported(QStringLiteral("ALTER COLUMN ... ADD/DROP of a column property"));
        QList<IndexDef> keys;
        QList<CheckDef> checks;
        QList<ForeignKeyDef> foreignKeys;
        columnDefinition(column, keys, checks, foreignKeys);
        if (!atEnd() || !keys.isEmpty() || !checks.isEmpty() || !foreignKeys.isEmpty() ||
            column.identity || !column.declaredDefaultText.isEmpty() ||
            !column.computedText.isEmpty())
            syntaxError();
        m_provider.alterColumn(tableRef, column);
        return true;
    }
    syntaxError();
}

} // namespace vorn::sandbox

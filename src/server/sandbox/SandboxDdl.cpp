#include "server/sandbox/SandboxDdl.h"

#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"

#include <QSet>

namespace vorn::sandbox {

namespace {

// Reads one DDL statement token by token; every name comes from the tokenizer, so brackets,
// quotes and strings are taken as the server takes them.
class DdlReader {
public:
    DdlReader(SandboxProvider& provider, const QString& database, const QString& login,
              const BatchProgram& program, int first, int last)
        : m_provider(provider)
        , m_database(database)
        , m_login(login)
        , m_program(program)
        , m_t(program.tokens)
        , m_i(first)
        , m_first(first)
        , m_last(last) {}

    bool run();

private:
    bool atEnd() const { return m_i >= m_last; }
    const CodeToken& cur() const { return m_t.at(m_i); }
    bool is(const char* word) const { return !atEnd() && cur().isWord(QLatin1StringView(word)); }
    bool isSymbol(char16_t c) const { return !atEnd() && cur().isSymbol(c); }
    bool accept(const char* word) {
        if (!is(word))
            return false;
        ++m_i;
        return true;
    }
    bool acceptSymbol(char16_t c) {
        if (!isSymbol(c))
            return false;
        ++m_i;
        return true;
    }
    [[noreturn]] void syntaxError() const {
        if (atEnd())
            RaiseServerError(
                102, QStringLiteral("Incorrect syntax near '%1'.").arg(m_t.at(m_last - 1).text));
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(cur().text));
    }
    void expect(const char* word) {
        if (!accept(word))
            syntaxError();
    }
    void expectSymbol(char16_t c) {
        if (!acceptSymbol(c))
            syntaxError();
    }
    [[noreturn]] void unsupported(const QString& what) const {
        RaiseServerError(40000,
                         QStringLiteral("The sandbox server does not support %1.").arg(what));
    }
    QString name() {
        if (atEnd() || !cur().isIdentifier())
            syntaxError();
        return m_t.at(m_i++).text;
    }
    // [[database.]owner.]name: the owner (may be empty) and name; another database is refused.
    std::pair<QString, QString> objectName() {
        const int start = m_i;
        QStringList parts = ReadNameParts(m_t, m_i);
        if (parts.isEmpty() || m_i > m_last) {
            m_i = start;
            syntaxError();
        }
        if (parts.size() > 3)
            syntaxError();
        if (parts.size() == 3 && !parts.first().isEmpty() &&
            parts.first().compare(m_database, Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("DDL on another database than the current one"));
        return {parts.size() >= 2 ? parts.at(parts.size() - 2) : QString(), parts.last()};
    }
    // Tokens up to the matching ')' of the '(' at the cursor, as written; moves past the ')'.
    QString parenthesized() {
        if (!isSymbol(u'('))
            syntaxError();
        const int open = m_i;
        for (int depth = 0; m_i < m_last; ++m_i) {
            if (cur().isSymbol(u'('))
                ++depth;
            else if (cur().isSymbol(u')') && --depth == 0) {
                ++m_i;
                return m_program.textOf(open, m_i);
            }
        }
        syntaxError();
    }
    // (col [ASC|DESC], ...)
    void columnList(QStringList& columns, QList<bool>* descending = nullptr) {
        expectSymbol(u'(');
        do {
            columns << name();
            bool desc = false;
            if (accept("DESC"))
                desc = true;
            else
                accept("ASC");
            if (descending)
                descending->append(desc);
        } while (acceptSymbol(u','));
        expectSymbol(u')');
    }
    // ALL (the names `all` gives) or name, name, ... to the statement's end.
    template <typename AllNames> QStringList allOrNames(AllNames all) {
        QStringList names;
        if (accept("ALL")) {
            names = all();
        } else {
            do
                names << name();
            while (acceptSymbol(u','));
        }
        if (!atEnd())
            syntaxError();
        return names;
    }
    qint64 integer() {
        const bool negative = acceptSymbol(u'-');
        bool ok = false;
        const qint64 value = atEnd() ? 0 : cur().text.toLongLong(&ok);
        if (!ok)
            syntaxError();
        ++m_i;
        return negative ? -value : value;
    }
    QString restText() const { return m_program.textOf(m_first, m_last); }
    ObjectRef ref(const QString& owner, const QString& name) const {
        return ObjectRef{m_database, owner, name, {}, {}};
    }
    QString userName() { return m_provider.userNameOf(m_database, m_login); }
    // A typed DROP or ALTER acts only for the object's owner, dbo and db_owner / db_ddladmin
    // members, as on a server.
    void requireOwner(const QString& owner, const QString& kind, const QString& shownName);
    code::ObjectRow requireObject(const QString& owner, const QString& name,
                                  const QStringList& types, const QString& kind);

    bool createTable();
    // Reads a column's definition; true when it says NULL or NOT NULL itself.
    bool columnDefinition(ColumnDef& column, QList<IndexDef>& keys, QList<CheckDef>& checks,
                          QList<ForeignKeyDef>& foreignKeys);
    void tableConstraint(const QString& constraintName, QList<IndexDef>& keys,
                         QList<CheckDef>& checks, QList<ForeignKeyDef>& foreignKeys,
                         const QString& column = {});
    void indexOptions(IndexDef& index);
    void referentialActions(ForeignKeyDef& key);
    bool createIndex();
    bool alterTable();
    bool drop();
    bool createCode(bool isAlter);
    bool createType();
    bool createPrincipal();
    bool permission();

    SandboxProvider& m_provider;
    QString m_database;
    QString m_login;
    const BatchProgram& m_program;
    const QList<CodeToken>& m_t;
    int m_i;
    int m_first;
    int m_last;
};

void DdlReader::requireOwner(const QString& owner, const QString& kind, const QString& shownName) {
    const QString user = userName();
    if (user.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 ||
        user.compare(owner, Qt::CaseInsensitive) == 0)
        return;
    const QStringList roles = FixedDatabaseRoles();
    const int mask = m_provider.fixedRoleMaskOf(m_database, m_login);
    for (const char* role : {"db_owner", "db_ddladmin"})
        if (mask & (1 << roles.indexOf(QLatin1String(role))))
            return;
    RaiseCannotDrop(kind, shownName);
}

code::ObjectRow DdlReader::requireObject(const QString& owner, const QString& name,
                                         const QStringList& types, const QString& kind) {
    const QString user = userName();
    const auto object = code::FindObject(m_provider.databaseDb(m_database), owner, name, types,
                                         user.isEmpty() ? QStringLiteral("dbo") : user);
    const QString shown = owner.isEmpty() ? name : owner + QLatin1Char('.') + name;
    if (!object)
        RaiseCannotDrop(kind, shown);
    requireOwner(object->owner, kind, shown);
    return *object;
}

bool DdlReader::run() {
    const QString head = StatementHead(m_t, m_first, m_last);
    static const QStringList codeKinds = {QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                                          QStringLiteral("DEFAULT"), QStringLiteral("RULE"),
                                          QStringLiteral("TRIGGER")};
    const QString second = head.section(QLatin1Char(' '), 1);
    if (head == QLatin1String("CREATE TABLE"))
        return createTable();
    if (head == QLatin1String("CREATE INDEX"))
        return createIndex();
    if (head == QLatin1String("ALTER TABLE"))
        return alterTable();
    if (head.startsWith(QLatin1String("DROP ")))
        return drop();
    if (head.startsWith(QLatin1String("CREATE ")) && codeKinds.contains(second))
        return createCode(false);
    if (head.startsWith(QLatin1String("ALTER ")) && codeKinds.contains(second))
        return createCode(true);
    if (head == QLatin1String("CREATE TYPE"))
        return createType();
    if (head == QLatin1String("CREATE LOGIN") || head == QLatin1String("CREATE USER") ||
        head == QLatin1String("CREATE ROLE"))
        return createPrincipal();
    if (head == QLatin1String("GRANT") || head == QLatin1String("DENY") ||
        head == QLatin1String("REVOKE"))
        return permission();
    return false;
}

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
                const int start = m_i;
                if (isSymbol(u'('))
                    parenthesized();
                else
                    ++m_i;
                column.declaredDefaultName = constraintName;
                column.declaredDefaultText = m_program.textOf(start, m_i);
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
                    const int start = m_i;
                    if (isSymbol(u'('))
                        parenthesized();
                    else
                        ++m_i;
                    const QString text = m_program.textOf(start, m_i);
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
                const auto indexes = m_provider.indexes(tableRef);
                const auto key = std::find_if(indexes.begin(), indexes.end(), [&](const auto& i) {
                    return i.name.compare(constraint, Qt::CaseInsensitive) == 0 &&
                           (i.type & (IndexType::PrimaryKey | IndexType::UniqueKey));
                });
                if (key == indexes.end())
                    RaiseServerError(3728,
                                     QStringLiteral("'%1' is not a constraint.").arg(constraint));
                unsupported(QStringLiteral("dropping a PRIMARY KEY or UNIQUE constraint"));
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
    if (is("ALTER"))
        unsupported(QStringLiteral("ALTER TABLE ... ALTER COLUMN"));
    syntaxError();
}

bool DdlReader::drop() {
    ++m_i; // DROP
    const QString kindWord = name().toUpper();
    struct Kind {
        const char* word;
        ObjectKind kind;
        const char* type;
        const char* shown;
    };
    static const Kind kinds[] = {
        {"TABLE", ObjectKind::Table, "U", "table"},
        {"VIEW", ObjectKind::View, "V", "view"},
        {"PROC", ObjectKind::StoredProcedure, "P", "procedure"},
        {"PROCEDURE", ObjectKind::StoredProcedure, "P", "procedure"},
        {"DEFAULT", ObjectKind::Default, "D", "default"},
        {"RULE", ObjectKind::Rule, "R", "rule"},
        {"TRIGGER", ObjectKind::Trigger, "TR", "trigger"},
    };
    for (const Kind& k : kinds) {
        if (kindWord != QLatin1String(k.word))
            continue;
        bool ifExists = false;
        if (is("IF") && m_i + 1 < m_last && m_t.at(m_i + 1).isWord(QLatin1StringView("EXISTS"))) {
            m_i += 2;
            ifExists = true;
        }
        do {
            const auto [owner, name] = objectName();
            const QString user = userName();
            if (ifExists && !code::FindObject(m_provider.databaseDb(m_database), owner, name,
                                              {QLatin1String(k.type)},
                                              user.isEmpty() ? QStringLiteral("dbo") : user))
                continue;
            const code::ObjectRow object =
                requireObject(owner, name, {QLatin1String(k.type)}, QLatin1String(k.shown));
            if (k.kind == ObjectKind::Trigger) {
                const QVariantList parent =
                    m_provider.databaseDb(m_database)
                        .rows(QStringLiteral("SELECT p.owner, p.name FROM sb_objects t JOIN "
                                             "sb_objects p ON p.id = t.parent_id WHERE t.id = ?"),
                              {object.id})
                        .value(0);
                m_provider.drop(ObjectKind::Trigger,
                                ObjectRef{m_database, object.owner, object.name,
                                          parent.value(0).toString(), parent.value(1).toString()});
            } else {
                m_provider.drop(k.kind, ref(object.owner, object.name));
            }
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        return true;
    }
    if (kindWord == QLatin1String("INDEX")) {
        do {
            // DROP INDEX table.index or DROP INDEX index ON table.
            const int start = m_i;
            QStringList parts = ReadNameParts(m_t, m_i);
            if (parts.isEmpty())
                syntaxError();
            QString owner;
            QString table;
            QString index = parts.last();
            if (accept("ON")) {
                std::tie(owner, table) = objectName();
            } else if (parts.size() >= 2) {
                table = parts.at(parts.size() - 2);
                owner = parts.size() >= 3 ? parts.at(parts.size() - 3) : QString();
            } else {
                m_i = start;
                syntaxError();
            }
            const code::ObjectRow found =
                requireObject(owner, table, {QStringLiteral("U")}, QStringLiteral("index"));
            m_provider.drop(ObjectKind::Index,
                            ObjectRef{m_database, {}, index, found.owner, found.name});
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        return true;
    }
    QString principal;
    ObjectKind kind = ObjectKind::Server;
    if (kindWord == QLatin1String("TYPE"))
        kind = ObjectKind::UserDatatype;
    else if (kindWord == QLatin1String("USER"))
        kind = ObjectKind::User;
    else if (kindWord == QLatin1String("ROLE"))
        kind = ObjectKind::DatabaseRole;
    else if (kindWord == QLatin1String("LOGIN"))
        kind = ObjectKind::Login;
    else
        unsupported(QStringLiteral("DROP %1").arg(kindWord));
    const auto [owner, name] = objectName();
    if (!atEnd())
        syntaxError();
    m_provider.drop(kind, ObjectRef{kind == ObjectKind::Login ? QString() : m_database,
                                    kind == ObjectKind::UserDatatype ? owner : QString(),
                                    name,
                                    {},
                                    {}});
    return true;
}

bool DdlReader::createCode(bool isAlter) {
    const QString text = restText();
    const QList<CodeToken> tokens = CodeTokens(text);
    const QString kindWord = StatementHead(m_t, m_first, m_last).section(QLatin1Char(' '), 1);
    if (kindWord == QLatin1String("TRIGGER")) {
        // CREATE TRIGGER [owner.]name ON [owner.]table ...
        m_i += 2;
        const auto [owner, name] = objectName();
        expect("ON");
        const auto [tableOwner, table] = objectName();
        const ObjectRef triggerRef{m_database, owner, name, tableOwner, table};
        if (!isAlter) {
            const auto found = code::FindObject(m_provider.databaseDb(m_database), tableOwner,
                                                table, {QStringLiteral("U")});
            if (found)
                requireOwner(found->owner, QStringLiteral("table"), table);
            m_provider.requirePermission(m_database, QStringLiteral("CREATE TABLE"));
            m_provider.createTrigger(ObjectRef{m_database, owner, name,
                                               found ? found->owner : tableOwner,
                                               found ? found->name : table},
                                     text);
            return true;
        }
        const code::ObjectRow trigger =
            requireObject(owner, name, {QStringLiteral("TR")}, QStringLiteral("trigger"));
        QString created = text;
        created.replace(tokens.first().start, tokens.first().end - tokens.first().start,
                        QStringLiteral("CREATE"));
        const ObjectRef existing{m_database, trigger.owner, trigger.name, triggerRef.parentOwner,
                                 triggerRef.parentName};
        // ALTER TRIGGER: the old one goes, the new text takes its place, in one statement.
        const auto triggers = m_provider.triggers(ref(tableOwner, table));
        const auto old = std::find_if(triggers.begin(), triggers.end(), [&](const auto& t) {
            return t.name.compare(trigger.name, Qt::CaseInsensitive) == 0;
        });
        const QString oldText = old != triggers.end() ? old->text : QString();
        const auto found = code::FindObject(m_provider.databaseDb(m_database), tableOwner, table,
                                            {QStringLiteral("U")});
        const ObjectRef parent{m_database, trigger.owner, trigger.name,
                               found ? found->owner : tableOwner, found ? found->name : table};
        m_provider.drop(ObjectKind::Trigger, parent);
        try {
            m_provider.createTrigger(parent, created);
        } catch (...) {
            if (!oldText.isEmpty())
                m_provider.createTrigger(parent, oldText);
            throw;
        }
        Q_UNUSED(existing);
        return true;
    }
    const auto header = ParseCodeHeader(tokens);
    if (!header)
        syntaxError();
    if (!header->database.isEmpty() &&
        header->database.compare(m_database, Qt::CaseInsensitive) != 0)
        unsupported(QStringLiteral("DDL on another database than the current one"));
    ObjectKind kind = ObjectKind::View;
    QString type = QStringLiteral("V");
    if (header->kind == QLatin1String("PROCEDURE")) {
        kind = ObjectKind::StoredProcedure;
        type = QStringLiteral("P");
    } else if (header->kind == QLatin1String("DEFAULT")) {
        kind = ObjectKind::Default;
        type = QStringLiteral("D");
    } else if (header->kind == QLatin1String("RULE")) {
        kind = ObjectKind::Rule;
        type = QStringLiteral("R");
    }
    if (!isAlter) {
        m_provider.createCodeObject(kind, ref(header->owner, header->name), text);
        return true;
    }
    if (kind != ObjectKind::View && kind != ObjectKind::StoredProcedure)
        syntaxError();
    const code::ObjectRow object = requireObject(
        header->owner, header->name, {type},
        kind == ObjectKind::View ? QStringLiteral("view") : QStringLiteral("procedure"));
    m_provider.setProperty(kind, ref(object.owner, object.name), Property::ObjectText, text);
    return true;
}

bool DdlReader::createType() {
    // CREATE TYPE [owner.]name FROM base [NULL | NOT NULL]
    m_i += 2;
    const auto [owner, name] = objectName();
    expect("FROM");
    const int typeStart = m_i;
    const auto type = ReadTypeDecl(m_t, m_i);
    if (!type || m_i > m_last) {
        m_i = typeStart;
        syntaxError();
    }
    UserDatatypeDef def;
    def.name = name;
    def.owner = owner;
    def.baseType = type->name;
    const bool exact = type->name.compare(QLatin1String("decimal"), Qt::CaseInsensitive) == 0 ||
                       type->name.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0;
    def.length = exact ? 0 : (type->length == -2 ? -1 : qMax(type->length, 0));
    def.precision = exact ? qMax(type->precision, 0) : 0;
    def.scale = exact ? qMax(type->scale, 0) : 0;
    if (accept("NOT")) {
        expect("NULL");
        def.allowNulls = false;
    } else {
        accept("NULL");
    }
    if (!atEnd())
        syntaxError();
    m_provider.createUserDatatype(m_database, def);
    return true;
}

bool DdlReader::createPrincipal() {
    ++m_i; // CREATE
    const QString kindWord = name().toUpper();
    const QString principal = name();
    if (kindWord == QLatin1String("LOGIN")) {
        LoginDef login;
        login.name = principal;
        if (accept("FROM")) {
            expect("WINDOWS");
            login.type = principal.contains(QLatin1Char('\\')) ? 0 : 2;
        } else {
            expect("WITH");
            do {
                const QString option = name().toUpper();
                expectSymbol(u'=');
                if (atEnd())
                    syntaxError();
                const CodeToken& value = m_t.at(m_i++);
                if (option == QLatin1String("PASSWORD") && value.kind == CodeTokenKind::String) {
                    login.password = value.text;
                    while (is("MUST_CHANGE") || is("HASHED"))
                        ++m_i;
                } else if (option == QLatin1String("DEFAULT_DATABASE")) {
                    login.defaultDatabase = value.text;
                } else if (option == QLatin1String("DEFAULT_LANGUAGE")) {
                    login.language = value.text;
                } else if (option == QLatin1String("CHECK_POLICY") ||
                           option == QLatin1String("CHECK_EXPIRATION")) {
                    // password policy: the sandbox has none to apply
                } else {
                    unsupported(QStringLiteral("the login option %1").arg(option));
                }
            } while (acceptSymbol(u','));
        }
        if (!atEnd())
            syntaxError();
        m_provider.createLogin(login);
        return true;
    }
    if (kindWord == QLatin1String("USER")) {
        UserDef user;
        user.name = principal;
        user.login = principal;
        if (accept("FOR") || accept("FROM")) {
            expect("LOGIN");
            user.login = name();
        } else if (accept("WITHOUT")) {
            unsupported(QStringLiteral("users without a login"));
        }
        if (accept("WITH")) {
            expect("DEFAULT_SCHEMA");
            expectSymbol(u'=');
            name(); // the sandbox's owners are its users: the default schema is the user's own
        }
        if (!atEnd())
            syntaxError();
        m_provider.createUser(m_database, user);
        return true;
    }
    DatabaseRoleDef role;
    role.name = principal;
    if (accept("AUTHORIZATION")) {
        const QString owner = name();
        if (owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("roles owned by another user than dbo"));
    }
    if (!atEnd())
        syntaxError();
    m_provider.createDatabaseRole(m_database, role);
    return true;
}

bool DdlReader::permission() {
    const bool deny = is("DENY");
    if (is("REVOKE"))
        unsupported(QStringLiteral("REVOKE"));
    ++m_i;
    // privilege[, ...] [ON object [(columns)]] TO principal[, ...]
    QStringList privileges;
    do {
        QStringList words;
        while (!atEnd() && cur().kind == CodeTokenKind::Word && !is("ON") && !is("TO"))
            words << m_t.at(m_i++).text.toUpper();
        if (words.isEmpty())
            syntaxError();
        privileges << words.join(QLatin1Char(' '));
    } while (acceptSymbol(u','));
    QString owner;
    QString object;
    QStringList columns;
    if (accept("ON")) {
        if (is("OBJECT") && m_i + 1 < m_last && m_t.at(m_i + 1).isSymbol(u':'))
            m_i += 3; // OBJECT::name
        std::tie(owner, object) = objectName();
        if (isSymbol(u'('))
            columnList(columns);
    }
    expect("TO");
    QStringList grantees;
    do
        grantees << name();
    while (acceptSymbol(u','));
    if (accept("WITH"))
        unsupported(QStringLiteral("WITH GRANT OPTION"));
    if (!atEnd())
        syntaxError();
    if (privileges == QStringList{QStringLiteral("ALL")} ||
        privileges == QStringList{QStringLiteral("ALL PRIVILEGES")}) {
        privileges = object.isEmpty()
                         ? QStringList{}
                         : QStringList{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                       QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                       QStringLiteral("REFERENCES")};
        if (privileges.isEmpty())
            unsupported(QStringLiteral("GRANT ALL of statement permissions"));
    }
    for (const QString& grantee : grantees)
        for (const QString& privilege : privileges)
            m_provider.grantPermission(m_database, grantee, privilege, owner, object, deny,
                                       columns);
    return true;
}

} // namespace

bool RunSandboxDdl(SandboxProvider& provider, const QString& database, const QString& login,
                   const BatchProgram& program, int first, int last) {
    return DdlReader(provider, database, login, program, first, last).run();
}

} // namespace vorn::sandbox

#include "server/Scripter.h"

#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/Provider.h"
#include "server/script/DdlScripter.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace vorn {

namespace {

[[noreturn]] void RaiseNotFound(const QString& what, const QString& name) {
    throw EOleException(QStringLiteral("%1 %2 does not exist.").arg(what, QuoteName(name)),
                        OleCode::NotFound);
}

template <typename T, typename Match>
T FindOne(const QList<T>& list, const QString& what, const QString& name, Match match) {
    for (const T& item : list)
        if (match(item))
            return item;
    RaiseNotFound(what, name);
}

template <typename T> T Named(const QList<T>& list, const QString& what, const QString& name) {
    return FindOne(list, what, name, [&](const T& item) {
        return item.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Foreign keys are a newer provider call: a server that cannot list them has none to script.
QList<ForeignKeyDef> ForeignKeysOf(Provider& provider, const ObjectRef& table) {
    try {
        return provider.foreignKeys(table);
    } catch (const EOleException& error) {
        if (error.errorCode() == OleCode::NotImplemented)
            return {};
        throw;
    }
}

QString DatabaseCollation(Provider& provider, const QString& database) {
    const QList<DatabaseDef> databases = provider.databases(NameFilter{{}, database});
    return databases.isEmpty() ? QString() : databases.first().collation;
}

ObjectRef ParentTable(const ObjectRef& child) {
    return ObjectRef{child.database, child.parentOwner, child.parentName, {}, {}};
}

// Tables compare by owner and name without regard to case, as the server's default collation does.
QString TableKey(const QString& owner, const QString& name) {
    return owner.toCaseFolded() + QLatin1Char('.') + name.toCaseFolded();
}

// The definitions of several tables from one list of the database's tables and one read of
// their children; empty when the provider cannot read the children of several tables at once
// (the caller then reads table by table).
QList<TableDefinition> ReadSeveralTables(Provider& provider, const QString& database,
                                         const QList<ObjectRef>& tables) {
    QHash<QString, TableDef> byName;
    for (const TableDef& table : provider.tables(database))
        byName.insert(TableKey(table.owner, table.name), table);
    QList<ObjectRef> refs;
    QList<TableDefinition> definitions;
    for (const ObjectRef& ref : tables) {
        const auto found = byName.constFind(TableKey(ref.owner, ref.name));
        if (found == byName.constEnd())
            RaiseNotFound(QStringLiteral("Table"), ref.name);
        TableDefinition definition;
        definition.table = *found;
        definitions.append(definition);
        refs.append(ObjectRef{database, found->owner, found->name, {}, {}});
    }
    QList<TableChildrenDef> children;
    try {
        children = provider.tableChildren(database, refs);
    } catch (const EOleException& error) {
        if (error.errorCode() == OleCode::NotImplemented)
            return {};
        throw;
    }
    // Each answer says which table it belongs to; a table left unanswered is read on its own.
    QHash<QString, const TableChildrenDef*> byTable;
    for (const TableChildrenDef& child : children)
        byTable.insert(TableKey(child.table.owner, child.table.name), &child);
    for (TableDefinition& definition : definitions) {
        const TableChildrenDef* child =
            byTable.value(TableKey(definition.table.owner, definition.table.name));
        if (!child)
            return {};
        definition.columns = child->columns;
        definition.indexes = child->indexes;
        definition.checks = child->checks;
        definition.triggers = child->triggers;
        definition.foreignKeys = child->foreignKeys;
    }
    return definitions;
}

TableDef ReadTable(Provider& provider, const ObjectRef& table) {
    const QList<TableDef> tables =
        provider.tables(table.database, NameFilter{table.owner, table.name});
    if (tables.isEmpty())
        RaiseNotFound(QStringLiteral("Table"), table.name);
    return tables.first();
}

void WriteScript(const QString& filePath, const QString& text, bool append) {
    const QByteArray bytes = text.toUtf8();
    if (append) {
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
            file.write(bytes) != bytes.size() || !file.flush())
            throw EInOutError(QStringLiteral("Cannot append the script to %1: %2")
                                  .arg(filePath, file.errorString()));
        return;
    }
    // Replaced as a whole: a failure leaves the old file as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("Cannot write the script to %1: %2").arg(filePath, file.errorString()));
}

QString ScriptTableChild(Provider& provider, ObjectKind kind, const ObjectRef& ref,
                         const ScriptOptions& options) {
    const ObjectRef tableRef = ParentTable(ref);
    const TableDef table = ReadTable(provider, tableRef);
    switch (kind) {
    case ObjectKind::Column: {
        const ColumnDef column =
            Named(provider.columns(tableRef), QStringLiteral("Column"), ref.name);
        const QString collation =
            column.collation.isEmpty() ? QString() : DatabaseCollation(provider, ref.database);
        return ScriptColumn(table, column, collation, options);
    }
    case ObjectKind::Index:
        return ScriptIndex(
            table, Named(provider.indexes(tableRef), QStringLiteral("Index"), ref.name), options);
    case ObjectKind::Check:
        return ScriptCheck(table,
                           Named(provider.checks(tableRef), QStringLiteral("Constraint"), ref.name),
                           options);
    case ObjectKind::Trigger:
        return ScriptTrigger(
            table, Named(provider.triggers(tableRef), QStringLiteral("Trigger"), ref.name),
            options);
    default:
        return ScriptForeignKey(
            table,
            Named(ForeignKeysOf(provider, tableRef), QStringLiteral("Foreign key"), ref.name),
            options);
    }
}

template <typename T>
T OwnedNamed(const QList<T>& list, const QString& what, const ObjectRef& ref) {
    return FindOne(list, what, ref.name, [&](const T& item) {
        return item.name.compare(ref.name, Qt::CaseInsensitive) == 0 &&
               (ref.owner.isEmpty() || item.owner.compare(ref.owner, Qt::CaseInsensitive) == 0);
    });
}

QString ScriptDefinition(Provider& provider, ObjectKind kind, const ObjectRef& ref,
                         const ScriptOptions& options) {
    const QString& db = ref.database;
    const NameFilter owned{ref.owner, ref.name};
    const NameFilter named{{}, ref.name};
    switch (kind) {
    case ObjectKind::Table: {
        const QList<TableDefinition> tables =
            FetchTableDefinitions(provider, db, {ref}, options.flags);
        return ScriptTable(tables.first(), options);
    }
    case ObjectKind::Column:
    case ObjectKind::Index:
    case ObjectKind::Check:
    case ObjectKind::Trigger:
    case ObjectKind::ForeignKey:
        return ScriptTableChild(provider, kind, ref, options);
    case ObjectKind::View:
        return ScriptCodeObject(
            kind, OwnedNamed(provider.views(db, owned), QStringLiteral("View"), ref), options);
    case ObjectKind::StoredProcedure:
        return ScriptCodeObject(kind,
                                OwnedNamed(provider.storedProcedures(db, owned),
                                           QStringLiteral("Stored procedure"), ref),
                                options);
    case ObjectKind::Default:
        return ScriptCodeObject(
            kind, OwnedNamed(provider.defaults(db, owned), QStringLiteral("Default"), ref),
            options);
    case ObjectKind::Rule:
        return ScriptCodeObject(
            kind, OwnedNamed(provider.rules(db, owned), QStringLiteral("Rule"), ref), options);
    case ObjectKind::UserDatatype:
        return ScriptUserDatatype(
            OwnedNamed(provider.userDatatypes(db, owned), QStringLiteral("User datatype"), ref),
            options);
    case ObjectKind::User:
        return ScriptUser(Named(provider.users(db, named), QStringLiteral("User"), ref.name),
                          options);
    case ObjectKind::DatabaseRole:
        return ScriptDatabaseRole(
            Named(provider.databaseRoles(db, named), QStringLiteral("Role"), ref.name), options);
    case ObjectKind::Login:
        return ScriptLogin(Named(provider.logins(named), QStringLiteral("Login"), ref.name),
                           options);
    case ObjectKind::Database: {
        DatabaseDefinition database;
        database.database = Named(provider.databases(named), QStringLiteral("Database"), ref.name);
        database.fileGroups = provider.fileGroups(ref.name);
        database.dataFiles = provider.dataFiles(ref.name, {});
        database.logFiles = provider.logFiles(ref.name);
        return ScriptDatabase(database, options);
    }
    case ObjectKind::FileGroup:
        return ScriptFileGroup(
            db, Named(provider.fileGroups(db), QStringLiteral("File group"), ref.name),
            provider.dataFiles(db, ref.name), options);
    case ObjectKind::DBFile:
        return ScriptDataFile(
            db, Named(provider.dataFiles(db, ref.parentName), QStringLiteral("File"), ref.name),
            options);
    case ObjectKind::LogFile:
        return ScriptLogFile(db, Named(provider.logFiles(db), QStringLiteral("Log file"), ref.name),
                             options);
    case ObjectKind::FullTextCatalog:
        return ScriptFullTextCatalog(
            Named(provider.fullTextCatalogs(db), QStringLiteral("Full-text catalog"), ref.name),
            options);
    case ObjectKind::Server:
    case ObjectKind::ServerRole:
    case ObjectKind::SystemDatatype:
        break;
    }
    throw EOleException(QStringLiteral("%1 is built into the server and has no creation script.")
                            .arg(QuoteName(ref.name)),
                        OleCode::NotApplicable);
}

} // namespace

QList<TableDefinition> FetchTableDefinitions(Provider& provider, const QString& database,
                                             const QList<ObjectRef>& tables, int scriptType) {
    ScriptOptions options;
    options.flags = scriptType;
    const bool keys =
        options.any(ScriptFlag::PrimaryKeys | ScriptFlag::UniqueKeys | ScriptFlag::Indexes);
    QList<TableDefinition> definitions;
    // Several tables: one read of the database's tables and one of all their children, so the
    // cost does not grow with the selection. One table: only the parts the flags ask for.
    if (tables.size() > 1)
        definitions = ReadSeveralTables(provider, database, tables);
    if (definitions.isEmpty())
        for (const ObjectRef& ref : tables) {
            const ObjectRef tableRef{database, ref.owner, ref.name, {}, {}};
            TableDefinition definition;
            definition.table = ReadTable(provider, tableRef);
            const ObjectRef owned{database, definition.table.owner, definition.table.name, {}, {}};
            definition.columns = provider.columns(owned);
            if (keys)
                definition.indexes = provider.indexes(owned);
            if (options.has(ScriptFlag::CheckConstraints))
                definition.checks = provider.checks(owned);
            if (options.has(ScriptFlag::ForeignKeys))
                definition.foreignKeys = ForeignKeysOf(provider, owned);
            if (options.has(ScriptFlag::Triggers))
                definition.triggers = provider.triggers(owned);
            definitions.append(definition);
        }
    bool collations = false;
    for (const TableDefinition& definition : definitions)
        for (const ColumnDef& column : definition.columns)
            collations = collations || !column.collation.isEmpty();
    // One read of the user datatypes serves every table's bindings.
    if (options.has(ScriptFlag::Bindings)) {
        const QList<UserDatatypeDef> types = provider.userDatatypes(database);
        for (TableDefinition& definition : definitions)
            definition.userDatatypes = types;
    }
    // The database's collation matters only when some column names its own.
    if (collations) {
        const QString collation = DatabaseCollation(provider, database);
        for (TableDefinition& definition : definitions)
            definition.databaseCollation = collation;
    }
    return definitions;
}

QStringList ScriptTables(Provider& provider, const QString& database,
                         const QList<ObjectRef>& tables, int scriptType) {
    ScriptOptions options;
    options.flags = scriptType;
    options.dialect = provider.scriptDialect();
    QStringList scripts;
    for (const TableDefinition& definition :
         FetchTableDefinitions(provider, database, tables, scriptType))
        scripts.append(ScriptTable(definition, options));
    return scripts;
}

QString ScriptObject(Provider& provider, ObjectKind kind, const ObjectRef& ref, int scriptType,
                     const QString& filePath, const QString& newName, int /*scriptType2*/) {
    ScriptOptions options;
    options.flags = scriptType;
    options.dialect = provider.scriptDialect();
    options.newName = newName;
    const QString text = ScriptDefinition(provider, kind, ref, options);
    if (!filePath.isEmpty())
        WriteScript(filePath, text, options.has(ScriptFlag::AppendToFile));
    return text;
}

} // namespace vorn

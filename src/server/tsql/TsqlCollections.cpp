// A database's collections: one statement per collection, run inside the database.
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlRows.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

using namespace rows;

namespace {

// A filter's parts as the statements take them: '' matches everything.
QString Part(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QList<TableDef> TsqlProvider::tables(const QString& database, const NameFilter& filter) {
    QList<TableDef> list;
    for (const Row& row : rowsIn(database, Stmt::Tables,
                                 {{"@owner", Part(filter.owner)}, {"@name", Part(filter.name)}})) {
        TableDef def;
        def.id = Int64(row, 0);
        def.owner = Text(row, 1);
        def.name = Text(row, 2);
        def.isSystem = Flag(row, 3);
        def.fileGroup = Text(row, 4);
        def.textFileGroup = Text(row, 5);
        def.createDate = Text(row, 6);
        list.append(def);
    }
    return list;
}

QList<CodeObjectDef> TsqlProvider::codeObjects(const char* name, const QString& database,
                                               const NameFilter& filter) {
    const QList<ResultSet> sets = Sets(
        executeIn(database, name, {{"@owner", Part(filter.owner)}, {"@name", Part(filter.name)}}));
    const QHash<qint64, QString> texts =
        sets.size() > 1 ? JoinedTexts(sets[1].rows) : QHash<qint64, QString>();
    QList<CodeObjectDef> list;
    if (sets.isEmpty())
        return list;
    for (const Row& row : sets[0].rows) {
        CodeObjectDef def;
        def.id = Int64(row, 0);
        def.owner = Text(row, 1);
        def.name = Text(row, 2);
        def.isSystem = Flag(row, 3);
        def.createDate = Text(row, 4);
        def.procedureType = Int(row, 5) == 2 ? 2 : 1;
        def.text = texts.value(def.id);
        list.append(def);
    }
    return list;
}

QList<CodeObjectDef> TsqlProvider::views(const QString& database, const NameFilter& filter) {
    return codeObjects(Stmt::Views, database, filter);
}

QList<CodeObjectDef> TsqlProvider::storedProcedures(const QString& database,
                                                    const NameFilter& filter) {
    return codeObjects(Stmt::StoredProcedures, database, filter);
}

QList<CodeObjectDef> TsqlProvider::defaults(const QString& database, const NameFilter& filter) {
    return codeObjects(Stmt::Defaults, database, filter);
}

QList<CodeObjectDef> TsqlProvider::rules(const QString& database, const NameFilter& filter) {
    return codeObjects(Stmt::Rules, database, filter);
}

QList<UserDatatypeDef> TsqlProvider::userDatatypes(const QString& database,
                                                   const NameFilter& filter) {
    QList<UserDatatypeDef> list;
    for (const Row& row : rowsIn(database, Stmt::UserDatatypes,
                                 {{"@owner", Part(filter.owner)}, {"@name", Part(filter.name)}})) {
        UserDatatypeDef def;
        def.owner = Text(row, 0);
        def.name = Text(row, 1);
        def.baseType = Text(row, 2);
        def.length = Int(row, 3);
        def.precision = Int(row, 4);
        def.scale = Int(row, 5);
        def.allowNulls = Flag(row, 6);
        def.defaultName = Text(row, 7);
        def.defaultOwner = Text(row, 8);
        def.ruleName = Text(row, 9);
        def.ruleOwner = Text(row, 10);
        list.append(def);
    }
    return list;
}

QList<SystemDatatypeDef> TsqlProvider::systemDatatypes(const QString& database) {
    QList<SystemDatatypeDef> list;
    for (const Row& row : rowsIn(database, Stmt::SystemDatatypes)) {
        SystemDatatypeDef def;
        def.name = Text(row, 0);
        def.allowNulls = Flag(row, 1);
        def.isNumeric = Flag(row, 2);
        def.isVariableLength = Flag(row, 3);
        def.maximumChar = Int(row, 4);
        def.maximumLength = Int(row, 5);
        def.allowIdentity = Flag(row, 6);
        def.takesLength = Flag(row, 7);
        list.append(def);
    }
    return list;
}

QList<UserDef> TsqlProvider::users(const QString& database, const NameFilter& filter) {
    QList<UserDef> list;
    for (const Row& row : rowsIn(database, Stmt::Users, {{"@name", Part(filter.name)}})) {
        UserDef def;
        def.name = Text(row, 0);
        def.login = Text(row, 1);
        def.hasDbAccess = Flag(row, 2);
        def.isSystem = Flag(row, 3);
        list.append(def);
    }
    return list;
}

QList<DatabaseRoleDef> TsqlProvider::databaseRoles(const QString& database,
                                                   const NameFilter& filter) {
    QList<DatabaseRoleDef> list;
    for (const Row& row : rowsIn(database, Stmt::DatabaseRoles, {{"@name", Part(filter.name)}})) {
        DatabaseRoleDef def;
        def.name = Text(row, 0);
        def.isAppRole = Flag(row, 1);
        def.isFixed = Flag(row, 2);
        list.append(def);
    }
    return list;
}

QList<FileGroupDef> TsqlProvider::fileGroups(const QString& database) {
    QList<FileGroupDef> list;
    for (const Row& row : rowsIn(database, Stmt::FileGroups)) {
        FileGroupDef def;
        def.name = Text(row, 0);
        def.isDefault = Flag(row, 1);
        def.readOnly = Flag(row, 2);
        def.sizeMB = Number(row, 3);
        list.append(def);
    }
    return list;
}

namespace {

DBFileDef FileOf(const Row& row) {
    DBFileDef def;
    def.name = Text(row, 0);
    def.physicalName = Text(row, 1);
    def.fileGroup = Text(row, 2);
    def.sizeMB = Number(row, 3);
    def.maximumSizeMB = Number(row, 4);
    def.growth = Number(row, 5);
    def.growthType = Int(row, 6) == 1 ? 1 : 0;
    def.isPrimary = Flag(row, 7);
    return def;
}

} // namespace

QList<DBFileDef> TsqlProvider::dataFiles(const QString& database, const QString& fileGroup) {
    QList<DBFileDef> list;
    for (const Row& row : rowsIn(database, Stmt::DataFiles, {{"@filegroup", Part(fileGroup)}}))
        list.append(FileOf(row));
    return list;
}

QList<DBFileDef> TsqlProvider::logFiles(const QString& database) {
    QList<DBFileDef> list;
    for (const Row& row : rowsIn(database, Stmt::LogFiles)) {
        DBFileDef def = FileOf(row);
        def.fileGroup.clear();
        list.append(def);
    }
    return list;
}

QList<FullTextCatalogDef> TsqlProvider::fullTextCatalogs(const QString& database) {
    QList<FullTextCatalogDef> list;
    for (const Row& row : rowsIn(database, Stmt::FullTextCatalogs))
        list.append({Text(row, 0), Text(row, 1)});
    return list;
}

} // namespace vorn::tsql

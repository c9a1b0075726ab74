#pragma once

#include "server/ProviderTypes.h"
#include "server/script/ScriptOptions.h"

#include <QList>
#include <QString>

// The scripter's core: DDL text from plain definitions (what a provider returns) and the
// options, with no server involved. Every kind of object has its function; the fetch step in
// Scripter.h reads the definitions and calls these. Names are quoted with QuoteName, string
// literals have their quotes doubled, lines end in "\n".
namespace vorn {

// A table with everything that belongs to it. `databaseCollation` is the database's default:
// a column's collation is scripted only where it differs.
struct TableDefinition {
    TableDef table;
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    QList<CheckDef> checks;
    QList<ForeignKeyDef> foreignKeys;
    QList<TriggerDef> triggers;
    QString databaseCollation;
    // The database's user datatypes: a column of one reports the type's default and rule as
    // its own, and those are bound through the type, not scripted again for the column.
    QList<UserDatatypeDef> userDatatypes;
};

// A database with its file groups and files.
struct DatabaseDefinition {
    DatabaseDef database;
    QList<FileGroupDef> fileGroups;
    QList<DBFileDef> dataFiles;
    QList<DBFileDef> logFiles;
};

QString ScriptTable(const TableDefinition& table, const ScriptOptions& options);

// The children of a table on their own.
QString ScriptColumn(const TableDef& table, const ColumnDef& column,
                     const QString& databaseCollation, const ScriptOptions& options);
QString ScriptIndex(const TableDef& table, const IndexDef& index, const ScriptOptions& options);
QString ScriptCheck(const TableDef& table, const CheckDef& check, const ScriptOptions& options);
QString ScriptForeignKey(const TableDef& table, const ForeignKeyDef& foreignKey,
                         const ScriptOptions& options);
QString ScriptTrigger(const TableDef& table, const TriggerDef& trigger,
                      const ScriptOptions& options);

// Views, stored procedures, defaults and rules: their stored text, as written.
QString ScriptCodeObject(ObjectKind kind, const CodeObjectDef& object,
                         const ScriptOptions& options);
// A user datatype with the bindings of its default and rule.
QString ScriptUserDatatype(const UserDatatypeDef& type, const ScriptOptions& options);

QString ScriptUser(const UserDef& user, const ScriptOptions& options);
// A fixed role comes with every database and has no creation script: raises 0x80045048.
QString ScriptDatabaseRole(const DatabaseRoleDef& role, const ScriptOptions& options);
// A login's password is never scripted; the script says so.
QString ScriptLogin(const LoginDef& login, const ScriptOptions& options);

QString ScriptDatabase(const DatabaseDefinition& database, const ScriptOptions& options);
QString ScriptFileGroup(const QString& database, const FileGroupDef& fileGroup,
                        const QList<DBFileDef>& files, const ScriptOptions& options);
QString ScriptDataFile(const QString& database, const DBFileDef& file,
                       const ScriptOptions& options);
QString ScriptLogFile(const QString& database, const DBFileDef& file, const ScriptOptions& options);
QString ScriptFullTextCatalog(const FullTextCatalogDef& catalog, const ScriptOptions& options);

} // namespace vorn

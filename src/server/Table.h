#pragma once

#include "server/Collection.h"
#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;
class Column;
class Index;
class Check;
class Trigger;
class ForeignKey;
class BulkCopy;

// A table of a database, with its columns, indexes, check constraints and triggers. A table
// built client-side collects its columns in Columns() until the database's Tables().Add creates
// it with all of them in one step.
class Table : public ServerObject, public std::enable_shared_from_this<Table> {
public:
    Table() = default;
    explicit Table(TableDef def)
        : m_def(std::move(def)) {}
    ~Table() override;

    QString Name() const override { return m_def.name; }
    // On a live table the server renames it (sp_rename); its children are read again.
    void SetName(const QString& name);
    QString Owner() const override { return m_def.owner; }
    ObjectKind Kind() const override { return ObjectKind::Table; }
    // Owner and file groups are chosen before the table is created; on a live table they raise
    // OleCode::PropertyReadOnly.
    void SetOwner(const QString& owner);
    qint64 ID() const { return m_def.id; }
    bool SystemObject() const override { return m_def.isSystem; }
    QString FileGroup() const { return m_def.fileGroup; }
    void SetFileGroup(const QString& fileGroup);
    QString TextFileGroup() const { return m_def.textFileGroup; }
    void SetTextFileGroup(const QString& fileGroup);
    QString CreateDate() const { return m_def.createDate; }
    const TableDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    Collection<Column>& Columns();
    Collection<Index>& Indexes();
    Collection<Check>& Checks();
    Collection<Trigger>& Triggers();
    Collection<ForeignKey>& ForeignKeys();

    // Reads the columns, indexes, checks, triggers and foreign keys of all these live tables in
    // one provider call per database and fills their collections (a table pane with many
    // tables selected). A provider that cannot answer for many tables at once leaves the
    // collections to read themselves when asked.
    static void LoadChildren(const QList<std::shared_ptr<Table>>& tables);

    // Its DDL (script type 4 = the creation script), under newName when one is given; written to
    // filePath when one is given. The three-argument Script of every object is this one with no
    // new name.
    QString Script(int scriptType, const QString& filePath, const QString& newName,
                   int scriptType2 = 4);
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4) override {
        return Script(scriptType, filePath, QString(), scriptType2);
    }

    // The creation scripts (script type as for Script) of several tables of one database, in
    // the order given, for a constant number of server reads; objects must be tables.
    static QStringList ScriptTogether(const QList<std::shared_ptr<ServerObject>>& tables,
                                      int scriptType);

    // Rebuilds every index; a fill factor of 0 keeps each index's own.
    void RebuildIndexes(int sortedDataType = 0, int fillFactor = 0);
    // The server's consistency report of the table.
    QString CheckTable();
    // Marks the procedures and triggers that use the table for recompilation; returns the
    // server's message.
    QString RecompileReferences();
    // Deletes every row.
    void TruncateData();
    void UpdateStatistics();
    // Permissions on the table for a privilege mask, of one grantee or (empty) of everyone in
    // one call; dependencies (0 what the table uses, 0x40000 what uses it). Column layouts in
    // Provider.h.
    QueryResults ListPermissions(int privilegeMask = 63, const QString& grantee = {});
    QueryResults EnumDependencies(int dependencyType = 0);
    // Writes the rows to the bulk copy's file; returns the rows written.
    qint64 ExportData(const BulkCopy& copy);
    // Reads the table's own properties again and forgets its children (read again when next
    // asked for).
    void Refresh();

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Table>> List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Database>& parent,
                                              const NameFilter& filter = {});
    // Creates this client-side table, with the columns added to it so far, on the server as a
    // member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;
    void Wire(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);
    void EnsureClientCollections();

    TableDef m_def;
    std::weak_ptr<Database> m_parent;
    bool m_wired = false;
    bool m_clientCollections = false;
    QList<std::shared_ptr<Column>> m_newColumns;
    Collection<Column> m_columns;
    Collection<Index> m_indexes;
    Collection<Check> m_checks;
    Collection<Trigger> m_triggers;
    Collection<ForeignKey> m_foreignKeys;
};

} // namespace vorn

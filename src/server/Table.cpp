/*
 * A table stays client-side until AddTo creates it from its definition and the columns gathered in
 * m_newColumns. Wire then attaches it and replaces the plain column list with collections the
 * provider fills. Maintenance, permission, dependency and export calls pass to the provider under
 * the table's reference. LoadChildren and ScriptTogether group tables by provider and database, so
 * each group costs one provider call.
 */
#include "server/Table.h"

#include "server/BulkCopy.h"
#include "server/Check.h"
#include "server/Column.h"
#include "server/Database.h"
#include "server/ForeignKey.h"
#include "server/Index.h"
#include "server/MemberCollection.h"
#include "server/Scripter.h"
#include "server/Trigger.h"

namespace vorn {

Table::~Table() = default;

ObjectRef Table::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

// This must run on a table already held by a shared_ptr, because weak_from_this gives the child
// collections their back reference; List and AddTo call it after make_shared. Clearing
// m_newColumns drops the client-side columns once the server holds them.
void Table::Wire(const std::shared_ptr<Provider>& provider,
                 const std::shared_ptr<Database>& parent) {
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    const std::weak_ptr<Table> self = weak_from_this();
    m_columns = MemberCollection<Column>(provider, self);
    m_indexes = MemberCollection<Index>(provider, self);
    m_checks = MemberCollection<Check>(provider, self);
    m_triggers = MemberCollection<Trigger>(provider, self);
    m_foreignKeys = MemberCollection<ForeignKey>(provider, self);
    m_wired = true;
    m_newColumns.clear();
}

// Before the table exists its column collection is a plain list the create step reads; the
// other collections stay empty until then.
void Table::EnsureClientCollections() {
    // After Wire, the server collections are in place; the flag makes the client-side wrap happen
    // once.
    if (m_wired || m_clientCollections)
        return;
    // Reads return m_newColumns and Add appends to it, so the columns added before creation are
    // the ones AddTo sends.
    m_columns = Collection<Column>(
        [this] { return m_newColumns; },
        [this](const std::shared_ptr<Column>& column) { m_newColumns.append(column); });
    m_clientCollections = true;
}

Collection<Column>& Table::Columns() {
    EnsureClientCollections();
    return m_columns;
}

Collection<Index>& Table::Indexes() {
    EnsureClientCollections();
    return m_indexes;
}

Collection<Check>& Table::Checks() {
    EnsureClientCollections();
    return m_checks;
}

Collection<Trigger>& Table::Triggers() {
    EnsureClientCollections();
    return m_triggers;
}

Collection<ForeignKey>& Table::ForeignKeys() {
    EnsureClientCollections();
    return m_foreignKeys;
}

void Table::LoadChildren(const QList<std::shared_ptr<Table>>& tables) {
    // One call per database and provider; a selection comes from one database in practice.
    QList<std::shared_ptr<Table>> pending;
    // Null and client-side tables are skipped: they have nothing on the server to read.
    for (const auto& table : tables)
        if (table && table->IsLive())
            pending.append(table);
    while (!pending.isEmpty()) {
        const std::shared_ptr<Table> first = pending.first();
        QList<std::shared_ptr<Table>> batch;
        QList<ObjectRef> refs;
        // Each pass takes the first pending table and moves every table with the same provider and
        // database into one batch. For example, tables in databases A, B, A give two calls: first
        // A1 and A3, then B2.
        pending.removeIf([&](const std::shared_ptr<Table>& table) {
            if (table->ProviderPtr() != first->ProviderPtr() ||
                table->Ref().database != first->Ref().database)
                return false;
            batch.append(table);
            refs.append(table->Ref());
            return true;
        });
        const std::shared_ptr<Provider>& provider = first->ProviderPtr();
        QList<TableChildrenDef> children;
        try {
            children = provider->tableChildren(first->Ref().database, refs);
        } catch (const EOleException& error) {
            if (error.errorCode() != OleCode::NotImplemented)
                throw;
            continue; // each collection reads its members itself when asked
        }
        // Results are matched to tables by position; if fewer come back, the remaining tables keep
        // unprimed collections.
        for (qsizetype i = 0; i < batch.size() && i < children.size(); ++i) {
            const std::shared_ptr<Table>& table = batch.at(i);
            const TableChildrenDef& read = children.at(i);
            table->m_columns.Prime(Column::FromDefs(provider, table, read.columns));
            table->m_indexes.Prime(Index::FromDefs(provider, table, read.indexes));
            table->m_checks.Prime(Check::FromDefs(provider, table, read.checks));
            table->m_triggers.Prime(Trigger::FromDefs(provider, table, read.triggers));
            table->m_foreignKeys.Prime(ForeignKey::FromDefs(provider, table, read.foreignKeys));
        }
    }
}

QList<std::shared_ptr<Table>> Table::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Database>& parent,
                                          const NameFilter& filter) {
    QList<std::shared_ptr<Table>> list;
    // One provider call reads every table; each item is wired after make_shared so its children
    // can refer back to it.
    const QList<TableDef> defs = provider->tables(parent->Name(), filter);
    list.reserve(defs.size());
    for (const TableDef& def : defs) {
        auto item = std::make_shared<Table>(def);
        item->Wire(provider, parent);
        list.append(item);
    }
    return list;
}

void Table::AddTo(const std::shared_ptr<Provider>& provider,
                  const std::shared_ptr<Database>& parent) {
    QList<ColumnDef> columns;
    for (const auto& column : m_newColumns)
        columns.append(column->Def());
    provider->createTable(parent->Name(), m_def, columns);
    // The table is read back by owner (dbo when none is set) and name to take the server's
    // definition; if nothing is found, the local definition stays.
    const auto created = provider->tables(
        parent->Name(),
        NameFilter{m_def.owner.isEmpty() ? QStringLiteral("dbo") : m_def.owner, m_def.name});
    if (!created.isEmpty())
        m_def = created.first();
    // Wire runs after the read so the reference uses the final owner and name.
    Wire(provider, parent);
}

void Table::SetName(const QString& name) {
    if (IsLive()) {
        // Renaming on the server first means a refused rename leaves the local name unchanged.
        RenameOnServer(name);
        m_def.name = name;
        // The children know their table by name: read them again when next asked for.
        if (const auto parent = m_parent.lock())
            Wire(ProviderPtr(), parent);
        NotifyRenamed();
        return;
    }
    m_def.name = name;
}

void Table::SetOwner(const QString& owner) {
    // Owner and file groups can only be set before the table exists; on a live table this raises
    // EOleException.
    RequireClientSide("Owner");
    m_def.owner = owner;
}

void Table::SetFileGroup(const QString& fileGroup) {
    RequireClientSide("FileGroup");
    m_def.fileGroup = fileGroup;
}

void Table::SetTextFileGroup(const QString& fileGroup) {
    RequireClientSide("TextFileGroup");
    m_def.textFileGroup = fileGroup;
}

QStringList Table::ScriptTogether(const QList<std::shared_ptr<ServerObject>>& tables,
                                  int scriptType) {
    QStringList scripts;
    if (tables.isEmpty())
        return scripts;
    // Every entry must be a Table; the static_cast does not check this.
    const auto& first = static_cast<const Table&>(*tables.first());
    const QString database = first.Ref().database;
    QList<ObjectRef> refs;
    bool together = true;
    for (const auto& object : tables) {
        const auto& table = static_cast<const Table&>(*object);
        // The set counts as together only when every table shares the first table's provider and
        // database.
        together = together && table.ProviderPtr() == first.ProviderPtr() &&
                   table.Ref().database == database;
        refs.append(table.Ref());
    }
    if (!together) {
        // Tables of several servers or databases: each is read on its own.
        for (const auto& object : tables)
            scripts.append(object->Script(scriptType, QString(), 4));
        return scripts;
    }
    // One ScriptTables call covers the whole set, and the scripts come back in the order of the
    // tables.
    return ScriptTables(first.Server(), database, refs, scriptType);
}

QString Table::Script(int scriptType, const QString& filePath, const QString& newName,
                      int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Table, Ref(), scriptType, filePath, newName,
                        scriptType2);
}

void Table::RebuildIndexes(int sortedDataType, int fillFactor) {
    Server().maintain(ObjectKind::Table, Ref(), Maintenance::RebuildIndexes,
                      {sortedDataType, fillFactor});
}

QString Table::CheckTable() {
    return Server().maintain(ObjectKind::Table, Ref(), Maintenance::CheckTable);
}

QString Table::RecompileReferences() {
    return Server().maintain(ObjectKind::Table, Ref(), Maintenance::Recompile);
}

void Table::TruncateData() {
    Server().maintain(ObjectKind::Table, Ref(), Maintenance::Truncate);
}

void Table::UpdateStatistics() {
    Server().maintain(ObjectKind::Table, Ref(), Maintenance::UpdateStatistics);
}

QueryResults Table::ListPermissions(int privilegeMask, const QString& grantee) {
    // The mask always comes first; the grantee is appended only when given, so an empty grantee
    // sends one argument.
    QVariantList args{privilegeMask};
    if (!grantee.isEmpty())
        args.append(grantee);
    return Server().enumerate(ObjectKind::Table, Ref(), Enumeration::Permissions, args);
}

QueryResults Table::EnumDependencies(int dependencyType) {
    return Server().enumerate(ObjectKind::Table, Ref(), Enumeration::Dependencies,
                              {dependencyType});
}

qint64 Table::ExportData(const BulkCopy& copy) {
    return Server().exportData(ObjectKind::Table, Ref(), copy.Def());
}

void Table::Refresh() {
    // The table is looked up by the owner and name in its reference. If it is no longer found, the
    // old definition stays, but the child collections are still refreshed.
    const auto current = Server().tables(Ref().database, NameFilter{Ref().owner, Ref().name});
    if (!current.isEmpty())
        m_def = current.first();
    m_columns.Refresh(true);
    m_indexes.Refresh(true);
    m_checks.Refresh(true);
    m_triggers.Refresh(true);
    m_foreignKeys.Refresh(true);
}

} // namespace vorn

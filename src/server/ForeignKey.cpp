/*
 * Builds a table's foreign keys as client-side objects and creates new ones on the server. The
 * definition setters call RequireClientSide first, so columns, referenced table, actions and
 * checks can only be set before the key exists; only SetEnabled reaches a live key. List reads
 * every key of the table and filters locally before handing the rest to FromDefs. FromDefs and
 * AddTo both attach each key under its table's reference.
 */
#include "server/ForeignKey.h"

#include "server/Table.h"

namespace vorn {

ObjectRef ForeignKey::RefIn(const Table& parent) const {
    // The reference carries the table's owner and name as well as the key's, since a key is
    // addressed within its table.
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

void ForeignKey::SetReferencedTable(const QString& table, const QString& owner) {
    RequireClientSide("referenced table");
    m_def.referencedTable = table;
    m_def.referencedOwner = owner;
}

void ForeignKey::SetColumns(const QStringList& columns, const QStringList& referencedColumns) {
    RequireClientSide("columns");
    m_def.columns = columns;
    m_def.referencedColumns = referencedColumns;
}

void ForeignKey::SetOnDelete(ReferentialAction action) {
    RequireClientSide("delete action");
    m_def.onDelete = action;
}

void ForeignKey::SetOnUpdate(ReferentialAction action) {
    RequireClientSide("update action");
    m_def.onUpdate = action;
}

void ForeignKey::SetNotForReplication(bool exclude) {
    RequireClientSide("replication setting");
    m_def.notForReplication = exclude;
}

void ForeignKey::SetCheckExistingData(bool check) {
    RequireClientSide("existing-data check");
    m_def.checkExistingRows = check;
}

// The server is changed before the local flag, so the local value is only written once the server
// call has returned.
void ForeignKey::SetEnabled(bool enabled) {
    if (IsLive())
        Server().setProperty(Kind(), Ref(), Property::ForeignKeyEnabled, enabled);
    m_def.enabled = enabled;
}

QList<std::shared_ptr<ForeignKey>> ForeignKey::List(const std::shared_ptr<Provider>& provider,
                                                    const std::shared_ptr<Table>& parent,
                                                    const NameFilter& filter) {
    QList<ForeignKeyDef> defs = provider->foreignKeys(parent->Ref());
    if (!filter.name.isEmpty())
        defs.removeIf([&](const ForeignKeyDef& def) {
            return def.name.compare(filter.name, Qt::CaseInsensitive) != 0;
        });
    return FromDefs(provider, parent, defs);
}

QList<std::shared_ptr<ForeignKey>> ForeignKey::FromDefs(const std::shared_ptr<Provider>& provider,
                                                        const std::shared_ptr<Table>& parent,
                                                        const QList<ForeignKeyDef>& defs) {
    QList<std::shared_ptr<ForeignKey>> list;
    list.reserve(defs.size());
    for (const ForeignKeyDef& def : defs) {
        auto item = std::make_shared<ForeignKey>(def);
        // Parent is set before Attach so the attached key can already reach its table.
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void ForeignKey::AddTo(const std::shared_ptr<Provider>& provider,
                       const std::shared_ptr<Table>& parent) {
    provider->addForeignKey(parent->Ref(), m_def);
    // The server names an unnamed key and spells names its own way: read back what it keeps.
    const QList<ForeignKeyDef> keys = provider->foreignKeys(parent->Ref());
    // Trimmed, so " FK_a " finds "FK_a", and a name of spaces alone counts as unnamed.
    const QString wanted = m_def.name.trimmed();
    for (const ForeignKeyDef& def : keys)
        if (!wanted.isEmpty() && def.name.compare(wanted, Qt::CaseInsensitive) == 0)
            m_def = def;
    // For an unnamed key the last key the provider lists is taken as the new one; a named key that
    // matches nothing keeps the definition it was sent with.
    if (wanted.isEmpty() && !keys.isEmpty())
        m_def = keys.last();
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

} // namespace vorn

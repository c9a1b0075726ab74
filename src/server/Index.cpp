/*
 * Builds a table's indexes as client-side objects, creates them on the server and runs their
 * maintenance. Column order and per-column sort direction live in two parallel lists of the
 * definition: SetIndexedColumns resets both, and the direction accessors look columns up by name
 * ignoring case. List filters the table's indexes locally and passes them to FromDefs. AddTo
 * rereads the indexes after creating one so the object holds the server's definition.
 */
#include "server/Index.h"

#include "core/QuoteName.h"
#include "server/Table.h"

namespace vorn {

ObjectRef Index::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

void Index::SetIndexedColumns(const QString& columns) {
    RequireClientSide("IndexedColumns");
    // Both lists are cleared together so descending[i] keeps belonging to columns[i].
    m_def.columns.clear();
    m_def.descending.clear();
    // A comma inside a quoted name ("[a,b]") is part of the name, not a separator.
    for (const QString& column : SplitNameList(columns)) {
        m_def.columns.append(column);
        m_def.descending.append(false);
    }
}

// An unknown column reads as ascending rather than failing, and value(i) also yields false when
// descending is shorter than columns.
bool Index::IndexedColumnDESC(const QString& column) const {
    for (int i = 0; i < m_def.columns.size(); ++i)
        if (m_def.columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return m_def.descending.value(i);
    return false;
}

void Index::SetIndexedColumnDESC(const QString& column, bool descending) {
    RequireClientSide("IndexedColumnDESC");
    for (int i = 0; i < m_def.columns.size(); ++i)
        if (m_def.columns.at(i).compare(column, Qt::CaseInsensitive) == 0) {
            // Definitions read from the provider may carry fewer direction flags than columns;
            // padding with ascending makes index i valid before writing it.
            while (m_def.descending.size() < m_def.columns.size())
                m_def.descending.append(false);
            m_def.descending[i] = descending;
            return;
        }
    // Unlike the getter, setting the direction of a column that is not indexed raises NotFound.
    throw EOleException(
        QStringLiteral("'%1' is not an indexed column of index '%2'.").arg(column, m_def.name),
        OleCode::NotFound);
}

QList<std::shared_ptr<Index>> Index::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Table>& parent,
                                          const NameFilter& filter) {
    QList<IndexDef> defs = provider->indexes(parent->Ref());
    if (!filter.name.isEmpty())
        defs.removeIf([&](const IndexDef& def) {
            return def.name.compare(filter.name, Qt::CaseInsensitive) != 0;
        });
    return FromDefs(provider, parent, defs);
}

QList<std::shared_ptr<Index>> Index::FromDefs(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const QList<IndexDef>& defs) {
    QList<std::shared_ptr<Index>> list;
    list.reserve(defs.size());
    for (const IndexDef& def : defs) {
        auto item = std::make_shared<Index>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Index::AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent) {
    provider->createIndex(parent->Ref(), m_def);
    // Compares with the trimmed name, so an index added as " IX1 " picks up the server's "IX1";
    // with no match m_def stays as sent.
    for (const IndexDef& def : provider->indexes(parent->Ref()))
        if (def.name.compare(m_def.name.trimmed(), Qt::CaseInsensitive) == 0)
            m_def = def;
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

// The server's report from the rebuild is discarded; only CheckIndex returns one.
void Index::Rebuild() {
    Server().maintain(ObjectKind::Index, Ref(), Maintenance::RebuildIndex);
}

void Index::UpdateStatistics() {
    Server().maintain(ObjectKind::Index, Ref(), Maintenance::UpdateStatistics);
}

QString Index::CheckIndex() {
    return Server().maintain(ObjectKind::Index, Ref(), Maintenance::CheckIndex);
}

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vorn {

class Table;

// An index of a table. Built client-side (name, columns, type flags of IndexType, storage
// settings) and created by the table's Indexes().Add; with the DropExisting flag the new index
// replaces the existing one of the same name.
class Index : public ServerObject, public std::enable_shared_from_this<Index> {
public:
    Index() = default;
    explicit Index(IndexDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::Index; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    int Type() const { return m_def.type; }
    void SetType(int type) { SetClientSide("Type", m_def.type, type); }
    // The indexed columns in key order.
    QStringList IndexedColumns() const { return m_def.columns; }
    // Takes the columns as "a,b"; a name may be bracketed or double-quoted ("[a,b]", "[a]]b]").
    // Every column ascending.
    void SetIndexedColumns(const QString& columns);
    bool IndexedColumnDESC(const QString& column) const;
    void SetIndexedColumnDESC(const QString& column, bool descending);
    QString FileGroup() const { return m_def.fileGroup; }
    void SetFileGroup(const QString& fileGroup) {
        SetClientSide("FileGroup", m_def.fileGroup, fileGroup);
    }
    int FillFactor() const { return m_def.fillFactor; }
    void SetFillFactor(int fillFactor) {
        SetClientSide("FillFactor", m_def.fillFactor, fillFactor);
    }
    bool NoRecompute() const { return m_def.noRecompute; }
    void SetNoRecompute(bool noRecompute) {
        SetClientSide("NoRecompute", m_def.noRecompute, noRecompute);
    }
    const IndexDef& Def() const { return m_def; }
    std::shared_ptr<Table> Parent() const { return m_parent.lock(); }

    void Rebuild();
    void UpdateStatistics();
    // The server's consistency report of the index.
    QString CheckIndex();

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Index>> List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const NameFilter& filter = {});
    // The members built from definitions already read (a table pane's one call for many tables).
    static QList<std::shared_ptr<Index>> FromDefs(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Table>& parent,
                                                  const QList<IndexDef>& defs);
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent);

private:
    ObjectRef RefIn(const Table& parent) const;

    IndexDef m_def;
    std::weak_ptr<Table> m_parent;
};

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace vorn {

class Table;

// A FOREIGN KEY constraint of a table: its columns reference the primary or a unique key of a
// table of the same database. A foreign key is defined once: to change one, drop it and add a
// new one; only its enforcement can be switched on a live key.
class ForeignKey : public ServerObject, public std::enable_shared_from_this<ForeignKey> {
public:
    ForeignKey() = default;
    explicit ForeignKey(ForeignKeyDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::ForeignKey; }
    // On a live key the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    QString ReferencedTable() const { return m_def.referencedTable; }
    QString ReferencedTableOwner() const { return m_def.referencedOwner; }
    // The referenced table, as owner and name; empty owner means the table's own owner.
    void SetReferencedTable(const QString& table, const QString& owner = {});
    // The column pairs: Columns()[i] references ReferencedColumns()[i]. Empty referenced
    // columns when adding mean the referenced table's primary key.
    QStringList Columns() const { return m_def.columns; }
    QStringList ReferencedColumns() const { return m_def.referencedColumns; }
    void SetColumns(const QStringList& columns, const QStringList& referencedColumns = {});
    ReferentialAction OnDelete() const { return m_def.onDelete; }
    void SetOnDelete(ReferentialAction action);
    ReferentialAction OnUpdate() const { return m_def.onUpdate; }
    void SetOnUpdate(ReferentialAction action);
    // Whether the key is enforced; on a live key the server changes at once (re-enabling checks
    // new rows only).
    bool Enabled() const { return m_def.enabled; }
    void SetEnabled(bool enabled);
    bool NotForReplication() const { return m_def.notForReplication; }
    void SetNotForReplication(bool exclude);
    // When adding: whether the rows already in the table must satisfy the key.
    bool CheckExistingData() const { return m_def.checkExistingRows; }
    void SetCheckExistingData(bool check);
    const ForeignKeyDef& Def() const { return m_def; }
    std::shared_ptr<Table> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<ForeignKey>> List(const std::shared_ptr<Provider>& provider,
                                                   const std::shared_ptr<Table>& parent,
                                                   const NameFilter& filter = {});
    // The members built from definitions already read (a table pane's one call for many tables).
    static QList<std::shared_ptr<ForeignKey>> FromDefs(const std::shared_ptr<Provider>& provider,
                                                       const std::shared_ptr<Table>& parent,
                                                       const QList<ForeignKeyDef>& defs);
    // Creates this client-side key on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent);

private:
    ObjectRef RefIn(const Table& parent) const;

    ForeignKeyDef m_def;
    std::weak_ptr<Table> m_parent;
};

} // namespace vorn

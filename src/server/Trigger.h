#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Table;

// A trigger of a table.
class Trigger : public ServerObject, public std::enable_shared_from_this<Trigger> {
public:
    Trigger() = default;
    explicit Trigger(TriggerDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::Trigger; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    QString Owner() const override { return m_def.owner; }
    void SetOwner(const QString& owner) { SetClientSide("Owner", m_def.owner, owner); }
    // The whole CREATE TRIGGER statement; a client-side trigger is created from it.
    QString Text() const { return m_def.text; }
    void SetText(const QString& text) { SetClientSide("Text", m_def.text, text); }
    // On a live trigger the server changes at once.
    bool Enabled() const { return m_def.enabled; }
    void SetEnabled(bool enabled);
    // TriggerType flags: 1 insert, 2 update, 4 delete.
    int Type() const { return m_def.type; }
    const TriggerDef& Def() const { return m_def; }
    std::shared_ptr<Table> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Trigger>> List(const std::shared_ptr<Provider>& provider,
                                                const std::shared_ptr<Table>& parent,
                                                const NameFilter& filter = {});
    // The members built from definitions already read (a table pane's one call for many tables).
    static QList<std::shared_ptr<Trigger>> FromDefs(const std::shared_ptr<Provider>& provider,
                                                    const std::shared_ptr<Table>& parent,
                                                    const QList<TriggerDef>& defs);
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent);

private:
    ObjectRef RefIn(const Table& parent) const;

    TriggerDef m_def;
    std::weak_ptr<Table> m_parent;
};

} // namespace vorn

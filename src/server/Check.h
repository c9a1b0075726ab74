#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Table;

// A check constraint of a table.
class Check : public ServerObject, public std::enable_shared_from_this<Check> {
public:
    Check() = default;
    explicit Check(CheckDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::Check; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    // The expression, e.g. "([Price] >= 0)".
    QString Text() const { return m_def.text; }
    void SetText(const QString& text) { SetClientSide("Text", m_def.text, text); }
    // Whether the constraint is enforced; on a live check the server changes at once.
    bool Checked() const { return m_def.checked; }
    void SetChecked(bool checked);
    bool ExcludeReplication() const { return m_def.excludeReplication; }
    void SetExcludeReplication(bool exclude) {
        SetClientSide("ExcludeReplication", m_def.excludeReplication, exclude);
    }
    // When adding: whether the rows already in the table must satisfy the constraint.
    bool CheckExistingData() const { return m_def.checkExistingRows; }
    void SetCheckExistingData(bool check) {
        SetClientSide("CheckExistingData", m_def.checkExistingRows, check);
    }
    const CheckDef& Def() const { return m_def; }
    std::shared_ptr<Table> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Check>> List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const NameFilter& filter = {});
    // The members built from definitions already read (a table pane's one call for many tables).
    static QList<std::shared_ptr<Check>> FromDefs(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Table>& parent,
                                                  const QList<CheckDef>& defs);
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent);

private:
    ObjectRef RefIn(const Table& parent) const;

    CheckDef m_def;
    std::weak_ptr<Table> m_parent;
};

} // namespace vorn

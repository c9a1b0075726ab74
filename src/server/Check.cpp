/*
 * Builds and maintains the check constraints of a table. List reads all of a table's checks with
 * one provider call and can narrow them to one name. FromDefs wraps each definition in a Check
 * that holds its table weakly and is attached to the provider. AddTo creates a client-side check
 * on the server, then reads the table's checks back so the object carries what the server stored
 * before it is attached. SetChecked sends the enforcement flag to the server only for a live
 * check.
 */
#include "server/Check.h"

#include "server/Table.h"

namespace vorn {

ObjectRef Check::RefIn(const Table& parent) const {
    // A check has no owner of its own, so it is placed by the table's database, owner and name
    // plus its own name.
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Check>> Check::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Table>& parent,
                                          const NameFilter& filter) {
    QList<CheckDef> defs = provider->checks(parent->Ref());
    if (!filter.name.isEmpty())
        defs.removeIf([&](const CheckDef& def) {
            // The match is exact but case-insensitive: a filter of "ck_price" keeps "CK_Price" and
            // drops "CK_Price2".
            return def.name.compare(filter.name, Qt::CaseInsensitive) != 0;
        });
    return FromDefs(provider, parent, defs);
}

QList<std::shared_ptr<Check>> Check::FromDefs(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const QList<CheckDef>& defs) {
    QList<std::shared_ptr<Check>> list;
    list.reserve(defs.size());
    for (const CheckDef& def : defs) {
        auto item = std::make_shared<Check>(def);
        item->m_parent = parent;
        // RefIn reads the parent, so the weak parent link is set before Attach.
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Check::AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent) {
    provider->addCheck(parent->Ref(), m_def);
    // The server stores the expression in its own form and names an unnamed constraint.
    const QList<CheckDef> checks = provider->checks(parent->Ref());
    // The names are matched trimmed; when no listed check matches, m_def keeps the values set
    // client-side.
    for (const CheckDef& def : checks)
        if (def.name.compare(m_def.name.trimmed(), Qt::CaseInsensitive) == 0)
            m_def = def;
    // An unnamed check cannot be found by name, so the last check the provider lists is taken.
    if (m_def.name.trimmed().isEmpty() && !checks.isEmpty())
        m_def = checks.last();
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Check::SetChecked(bool checked) {
    // A client-side check only stores the flag, which AddTo later sends within m_def.
    if (IsLive())
        Server().setProperty(ObjectKind::Check, Ref(), Property::CheckEnforced, checked);
    m_def.checked = checked;
}

} // namespace vorn

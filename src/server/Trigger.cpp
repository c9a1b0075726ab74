#include "server/Trigger.h"

#include "server/Table.h"

namespace vorn {

ObjectRef Trigger::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Trigger>> Trigger::List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const NameFilter& filter) {
    QList<TriggerDef> defs = provider->triggers(parent->Ref());
    if (!filter.name.isEmpty())
        defs.removeIf([&](const TriggerDef& def) {
            return def.name.compare(filter.name, Qt::CaseInsensitive) != 0;
        });
    return FromDefs(provider, parent, defs);
}

QList<std::shared_ptr<Trigger>> Trigger::FromDefs(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Table>& parent,
                                                  const QList<TriggerDef>& defs) {
    QList<std::shared_ptr<Trigger>> list;
    list.reserve(defs.size());
    for (const TriggerDef& def : defs) {
        auto item = std::make_shared<Trigger>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Trigger::AddTo(const std::shared_ptr<Provider>& provider,
                    const std::shared_ptr<Table>& parent) {
    provider->createCodeObject(ObjectKind::Trigger, RefIn(*parent), m_def.text);
    // The name, owner and type come from the text: read them back from the server.
    const QList<TriggerDef> triggers = provider->triggers(parent->Ref());
    for (auto it = triggers.crbegin(); it != triggers.crend(); ++it)
        if (it->text == m_def.text) {
            m_def = *it;
            break;
        }
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Trigger::SetEnabled(bool enabled) {
    if (IsLive())
        Server().setProperty(ObjectKind::Trigger, Ref(), Property::TriggerEnabled, enabled);
    m_def.enabled = enabled;
}

} // namespace vorn

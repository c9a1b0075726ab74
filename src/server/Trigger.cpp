#include "server/Trigger.h"

#include "server/Scripter.h"
#include "server/Table.h"

namespace vorn {

ObjectRef Trigger::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Trigger>> Trigger::List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Table>& parent,
                                              const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Trigger>> list;
    for (const TriggerDef& def : provider->triggers(parent->Ref())) {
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
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Trigger::Remove() {
    Server().drop(ObjectKind::Trigger, Ref());
}

QString Trigger::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Trigger, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn

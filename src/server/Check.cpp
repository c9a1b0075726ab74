#include "server/Check.h"

#include "server/Scripter.h"
#include "server/Table.h"

namespace vorn {

ObjectRef Check::RefIn(const Table& parent) const {
    return ObjectRef{parent.Ref().database, {}, m_def.name, parent.Ref().owner, parent.Ref().name};
}

QList<std::shared_ptr<Check>> Check::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Table>& parent,
                                          const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Check>> list;
    for (const CheckDef& def : provider->checks(parent->Ref())) {
        auto item = std::make_shared<Check>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Check::AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Table>& parent) {
    provider->addCheck(parent->Ref(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Check::Remove() {
    Server().drop(ObjectKind::Check, Ref());
}

QString Check::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Check, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

#include "server/Default.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef Default::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<Default>> Default::List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Database>& parent,
                                              const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Default>> list;
    for (const CodeObjectDef& def : provider->defaults(parent->Name(), filter)) {
        auto item = std::make_shared<Default>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Default::AddTo(const std::shared_ptr<Provider>& provider,
                    const std::shared_ptr<Database>& parent) {
    provider->createCodeObject(ObjectKind::Default, RefIn(*parent), m_def.text);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Default::Remove() {
    Server().drop(ObjectKind::Default, Ref());
}

QString Default::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Default, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn

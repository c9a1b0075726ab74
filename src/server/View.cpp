#include "server/View.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef View::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<View>> View::List(const std::shared_ptr<Provider>& provider,
                                        const std::shared_ptr<Database>& parent,
                                        const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<View>> list;
    for (const CodeObjectDef& def : provider->views(parent->Name(), filter)) {
        auto item = std::make_shared<View>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void View::AddTo(const std::shared_ptr<Provider>& provider,
                 const std::shared_ptr<Database>& parent) {
    provider->createCodeObject(ObjectKind::View, RefIn(*parent), m_def.text);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void View::Remove() {
    Server().drop(ObjectKind::View, Ref());
}

QString View::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::View, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

#include "server/Rule.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef Rule::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<Rule>> Rule::List(const std::shared_ptr<Provider>& provider,
                                        const std::shared_ptr<Database>& parent,
                                        const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Rule>> list;
    for (const CodeObjectDef& def : provider->rules(parent->Name(), filter)) {
        auto item = std::make_shared<Rule>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Rule::AddTo(const std::shared_ptr<Provider>& provider,
                 const std::shared_ptr<Database>& parent) {
    provider->createCodeObject(ObjectKind::Rule, RefIn(*parent), m_def.text);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Rule::Remove() {
    Server().drop(ObjectKind::Rule, Ref());
}

QString Rule::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Rule, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

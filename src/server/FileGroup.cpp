#include "server/FileGroup.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef FileGroup::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<FileGroup>> FileGroup::List(const std::shared_ptr<Provider>& provider,
                                                  const std::shared_ptr<Database>& parent,
                                                  const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<FileGroup>> list;
    for (const FileGroupDef& def : provider->fileGroups(parent->Name())) {
        auto item = std::make_shared<FileGroup>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void FileGroup::AddTo(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent) {
    provider->createFileGroup(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void FileGroup::Remove() {
    Server().drop(ObjectKind::FileGroup, Ref());
}

QString FileGroup::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::FileGroup, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn

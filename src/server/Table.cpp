#include "server/Table.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

ObjectRef Table::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<Table>> Table::List(const std::shared_ptr<Provider>& provider,
                                          const std::shared_ptr<Database>& parent,
                                          const NameFilter& filter) {
    Q_UNUSED(filter);
    QList<std::shared_ptr<Table>> list;
    for (const TableDef& def : provider->tables(parent->Name(), filter)) {
        auto item = std::make_shared<Table>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void Table::AddTo(const std::shared_ptr<Provider>& provider,
                  const std::shared_ptr<Database>& parent) {
    provider->createTable(parent->Name(), m_def, {});
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void Table::Remove() {
    Server().drop(ObjectKind::Table, Ref());
}

QString Table::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Table, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

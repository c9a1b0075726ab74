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
    const QList<CodeObjectDef> found =
        provider->rules(parent->Name(), NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

QueryResults Rule::ListBoundColumns() {
    return Server().enumerate(ObjectKind::Rule, Ref(), Enumeration::BoundColumns);
}

QueryResults Rule::ListBoundDatatypes() {
    return Server().enumerate(ObjectKind::Rule, Ref(), Enumeration::BoundDatatypes);
}

void Rule::BindToColumn(const QString& tableOwner, const QString& table, const QString& column) {
    Server().bindToColumn(ObjectKind::Rule, Ref(),
                          ObjectRef{Ref().database, tableOwner, table, {}, {}}, column);
}

void Rule::BindToDatatype(const QString& datatype, bool bindExistingColumns) {
    Server().bindToDatatype(ObjectKind::Rule, Ref(), datatype, !bindExistingColumns);
}

void Rule::Remove() {
    Server().drop(ObjectKind::Rule, Ref());
}

QString Rule::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Rule, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

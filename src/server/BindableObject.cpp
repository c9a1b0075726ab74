#include "server/BindableObject.h"

#include "server/Database.h"
#include "server/Scripter.h"

namespace vorn {

QList<CodeObjectDef> BindableObject::ReadDefs(ObjectKind kind, Provider& provider,
                                              const Database& parent, const NameFilter& filter) {
    return kind == ObjectKind::Rule ? provider.rules(parent.Name(), filter)
                                    : provider.defaults(parent.Name(), filter);
}

ObjectRef BindableObject::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

void BindableObject::Bind(const std::shared_ptr<Provider>& provider,
                          const std::shared_ptr<Database>& parent) {
    m_parent = parent;
    Attach(provider, RefIn(*parent));
}

void BindableObject::AddTo(const std::shared_ptr<Provider>& provider,
                           const std::shared_ptr<Database>& parent) {
    provider->createCodeObject(m_kind, RefIn(*parent), m_def.text);
    Bind(provider, parent);
    const QList<CodeObjectDef> found =
        ReadDefs(m_kind, *provider, *parent, NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

QueryResults BindableObject::ListBoundColumns() {
    return Server().enumerate(m_kind, Ref(), Enumeration::BoundColumns);
}

QueryResults BindableObject::ListBoundDatatypes() {
    return Server().enumerate(m_kind, Ref(), Enumeration::BoundDatatypes);
}

void BindableObject::BindToColumn(const QString& tableOwner, const QString& table,
                                  const QString& column) {
    Server().bindToColumn(m_kind, Ref(), ObjectRef{Ref().database, tableOwner, table, {}, {}},
                          column);
}

void BindableObject::BindToDatatype(const QString& datatype, bool bindExistingColumns) {
    Server().bindToDatatype(m_kind, Ref(), datatype, !bindExistingColumns);
}

void BindableObject::Remove() {
    Server().drop(m_kind, Ref());
}

QString BindableObject::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), m_kind, Ref(), scriptType, filePath, {}, scriptType2);
}

} // namespace vorn

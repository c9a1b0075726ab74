/*
 * Defaults are listed by the provider or created client-side with AddTo, and are attached under a
 * ref of database, owner and name. After creation the object is read back so the owner the server
 * assigned replaces the client-side one in both the definition and the ref. Binding, bound-object
 * lists, dropping and scripting all go to the server under that ref.
 */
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
    // Read back by the owner and name given at creation; when nothing is found the client-side
    // definition and ref stay.
    const QList<CodeObjectDef> found =
        provider->defaults(parent->Name(), NameFilter{m_def.owner, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

QueryResults Default::ListBoundColumns() {
    return Server().enumerate(ObjectKind::Default, Ref(), Enumeration::BoundColumns);
}

QueryResults Default::ListBoundDatatypes() {
    return Server().enumerate(ObjectKind::Default, Ref(), Enumeration::BoundDatatypes);
}

void Default::BindToColumn(const QString& tableOwner, const QString& table, const QString& column) {
    Server().bindToColumn(ObjectKind::Default, Ref(),
                          ObjectRef{Ref().database, tableOwner, table, {}, {}}, column);
}

void Default::BindToDatatype(const QString& datatype, bool bindExistingColumns) {
    // The flag is passed on inverted: bindExistingColumns true sends false.
    Server().bindToDatatype(ObjectKind::Default, Ref(), datatype, !bindExistingColumns);
}

void Default::Remove() {
    Server().drop(ObjectKind::Default, Ref());
}

QString Default::Script(int scriptType, const QString& filePath, int scriptType2) {
    return ScriptObject(Server(), ObjectKind::Default, Ref(), scriptType, filePath, {},
                        scriptType2);
}

} // namespace vorn

#include "server/UserDefinedDatatype.h"

#include "server/Database.h"

namespace vorn {

ObjectRef UserDefinedDatatype::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), m_def.owner, m_def.name, {}, {}};
}

QList<std::shared_ptr<UserDefinedDatatype>>
UserDefinedDatatype::List(const std::shared_ptr<Provider>& provider,
                          const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    QList<std::shared_ptr<UserDefinedDatatype>> list;
    for (const UserDatatypeDef& def : provider->userDatatypes(parent->Name(), filter)) {
        auto item = std::make_shared<UserDefinedDatatype>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

void UserDefinedDatatype::AddTo(const std::shared_ptr<Provider>& provider,
                                const std::shared_ptr<Database>& parent) {
    provider->createUserDatatype(parent->Name(), m_def);
    m_parent = parent;
    Attach(provider, RefIn(*parent));
    Reload();
}

void UserDefinedDatatype::Reload() {
    const QList<UserDatatypeDef> found =
        Server().userDatatypes(Ref().database, NameFilter{{}, m_def.name});
    if (!found.isEmpty()) {
        m_def = found.first();
        MutableRef().owner = m_def.owner;
    }
}

void UserDefinedDatatype::Bind(ObjectKind kind, const QString& owner, const QString& name,
                               bool bind) {
    if (bind)
        Server().bindToDatatype(kind, ObjectRef{Ref().database, owner, name, {}, {}}, m_def.name,
                                false);
    else
        Server().unbindFromDatatype(kind, Ref().database, m_def.name, false);
    Reload();
}

void UserDefinedDatatype::BindDefault(const QString& owner, const QString& name, bool bind) {
    Bind(ObjectKind::Default, owner, name, bind);
}

void UserDefinedDatatype::BindRule(const QString& owner, const QString& name, bool bind) {
    Bind(ObjectKind::Rule, owner, name, bind);
}

QueryResults UserDefinedDatatype::ListBoundColumns() {
    return Server().enumerate(ObjectKind::UserDatatype, Ref(), Enumeration::BoundColumns);
}

} // namespace vorn

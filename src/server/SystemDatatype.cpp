/*
 * Lists a database's base datatypes from the provider as live objects, each referenced by database
 * and type name.
 */
#include "server/SystemDatatype.h"

#include "server/Database.h"

namespace vorn {

ObjectRef SystemDatatype::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<SystemDatatype>>
SystemDatatype::List(const std::shared_ptr<Provider>& provider,
                     const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    // The filter is ignored: every datatype the provider reports for the database is returned.
    Q_UNUSED(filter);
    QList<std::shared_ptr<SystemDatatype>> list;
    for (const SystemDatatypeDef& def : provider->systemDatatypes(parent->Name())) {
        auto item = std::make_shared<SystemDatatype>(def);
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

} // namespace vorn

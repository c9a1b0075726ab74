/*
 * Reads a database's full-text catalogs and wires each to the provider under a reference of the
 * database and catalog names. An empty filter keeps every catalog; a nonempty one keeps only names
 * equal to it ignoring case.
 */
#include "server/FullTextCatalog.h"

#include "server/Database.h"

namespace vorn {

ObjectRef FullTextCatalog::RefIn(const Database& parent) const {
    return ObjectRef{parent.Name(), {}, m_def.name, {}, {}};
}

QList<std::shared_ptr<FullTextCatalog>>
FullTextCatalog::List(const std::shared_ptr<Provider>& provider,
                      const std::shared_ptr<Database>& parent, const NameFilter& filter) {
    QList<std::shared_ptr<FullTextCatalog>> list;
    for (const FullTextCatalogDef& def : provider->fullTextCatalogs(parent->Name())) {
        if (!filter.name.isEmpty() && def.name.compare(filter.name, Qt::CaseInsensitive) != 0)
            continue;
        auto item = std::make_shared<FullTextCatalog>(def);
        // Parent is set before Attach, as the other members of a database do.
        item->m_parent = parent;
        item->Attach(provider, item->RefIn(*parent));
        list.append(item);
    }
    return list;
}

} // namespace vorn

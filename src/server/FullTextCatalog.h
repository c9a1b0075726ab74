#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A full-text catalog of a database.
class FullTextCatalog : public ServerObject, public std::enable_shared_from_this<FullTextCatalog> {
public:
    FullTextCatalog() = default;
    explicit FullTextCatalog(FullTextCatalogDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::FullTextCatalog; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    const FullTextCatalogDef& Def() const { return m_def; }
    // The folder that holds the catalog.
    QString RootPath() const { return m_def.path; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<FullTextCatalog>> List(const std::shared_ptr<Provider>& provider,
                                                        const std::shared_ptr<Database>& parent,
                                                        const NameFilter& filter = {});

private:
    ObjectRef RefIn(const Database& parent) const;

    FullTextCatalogDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A Table of the server object model.
class Table : public ServerObject, public std::enable_shared_from_this<Table> {
public:
    Table() = default;
    explicit Table(TableDef def)
        : m_def(std::move(def)) {}

    QString Name() const { return m_def.name; }
    void SetName(const QString& name) { m_def.name = name; }
    QString Owner() const { return m_def.owner; }
    void SetOwner(const QString& owner) { m_def.owner = owner; }
    const TableDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Drops the object on the server.
    void Remove();
    // Its DDL (script type 4 = the creation script); written to filePath when one is given.
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Table>> List(const std::shared_ptr<Provider>& provider,
                                              const std::shared_ptr<Database>& parent,
                                              const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;

    TableDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A view of a database. Its text is the whole CREATE VIEW statement; a live view changes it
// with Alter.
class View : public ServerObject, public std::enable_shared_from_this<View> {
public:
    View() = default;
    explicit View(CodeObjectDef def)
        : m_def(std::move(def)) {}

    QString Name() const { return m_def.name; }
    void SetName(const QString& name) { m_def.name = name; }
    QString Owner() const { return m_def.owner; }
    void SetOwner(const QString& owner) { m_def.owner = owner; }
    qint64 ID() const { return m_def.id; }
    bool SystemObject() const { return m_def.isSystem; }
    QString Text() const { return m_def.text; }
    // The statement that creates a client-side view.
    void SetText(const QString& text) { m_def.text = text; }
    QString CreateDate() const { return m_def.createDate; }
    const CodeObjectDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Replaces the definition on the server with an ALTER VIEW (or CREATE VIEW) statement.
    void Alter(const QString& text);
    // Columns: 1 name, 2 datatype, 3 length, 4 precision, 5 scale, 6 allows nulls, 7 default.
    QueryResults ListColumns();
    // Grants for a privilege mask: 1 grantee, 2 privilege type name, 3 columns.
    QueryResults ListPermissions(int privilegeMask = 63);
    // 0 what the view uses, 0x40000 what uses it: 1 object type code, 2 name, 3 owner.
    QueryResults EnumDependencies(int type = 0);

    // Drops the object on the server.
    void Remove();
    // Its DDL (script type 4 = the creation script); written to filePath when one is given.
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<View>> List(const std::shared_ptr<Provider>& provider,
                                             const std::shared_ptr<Database>& parent,
                                             const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;
    void Reload();

    CodeObjectDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

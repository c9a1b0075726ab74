#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A rule of a database, bound to columns and user datatypes. A client-side rule takes its
// condition as text ("@value >= 0"); the server reports the CREATE RULE statement.
class Rule : public ServerObject, public std::enable_shared_from_this<Rule> {
public:
    Rule() = default;
    explicit Rule(CodeObjectDef def)
        : m_def(std::move(def)) {}

    QString Name() const { return m_def.name; }
    void SetName(const QString& name) { m_def.name = name; }
    QString Owner() const { return m_def.owner; }
    void SetOwner(const QString& owner) { m_def.owner = owner; }
    qint64 ID() const { return m_def.id; }
    QString Text() const { return m_def.text; }
    void SetText(const QString& text) { m_def.text = text; }
    QString CreateDate() const { return m_def.createDate; }
    const CodeObjectDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Columns bound to it: 1 table, 2 column, 3 table owner, 4 datatype, 5 length,
    // 6 precision, 7 scale.
    QueryResults ListBoundColumns();
    // User datatypes bound to it: 1 name, 2 owner.
    QueryResults ListBoundDatatypes();
    // Binds it to a column of a table.
    void BindToColumn(const QString& tableOwner, const QString& table, const QString& column);
    // Binds it to a user datatype; with bindExistingColumns the columns of that type that have
    // no binding of their own take it too, otherwise only columns made from now on.
    void BindToDatatype(const QString& datatype, bool bindExistingColumns = false);

    // Drops the object on the server.
    void Remove();
    // Its DDL (script type 4 = the creation script); written to filePath when one is given.
    QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4);

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<Rule>> List(const std::shared_ptr<Provider>& provider,
                                             const std::shared_ptr<Database>& parent,
                                             const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;

    CodeObjectDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

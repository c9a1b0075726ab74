#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// What defaults and rules share: owned, named objects of a database defined by a text, bound to
// columns and user datatypes. A client-side one takes its expression as text ("'USA'",
// "@value >= 0"); the server reports the CREATE DEFAULT / CREATE RULE statement.
class BindableObject : public ServerObject {
public:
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

    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

protected:
    BindableObject(ObjectKind kind, CodeObjectDef def)
        : m_kind(kind)
        , m_def(std::move(def)) {}

    // The members of parent's collection of this kind, read in one call.
    template <typename T>
    static QList<std::shared_ptr<T>> ListOf(const std::shared_ptr<Provider>& provider,
                                            const std::shared_ptr<Database>& parent,
                                            const NameFilter& filter) {
        QList<std::shared_ptr<T>> list;
        for (const CodeObjectDef& def : ReadDefs(T::Kind, *provider, *parent, filter)) {
            auto item = std::make_shared<T>(def);
            item->Bind(provider, parent);
            list.append(item);
        }
        return list;
    }

private:
    static QList<CodeObjectDef> ReadDefs(ObjectKind kind, Provider& provider,
                                         const Database& parent, const NameFilter& filter);
    void Bind(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);
    ObjectRef RefIn(const Database& parent) const;

    ObjectKind m_kind;
    CodeObjectDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>
#include <optional>

namespace vorn {

class Database;

// What views, stored procedures, defaults and rules share: owned, named objects of a database
// defined by a statement text, listed with one provider call per kind, re-read after every
// change so a live object always shows what the server keeps.
class CodeObject : public ServerObject {
public:
    QString Name() const override { return m_def.name; }
    // On a live object the server renames it (sp_rename).
    void SetName(const QString& name);
    QString Owner() const override { return m_def.owner; }
    ObjectKind Kind() const override { return m_kind; }
    // The owner a client-side object is created under; raises on a live object.
    void SetOwner(const QString& owner);
    qint64 ID() const { return m_def.id; }
    bool SystemObject() const override { return m_def.isSystem; }
    // The whole statement. A list of views or procedures leaves the text out; a live object
    // reads it from the server the first time it is asked for and keeps it.
    QString Text() const;
    // The text a client-side object is created from; a live view or procedure changes its text
    // with Alter, and on other live objects this raises.
    void SetText(const QString& text);
    QString CreateDate() const { return m_def.createDate; }
    const CodeObjectDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // 0 what the object uses, 0x40000 what uses it: 1 object type code, 2 name, 3 owner.
    QueryResults EnumDependencies(int type = 0);
    // Grants for a privilege mask: 1 grantee, 2 privilege type name, 3 columns.
    QueryResults ListPermissions(int privilegeMask = 63);

    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

protected:
    CodeObject(ObjectKind kind, CodeObjectDef def)
        : m_kind(kind)
        , m_def(std::move(def)) {}
    virtual ~CodeObject() = default;

    // The members of parent's collection of kind T::ClassKind, read in one call.
    template <typename T>
    static QList<std::shared_ptr<T>> ListOf(const std::shared_ptr<Provider>& provider,
                                            const std::shared_ptr<Database>& parent,
                                            const NameFilter& filter) {
        QList<std::shared_ptr<T>> list;
        for (const CodeObjectDef& def : ReadDefs(T::ClassKind, *provider, *parent, filter)) {
            auto item = std::make_shared<T>(def);
            item->Bind(provider, parent);
            list.append(item);
        }
        return list;
    }

    // Creates the object on the server from its definition; by default from its statement,
    // whose owner and name win over the ones set on the object (the server creates what the
    // statement names).
    virtual void Create(Provider& provider, const Database& parent);
    // Replaces a live object's statement on the server (ALTER or CREATE text); a client-side
    // object only keeps the text.
    void AlterText(const QString& text);

    CodeObjectDef& MutableDef() { return m_def; }
    ObjectRef RefIn(const Database& parent) const;

private:
    static QList<CodeObjectDef> ReadDefs(ObjectKind kind, Provider& provider,
                                         const Database& parent, const NameFilter& filter);
    void Bind(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);
    void Reload();

    ObjectKind m_kind;
    CodeObjectDef m_def;
    mutable std::optional<QString> m_loadedText; // read on demand when the list left it out
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

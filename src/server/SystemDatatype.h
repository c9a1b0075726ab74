#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A base datatype of the server, as a database reports it.
class SystemDatatype : public ServerObject, public std::enable_shared_from_this<SystemDatatype> {
public:
    SystemDatatype() = default;
    explicit SystemDatatype(SystemDatatypeDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::SystemDatatype; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    bool AllowNulls() const { return m_def.allowNulls; }
    bool IsNumeric() const { return m_def.isNumeric; }
    bool IsVariableLength() const { return m_def.isVariableLength; }
    int MaximumChar() const { return m_def.maximumChar; }
    int MaximumLength() const { return m_def.maximumLength; }
    bool AllowIdentity() const { return m_def.allowIdentity; }
    // Whether a declaration takes a length ("varchar(20)").
    bool AllowLength() const { return m_def.takesLength; }
    const SystemDatatypeDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Remove (from ServerObject): system datatypes cannot be dropped; raises the server's
    // refusal (OleCode::NotImplemented on the sandbox).

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<SystemDatatype>> List(const std::shared_ptr<Provider>& provider,
                                                       const std::shared_ptr<Database>& parent,
                                                       const NameFilter& filter = {});

private:
    ObjectRef RefIn(const Database& parent) const;

    SystemDatatypeDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

#pragma once

#include "server/ServerObject.h"

#include <QString>
#include <memory>

namespace vorn {

class Database;

// A user-defined datatype of a database: a base type with its length, precision, scale and
// nullability, and the default and rule bound to it.
class UserDefinedDatatype : public ServerObject,
                            public std::enable_shared_from_this<UserDefinedDatatype> {
public:
    UserDefinedDatatype() = default;
    explicit UserDefinedDatatype(UserDatatypeDef def)
        : m_def(std::move(def)) {}

    QString Name() const override { return m_def.name; }
    ObjectKind Kind() const override { return ObjectKind::UserDatatype; }
    // On a live object the server renames it (the provider's rename).
    void SetName(const QString& name) { ApplyName(m_def.name, name); }
    QString Owner() const override { return m_def.owner; }
    // The definition is chosen before the type is added; on a live type these raise.
    void SetOwner(const QString& owner) { SetClientSide("Owner", m_def.owner, owner); }
    QString BaseType() const { return m_def.baseType; }
    void SetBaseType(const QString& type) { SetClientSide("BaseType", m_def.baseType, type); }
    // Characters for the character and binary types, bytes for the others.
    int Length() const { return m_def.length; }
    void SetLength(int length) { SetClientSide("Length", m_def.length, length); }
    int NumericPrecision() const { return m_def.precision; }
    void SetNumericPrecision(int precision) {
        SetClientSide("NumericPrecision", m_def.precision, precision);
    }
    int NumericScale() const { return m_def.scale; }
    void SetNumericScale(int scale) { SetClientSide("NumericScale", m_def.scale, scale); }
    bool AllowNulls() const { return m_def.allowNulls; }
    void SetAllowNulls(bool allow) { SetClientSide("AllowNulls", m_def.allowNulls, allow); }
    // The bound default and rule (empty when none).
    QString Default() const { return m_def.defaultName; }
    QString DefaultOwner() const { return m_def.defaultOwner; }
    QString Rule() const { return m_def.ruleName; }
    QString RuleOwner() const { return m_def.ruleOwner; }
    const UserDatatypeDef& Def() const { return m_def; }
    std::shared_ptr<Database> Parent() const { return m_parent.lock(); }

    // Binds the default owner.name to the type (and to its columns without a default of their
    // own); with bind false unbinds the type's default, owner and name being ignored.
    void BindDefault(const QString& owner, const QString& name, bool bind);
    void BindRule(const QString& owner, const QString& name, bool bind);
    // Columns of this type: 1 table, 2 column, 3 table owner, 4 datatype, 5 length,
    // 6 precision, 7 scale.
    QueryResults ListBoundColumns();

    // The members of parent's collection, read in one call (a name filter reads one).
    static QList<std::shared_ptr<UserDefinedDatatype>>
    List(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent,
         const NameFilter& filter = {});
    // Creates this client-side object on the server as a member of parent (a collection's Add).
    void AddTo(const std::shared_ptr<Provider>& provider, const std::shared_ptr<Database>& parent);

private:
    ObjectRef RefIn(const Database& parent) const;
    void Bind(ObjectKind kind, const QString& owner, const QString& name, bool bind);
    void Reload();

    UserDatatypeDef m_def;
    std::weak_ptr<Database> m_parent;
};

} // namespace vorn

#pragma once

#include "core/Errors.h"
#include "server/Provider.h"

#include <QString>
#include <functional>
#include <memory>

namespace vorn {

// Base of every object of the model. An object is either built client-side (not yet on the
// server: its properties are plain values until a collection's Add creates it) or live (read
// from a server: property writes and operations go to the server through the provider at once).
//
// Every object answers the common questions the lists, the shared Script tab and the bulk
// routines ask through this interface, so none of them needs to know the concrete kind: its
// name, its owner (empty for kinds without one), its kind, whether it is a system object, and
// the two operations every kind has, Remove and Script.
class ServerObject {
public:
    virtual ~ServerObject() = default;

    virtual QString Name() const = 0;
    virtual QString Owner() const { return {}; }
    virtual ObjectKind Kind() const = 0;
    virtual bool SystemObject() const { return false; }

    // Drops the object on the server and takes it out of the collection that listed it.
    virtual void Remove();
    // Its DDL (script type 4 = the creation script); written to filePath when one is given.
    virtual QString Script(int scriptType = 4, const QString& filePath = {}, int scriptType2 = 4);

    bool IsLive() const { return m_provider != nullptr; }
    const ObjectRef& Ref() const { return m_ref; }

protected:
    ServerObject() = default;
    ServerObject(const ServerObject&) = default;
    ServerObject& operator=(const ServerObject&) = default;

    // Makes the object live: it now stands for `ref` on the server behind `provider`.
    void Attach(std::shared_ptr<Provider> provider, ObjectRef ref) {
        m_provider = std::move(provider);
        m_ref = std::move(ref);
    }
    // The provider of a live object; raises EOleException for an object not on a server.
    Provider& Server() const {
        if (!m_provider)
            throw EOleException(
                QStringLiteral("'%1' has not been added to a server yet.").arg(Name()),
                OleCode::NotOnServer);
        return *m_provider;
    }
    const std::shared_ptr<Provider>& ProviderPtr() const { return m_provider; }
    ObjectRef& MutableRef() { return m_ref; }

    // Raises the error of a live object whose parent is gone (the server was disconnected and
    // its objects released): `parent` is what the caller failed to lock.
    template <typename P> std::shared_ptr<P> RequireParent(const std::weak_ptr<P>& parent) const {
        if (auto locked = parent.lock())
            return locked;
        throw EOleException(QStringLiteral("'%1' no longer belongs to a connected server: its "
                                           "parent has been released.")
                                .arg(Name()),
                            OleCode::ParentReleased);
    }
    // A setter on a live object that the server cannot change says so instead of changing only
    // the local copy.
    void RequireClientSide(const char* property) const;

    // Tells the collection that listed the object that it was dropped, or that its name changed.
    void NotifyRemoved();
    void NotifyRenamed();
    // Renames a live object through the provider (sp_rename semantics) and keeps its reference
    // in step; the caller updates its own definition afterwards.
    void RenameOnServer(const QString& newName);
    // The setter of a name: on a live object the server renames it first (and its collection
    // files it under the new name); a client-side object just takes the name.
    void ApplyName(QString& field, const QString& name);
    // The setter of a property that only a client-side object may change.
    template <typename V, typename W>
    void SetClientSide(const char* property, V& field, const W& value) {
        RequireClientSide(property);
        field = value;
    }

private:
    template <typename> friend class Collection;
    enum class Change { Removed, Renamed };
    using MembershipHook = std::function<void(const ServerObject*, Change)>;

    std::shared_ptr<Provider> m_provider;
    ObjectRef m_ref;
    MembershipHook m_membership;
};

} // namespace vorn

#pragma once

#include "core/Errors.h"
#include "server/Provider.h"

#include <memory>

namespace vorn {

// Base of every object of the model. An object is either built client-side (not yet on the
// server: its properties are plain values until a collection's Add creates it) or live (read
// from a server: property writes and operations go to the server through the provider at once).
class ServerObject {
public:
    virtual ~ServerObject() = default;

    bool IsLive() const { return m_provider != nullptr; }
    const ObjectRef& Ref() const { return m_ref; }

protected:
    ServerObject() = default;

    // Makes the object live: it now stands for `ref` on the server behind `provider`.
    void Attach(std::shared_ptr<Provider> provider, ObjectRef ref) {
        m_provider = std::move(provider);
        m_ref = std::move(ref);
    }
    // The provider of a live object; raises EOleException for an object not on a server.
    Provider& Server() const {
        if (!m_provider)
            throw EOleException(QStringLiteral("The object has not been added to a server yet."),
                                OleCode::ObjectModel);
        return *m_provider;
    }
    const std::shared_ptr<Provider>& ProviderPtr() const { return m_provider; }
    ObjectRef& MutableRef() { return m_ref; }

private:
    std::shared_ptr<Provider> m_provider;
    ObjectRef m_ref;
};

} // namespace vorn

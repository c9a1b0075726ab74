#pragma once

#include "core/PasswordVault.h"
#include "core/ProgramInfo.h"

namespace vorn {

// Passwords kept in the desktop's secret store (Secret Service or KWallet, through QtKeychain),
// under one service name and the key the caller gives.
//
// The store is asked only when it can answer: the session bus must be there (checked once, at
// construction, by connecting to its socket, which never waits), and each request gets a short
// time limit because the jobs are asynchronous and a bus can still hang. The first request that
// fails or runs out of time switches this vault to memory for the rest of the run, so a missing
// store costs at most one wait. Passwords handed over are also kept in memory, so they stay
// usable for this run whatever the store answers. QtKeychain's own plain-text fallback is never
// used.
class SecretStoreVault : public PasswordVault {
public:
    static constexpr const char* DefaultService = ProgramNameText;
    static constexpr int DefaultTimeoutMs = 5000;

    explicit SecretStoreVault(QString service = QString::fromLatin1(DefaultService),
                              int timeoutMs = DefaultTimeoutMs);

    bool store(const QString& key, const QString& password) override;
    std::optional<QString> lookup(const QString& key) override;
    void forget(const QString& key) override;
    bool isPersistent() const override { return m_reachable; }

    const QString& service() const { return m_service; }

private:
    QString m_service;
    int m_timeoutMs;
    bool m_reachable;
    MemoryPasswordVault m_memory;
};

// Whether a session bus is listening at the address this process would use
// (DBUS_SESSION_BUS_ADDRESS, or $XDG_RUNTIME_DIR/bus when that is unset). Unix sockets are tried
// with a non-blocking connect; other transports are assumed to answer.
bool SessionBusReachable();

} // namespace vorn

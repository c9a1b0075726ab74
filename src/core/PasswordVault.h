#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace vorn {

// Where the passwords of saved registrations live instead of the settings file. The registrations
// hand a password over under a key of their own making and ask for it back at the next start.
// A vault never raises: a store that cannot be reached keeps the password for this run only.
class PasswordVault {
public:
    virtual ~PasswordVault() = default;

    // Keeps the password under the key. Returns true when it will still be there at the next
    // start, false when it is kept for this run only.
    virtual bool store(const QString& key, const QString& password) = 0;
    // The password kept under the key, if any.
    virtual std::optional<QString> lookup(const QString& key) = 0;
    // Drops the password kept under the key (nothing happens when there is none).
    virtual void forget(const QString& key) = 0;
    // Whether passwords handed over now survive the end of the run.
    virtual bool isPersistent() const = 0;
};

// Passwords held in this process only; nothing is written anywhere.
class MemoryPasswordVault : public PasswordVault {
public:
    bool store(const QString& key, const QString& password) override {
        m_passwords.insert(key, password);
        return false;
    }
    std::optional<QString> lookup(const QString& key) override {
        const auto it = m_passwords.constFind(key);
        if (it == m_passwords.constEnd())
            return std::nullopt;
        return *it;
    }
    void forget(const QString& key) override { m_passwords.remove(key); }
    bool isPersistent() const override { return false; }

    const QHash<QString, QString>& contents() const { return m_passwords; }

private:
    QHash<QString, QString> m_passwords;
};

// The vault the program uses: the desktop's secret store when one answers, otherwise memory for
// this run. One instance per process, created on first use.
PasswordVault& DefaultPasswordVault();

} // namespace vorn

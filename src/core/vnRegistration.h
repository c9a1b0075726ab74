#pragma once

#include "core/ConnectString.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

namespace vorn {

class TvnStorage;
class PasswordVault;

// The kind of server a registration reaches. Only dkSQLServer gets the server object model;
// the values 2 and 3 exist in the type and are never produced.
enum TDBKind : quint8 { dkOther = 0, dkSQLServer = 1 };

// A saved description of how to reach a server. Everything but AutoConnect, ConnectString,
// Kind, LastConnect and Name is derived from the connection string by SetConnectString (or, for
// UserID and Password, typed at the connect prompt, which never reaches a file).
class TvnRegistration {
public:
    bool AutoConnect = false;
    // As entered, password included; the settings file gets it without the password.
    QString ConnectString;
    QString InitialCatalog;
    TDBKind Kind = dkSQLServer;
    // A null date-time means never connected (stored as 0).
    QDateTime LastConnect;
    bool PromptForCredentials = false;
    QString Name;
    QString Password;
    bool IntegratedSecurity = false;
    QString DataSource;
    QString UserID;
    // Loaded without a password while the vault may hold one: FetchVaultPassword asks for it
    // when the registration first connects, so start-up never waits on the secret store.
    bool PasswordInVault = false;
    // The vault had no password for it (none was ever kept, or the store that kept it is gone):
    // a login the server refuses is then asked for its password (RestorePassword).
    bool PasswordMissing = false;
};

// A stored registration section that could not be loaded (its connection string is malformed).
// Its keys and values are kept exactly as read and written back by SaveRegistrations, so the
// user's saved server is never lost; the connect dialog may offer to delete it.
struct TvnUnloadedRegistration {
    QList<QPair<QString, QString>> Values; // key, value, in file order
    QString Error;                         // why it did not load

    QString Name() const; // the stored Name, or "<unnamed>"
};

// The registrations in file order. Items are owned here and keep their address for their whole
// life, because connections hold plain pointers to them.
class TvnRegistrations {
public:
    TvnRegistrations() = default;
    TvnRegistrations(const TvnRegistrations&) = delete;
    TvnRegistrations& operator=(const TvnRegistrations&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TvnRegistration* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const TvnRegistration* registration) const;

    TvnRegistration* Add(); // a new registration with default values, at the end
    TvnRegistration* Add(std::unique_ptr<TvnRegistration> registration);
    // Removing destroys the registration.
    void Delete(int index);
    void Remove(const TvnRegistration* registration);
    void Clear(); // the unloaded sections too

    // Sections that failed to load, in file order; saved after the loaded registrations.
    const QList<TvnUnloadedRegistration>& Unloaded() const { return m_unloaded; }
    void AddUnloaded(TvnUnloadedRegistration entry) { m_unloaded.append(std::move(entry)); }
    void DeleteUnloaded(int index) { m_unloaded.removeAt(index); }

private:
    std::vector<std::unique_ptr<TvnRegistration>> m_items;
    QList<TvnUnloadedRegistration> m_unloaded;
};

// Stores Text in ConnectString and fills the derived fields from its items: Data Source,
// User ID, Persist Security Info (FALSE: prompt for credentials), Integrated Security (SSPI:
// Windows authentication), Password, Initial Catalog. A field whose key is absent keeps its
// value. A malformed string raises EOleException; ConnectString then already holds Text.
void SetConnectString(TvnRegistration& registration, const QString& text);

// Appends the stored registrations to List. A section whose connection string is malformed does
// not stop the others: it is kept in List.Unloaded(), and once every section has been read the
// first such error is raised (EOleException) for the caller to report.
// The vault is not asked here: a stored string without a password is marked PasswordInVault.
// A password found in a stored string (a file from an older installation, or edited by hand)
// leaves the settings document here, so no later write of the file holds it: the loaded
// registration keeps it in memory and the next SaveRegistrations hands it to the vault. A
// password in a section that cannot be used (malformed, or beyond Count) is dropped.
void LoadRegistrations(TvnStorage& storage, TvnRegistrations& list);

// For a registration marked PasswordInVault: asks the vault once for the password kept for its
// string and, when there is one, puts it back in the string (and Password) as it was entered;
// when there is none, marks it PasswordMissing. Nothing happens for any other registration.
// Never raises.
void FetchVaultPassword(TvnRegistration& registration, PasswordVault& vault);

// The password of a registration's saved login, typed because the vault had none: it goes into
// the string as if it had been entered there (so later connects of this run use it and the next
// save hands it to the vault) and PasswordMissing is cleared. Raises EOleException for a
// malformed string.
void RestorePassword(TvnRegistration& registration, const QString& password);

// Replaces the stored registrations with List (then its unloaded sections, unchanged). A
// password that is part of a connection string goes to the vault and is left out of the stored
// string; passwords no registration uses any more are dropped from the vault (one still waiting
// to be fetched, PasswordInVault, is in use).
void SaveRegistrations(TvnStorage& storage, const TvnRegistrations& list);
void SaveRegistrations(TvnStorage& storage, const TvnRegistrations& list, PasswordVault& vault);

// The vault key of a connection string's password: "<user>@<server>", from User ID (or UID) and
// Data Source (or Server, DSN). Renaming a registration keeps its password; two registrations
// for the same login on the same server share it, as the login has only one.
QString RegistrationVaultKey(const ConnectStringItems& items);

} // namespace vorn

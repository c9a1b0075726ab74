#include "core/vnRegistration.h"

#include "core/Errors.h"
#include "core/IniValues.h"
#include "core/PasswordVault.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"

#include <QRegularExpression>
#include <QSet>
#include <exception>

namespace vorn {

namespace {

using namespace Settings;

// OLE DB strings carry the password as "Password", ODBC strings (registrations of kind Other)
// as "PWD".
const QString kPasswordKey = QStringLiteral("Password");
const QString kOdbcPasswordKey = QStringLiteral("PWD");

QString SectionName(int index) {
    return QString::fromLatin1(RegistrationSectionPrefix) + QString::number(index);
}

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

bool HasPassword(const ConnectStringItems& items) {
    return items.contains(kPasswordKey) || items.contains(kOdbcPasswordKey);
}

// Whether a stored string left its password to the vault: it has none of its own and names a
// login to keep one for.
bool MayHaveVaultPassword(const QString& stored) {
    try {
        const ConnectStringItems items = ParseConnectString(stored);
        return !HasPassword(items) && !items.items().isEmpty();
    } catch (const Exception&) {
        return false;
    }
}

// The string with a password appended as the user would have entered it; the rest of the text
// stays as it is. ODBC strings (UID) get PWD, OLE DB strings Password.
QString WithPassword(const QString& text, const ConnectStringItems& items,
                     const QString& password) {
    QString result = text;
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    const QString& key = items.contains(QStringLiteral("UID")) ? kOdbcPasswordKey : kPasswordKey;
    return result + key + QLatin1Char('=') + QuoteConnectStringValue(password);
}

// The stored string with the vault's password put back, so connecting works as it did before
// the password left the file; nullopt when the vault keeps none for it.
std::optional<QString> WithVaultPassword(const QString& stored, PasswordVault& vault) {
    const ConnectStringItems items = ParseConnectString(stored);
    if (HasPassword(items) || items.items().isEmpty())
        return stored; // an older file that still holds it, or nothing to connect with
    const auto password = vault.lookup(RegistrationVaultKey(items));
    if (!password)
        return std::nullopt;
    return WithPassword(stored, items, *password);
}

// A string that cannot be parsed without its password items, found by their shape: the key at
// the start of an item, the value quoted, braced or up to the next ';'. A quote left open runs
// to the end, as it would for a parser.
QString WithoutPasswordText(const QString& text) {
    static const QRegularExpression item(
        QStringLiteral(R"((^|;)\s*(password|pwd)\s*=\s*)"
                       R"(("(?:[^"]|"")*"|'(?:[^']|'')*'|\{[^}]*\}|["'].*$|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    result.replace(item, QStringLiteral("\\1"));
    static const QRegularExpression doubled(QStringLiteral(";\\s*;"));
    while (result.contains(doubled))
        result.replace(doubled, QStringLiteral(";"));
    if (result.startsWith(QLatin1Char(';')))
        result.remove(0, 1);
    return result;
}

// A connection string as a settings file may hold it: without its password.
QString WithoutPassword(const QString& text) {
    try {
        ConnectStringItems items = ParseConnectString(text);
        if (!HasPassword(items))
            return text;
        items.remove(kPasswordKey);
        items.remove(kOdbcPasswordKey);
        return items.toString();
    } catch (const Exception&) {
        return WithoutPasswordText(text);
    }
}

// Every registration section of the document without a password in its connection string, the
// ones beyond Count included (they are never loaded but would be written back as they are).
void StripStoredPasswords(TvnStorage& storage) {
    static const QRegularExpression registrationSection(
        QStringLiteral("^%1\\d+$").arg(Latin(RegistrationSectionPrefix)),
        QRegularExpression::CaseInsensitiveOption);
    IniDocument& ini = storage.IniFile();
    for (const QString& section : ini.sections()) {
        if (!registrationSection.match(section).hasMatch())
            continue;
        for (const QString& key : ini.keys(section)) {
            if (key.compare(Latin(RegConnectString), Qt::CaseInsensitive) != 0)
                continue;
            const QString text = ini.value(section, key).value_or(QString());
            const QString stripped = WithoutPassword(text);
            if (stripped != text)
                ini.setValue(section, key, stripped);
        }
    }
}

// The string as the settings file gets it: without its password, which goes to the vault.
// keyUsed gets the vault key, or stays empty when there was no password to keep.
QString StoredConnectString(const QString& connectString, PasswordVault& vault, QString& keyUsed) {
    keyUsed.clear();
    ConnectStringItems items;
    try {
        items = ParseConnectString(connectString);
    } catch (const Exception&) {
        // Only a string that bypassed SetConnectString can get here; nothing in it can be told
        // apart as a password, so it is kept as entered.
        return connectString;
    }
    if (!HasPassword(items))
        return connectString;
    QString password = items.value(kPasswordKey).value_or(QString());
    if (password.isEmpty())
        password = items.value(kOdbcPasswordKey).value_or(QString());
    items.remove(kPasswordKey);
    items.remove(kOdbcPasswordKey);
    if (!password.isEmpty()) {
        keyUsed = RegistrationVaultKey(items);
        vault.store(keyUsed, password);
    }
    return items.toString();
}

// The vault keys of the registrations stored now, read before they are replaced.
QSet<QString> StoredVaultKeys(const TvnStorage& storage, int count) {
    QSet<QString> keys;
    for (int n = 0; n < count; ++n) {
        try {
            keys.insert(RegistrationVaultKey(ParseConnectString(
                storage.ReadString(SectionName(n), Latin(RegConnectString), QString()))));
        } catch (const Exception&) {
            // an unloadable section has no key of ours
        }
    }
    return keys;
}

} // namespace

QString TvnUnloadedRegistration::Name() const {
    for (const auto& [key, value] : Values)
        if (key.compare(Latin(RegName), Qt::CaseInsensitive) == 0)
            return value;
    return Latin(RegDefaultName);
}

int TvnRegistrations::IndexOf(const TvnRegistration* registration) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == registration)
            return static_cast<int>(i);
    return -1;
}

TvnRegistration* TvnRegistrations::Add() {
    return Add(std::make_unique<TvnRegistration>());
}

TvnRegistration* TvnRegistrations::Add(std::unique_ptr<TvnRegistration> registration) {
    m_items.push_back(std::move(registration));
    return m_items.back().get();
}

void TvnRegistrations::Delete(int index) {
    m_items.erase(m_items.begin() + index);
}

void TvnRegistrations::Remove(const TvnRegistration* registration) {
    const int index = IndexOf(registration);
    if (index >= 0)
        Delete(index);
}

void TvnRegistrations::Clear() {
    m_items.clear();
    m_unloaded.clear();
}

QString RegistrationVaultKey(const ConnectStringItems& items) {
    auto first = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (auto value = items.value(Latin(key)))
                return *value;
        return QString();
    };
    return first({"User ID", "UID"}) + QLatin1Char('@') + first({"Data Source", "Server", "DSN"});
}

void SetConnectString(TvnRegistration& registration, const QString& text) {
    registration.ConnectString = text;
    const ConnectStringItems items = ParseConnectString(text);
    for (const ConnectStringItem& item : items.items()) {
        const QString name = item.key.toUpper();
        if (name == QLatin1String("DATA SOURCE"))
            registration.DataSource = item.value;
        else if (name == QLatin1String("USER ID"))
            registration.UserID = item.value;
        else if (name == QLatin1String("PERSIST SECURITY INFO"))
            registration.PromptForCredentials = item.value.toUpper() == QLatin1String("FALSE");
        else if (name == QLatin1String("INTEGRATED SECURITY"))
            registration.IntegratedSecurity = item.value.toUpper() == QLatin1String("SSPI");
        else if (name == QLatin1String("PASSWORD"))
            registration.Password = item.value;
        else if (name == QLatin1String("INITIAL CATALOG"))
            registration.InitialCatalog = item.value;
    }
}

void LoadRegistrations(TvnStorage& storage, TvnRegistrations& list) {
    std::exception_ptr firstError;
    const int count = storage.Read(RegistrationCount);
    for (int n = 0; n < count; ++n) {
        const QString section = SectionName(n);
        auto registration = std::make_unique<TvnRegistration>();
        registration->Kind =
            storage.ReadInteger(section, Latin(RegDBType), 0) == 0 ? dkSQLServer : dkOther;
        registration->AutoConnect = storage.ReadBool(section, Latin(RegAutoConnect), false);
        try {
            const QString stored = storage.ReadString(section, Latin(RegConnectString), QString());
            SetConnectString(*registration, stored);
            registration->PasswordInVault = MayHaveVaultPassword(stored);
        } catch (const Exception& e) {
            TvnUnloadedRegistration unloaded;
            for (const QString& key : storage.IniFile().keys(section)) {
                QString value = storage.IniFile().value(section, key).value_or(QString());
                // It is never connected with, so its password has nowhere to go.
                if (key.compare(Latin(RegConnectString), Qt::CaseInsensitive) == 0)
                    value = WithoutPassword(value);
                unloaded.Values.append({key, value});
            }
            unloaded.Error = e.message();
            list.AddUnloaded(std::move(unloaded));
            if (!firstError)
                firstError = std::current_exception();
            continue;
        }
        const double days = storage.ReadFloat(section, Latin(RegLastConnect), 0);
        registration->LastConnect = days == 0 ? QDateTime() : DaysToDateTime(days);
        registration->Name = storage.ReadString(section, Latin(RegName), Latin(RegDefaultName));
        list.Add(std::move(registration));
    }
    StripStoredPasswords(storage);
    if (firstError)
        std::rethrow_exception(firstError);
}

void FetchVaultPassword(TvnRegistration& registration, PasswordVault& vault) {
    if (!registration.PasswordInVault)
        return;
    registration.PasswordInVault = false;
    try {
        const auto text = WithVaultPassword(registration.ConnectString, vault);
        if (!text)
            registration.PasswordMissing = true;
        else if (*text != registration.ConnectString)
            SetConnectString(registration, *text);
    } catch (const Exception&) {
        // A string edited into a malformed one: connecting reports it.
    }
}

void RestorePassword(TvnRegistration& registration, const QString& password) {
    const ConnectStringItems items = ParseConnectString(registration.ConnectString);
    QString text = registration.ConnectString;
    if (HasPassword(items)) {
        ConnectStringItems without = items;
        without.remove(kPasswordKey);
        without.remove(kOdbcPasswordKey);
        text = without.toString();
    }
    SetConnectString(registration, WithPassword(text, items, password));
    registration.PasswordMissing = false;
}

void SaveRegistrations(TvnStorage& storage, const TvnRegistrations& list) {
    SaveRegistrations(storage, list, DefaultPasswordVault());
}

void SaveRegistrations(TvnStorage& storage, const TvnRegistrations& list, PasswordVault& vault) {
    const int oldCount = storage.Read(RegistrationCount);
    const QSet<QString> oldKeys = StoredVaultKeys(storage, oldCount);
    storage.EraseSections(Latin(RegistrationSectionPrefix), oldCount);
    storage.Write(RegistrationCount, list.Count() + static_cast<int>(list.Unloaded().size()));

    QSet<QString> usedKeys;
    int n = 0;
    for (; n < list.Count(); ++n) {
        const TvnRegistration& registration = *list.Items(n);
        const QString section = SectionName(n);
        QString key;
        const QString stored = StoredConnectString(registration.ConnectString, vault, key);
        if (!key.isEmpty())
            usedKeys.insert(key);
        else if (registration.PasswordInVault && MayHaveVaultPassword(stored))
            usedKeys.insert(RegistrationVaultKey(ParseConnectString(stored)));
        storage.WriteBool(section, Latin(RegAutoConnect), registration.AutoConnect);
        storage.WriteString(section, Latin(RegConnectString), stored);
        storage.WriteFloat(
            section, Latin(RegLastConnect),
            registration.LastConnect.isValid() ? DateTimeToDays(registration.LastConnect) : 0.0);
        storage.WriteString(section, Latin(RegName), registration.Name);
        storage.WriteInteger(section, Latin(RegDBType), registration.Kind == dkSQLServer ? 0 : 1);
    }
    for (const TvnUnloadedRegistration& unloaded : list.Unloaded()) {
        const QString section = SectionName(n++);
        for (const auto& [key, value] : unloaded.Values)
            storage.WriteString(section, key, value);
    }

    // A password that no saved registration carries any more must not come back at the next
    // start, e.g. after the user removed it from the string or deleted the registration.
    for (const QString& key : oldKeys)
        if (!usedKeys.contains(key))
            vault.forget(key);
}

} // namespace vorn

/*
 * A dialog that edits a connection string either through SQL Server fields or as an ODBC driver
 * name plus raw attributes; SetKind picks the page. SetConnectString parses the text, remembers it
 * with the fields read from it, and fills the controls. ConnectString rebuilds the text from the
 * controls, keeping the original text, key spelling and key order wherever the user changed
 * nothing. SetSessionOptions decides which extra authentication methods the list offers. Loading
 * fills only the page of the current kind, so SetKind must come before SetConnectString. Testing
 * and the database drop-down build a session string that includes the password even when the user
 * is asked for it, and both mask that password in error messages.
 */
#include "app/ConnectionBuilderForm.h"

#include "connection/ServerDatabaseList.h"
#include "connection/SessionFactory.h"
#include "data/OdbcConnectString.h"
#include "data/OdbcDrivers.h"
#include "widgets/Dialogs.h"
#include "widgets/SuperEdit.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace vorn {

namespace {

// A combo box that lets its owner fill the list just before it drops down.
class TOnDemandComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs synchronously inside showPopup, so any items it adds already appear in the list being
    // opened.
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// The keys the SQL Server page writes, in the order a new string has them, each with the aliases
// drivers accept for it; everything else in the original string is kept as it was.
struct PageKeyNames {
    // Aggregate initialisation leaves the unused pointers null, and PageKeyOf skips them.
    const char* names[5]; // the name a new string uses first; unused places null
};
// The entry order must match the PageKey enumerators, because an entry's index is the key's
// identity throughout the file.
const PageKeyNames PageKeys[] = {
    {{"Provider"}},
    {{"Data Source", "Server", "Address", "Addr", "Network Address"}},
    {{"Initial Catalog", "Database"}},
    {{"Integrated Security", "Trusted_Connection"}},
    {{"User ID", "UID"}},
    {{"Password", "PWD"}},
    {{"Persist Security Info"}},
    {{"Encrypt"}},
    {{"TrustServerCertificate"}},
    {{"Authentication"}},
};
enum PageKey {
    kProvider,
    kDataSource,
    kCatalog,
    kIntegrated,
    kUser,
    kPassword,
    kPersist,
    kEncrypt,
    kTrust,
    kAuthentication
};

// The "Authentication" methods of Microsoft's ODBC Driver 18, offered only with that driver
// (FreeTDS has no Microsoft Entra sign-in), with the fields each needs: a service principal's
// user is its client ID and its password the client secret; a managed identity's user is the
// object ID of a user-assigned identity, left empty for the system-assigned one.
struct AuthenticationMethod {
    const char* keyword;
    const char* caption;
    bool user;
    bool password;
};
// QT_TRANSLATE_NOOP stores the English caption and only marks it; tr() at addItem time translates
// it in the dialog's context.
const AuthenticationMethod kDriverMethods[] = {
    {"SqlPassword", QT_TRANSLATE_NOOP("vorn::TConnectionBuilderForm", "SQL Server (SqlPassword)"),
     true, true},
    {"ActiveDirectoryPassword",
     QT_TRANSLATE_NOOP("vorn::TConnectionBuilderForm", "Microsoft Entra password"), true, true},
    {"ActiveDirectoryIntegrated",
     QT_TRANSLATE_NOOP("vorn::TConnectionBuilderForm", "Microsoft Entra integrated (Kerberos)"),
     false, false},
    {"ActiveDirectoryMsi",
     QT_TRANSLATE_NOOP("vorn::TConnectionBuilderForm", "Microsoft Entra managed identity"), true,
     false},
    {"ActiveDirectoryServicePrincipal",
     QT_TRANSLATE_NOOP("vorn::TConnectionBuilderForm", "Microsoft Entra service principal"), true,
     true},
};

// An empty or unknown keyword gives nullptr, which callers treat as a method needing both a user
// and a password.
const AuthenticationMethod* MethodOf(const QString& keyword) {
    for (const AuthenticationMethod& method : kDriverMethods)
        if (keyword.compare(QLatin1String(method.keyword), Qt::CaseInsensitive) == 0)
            return &method;
    return nullptr;
}

// For example, "{ODBC Driver 18 for SQL Server}" loses its braces and matches case-insensitively,
// while any other driver name does not.
bool IsDriver18(const QString& driver) {
    QString name = driver.trimmed();
    if (name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name.compare(QLatin1String("ODBC Driver 18 for SQL Server"), Qt::CaseInsensitive) == 0;
}

// The page key a string's key stands for; -1 for keys the page does not write.
int PageKeyOf(const QString& key) {
    // For example, "uid" matches the fifth entry and returns 4, which is kUser.
    int index = 0;
    for (const PageKeyNames& keyNames : PageKeys) {
        for (const char* name : keyNames.names)
            if (name && key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return index;
        ++index;
    }
    return -1;
}

// A key that is present with an empty value still wins over later aliases, because the optional is
// set.
QString FirstValue(const ConnectStringItems& items, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto value = items.value(QLatin1String(key)))
            return *value;
    return {};
}

// Every other value, including "false", "no", "optional" and empty text, counts as false; for
// example, Encrypt=Mandatory reads as on.
bool IsTrue(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1") ||
           v == QLatin1String("sspi") || v == QLatin1String("mandatory") ||
           v == QLatin1String("strict");
}

// A value as an ODBC string carries it: braced values as written, others braced where needed.
QString OdbcValue(const QString& value) {
    if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value;
    return QuoteOdbcValue(value);
}

// Only a value fully enclosed in braces is unwrapped, and its doubled closing braces are undone:
// "{a}}b}" becomes "a}b".
QString Unbraced(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    return value;
}

// The label is parented to the buddy's parent so it lands in the same group box; its & mnemonic
// moves focus to the buddy.
QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The same translated text both names the list entry and is compared against the current text to
// recognise the sandbox, so both uses must go through this function.
QString TConnectionBuilderForm::SandboxServerText() {
    return tr("Sandbox (embedded)");
}

TConnectionBuilderForm::TConnectionBuilderForm(QWidget* parent)
    : QDialog(parent)
    , sqlPage(new QGroupBox(tr("SQL Server"), this))
    , cbServer(new QComboBox(sqlPage))
    , cbAuthentication(new QComboBox(sqlPage))
    , cbUser(new QComboBox(sqlPage))
    , edPassword(new TSuperEdit(sqlPage))
    , chkPromptCredentials(
          new QCheckBox(tr("As&k for user name and password at every connect"), sqlPage))
    , cbDatabase(new TOnDemandComboBox(sqlPage))
    , chkEncrypt(new QCheckBox(tr("&Encrypt connection"), sqlPage))
    , chkTrustCertificate(new QCheckBox(tr("T&rust server certificate"), sqlPage))
    , lblSqlDatabaseHint(new QLabel(sqlPage))
    , odbcPage(new QGroupBox(tr("ODBC data source"), this))
    , cbDriver(new QComboBox(odbcPage))
    , edAttributes(new TSuperEdit(odbcPage))
    , btnTest(new QPushButton(tr("&Test connection"), this))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("ConnectionBuilderForm"));
    setWindowTitle(tr("Connection String"));

    // The sandbox entry is listed but not selected, so a new dialog starts with an empty server.
    cbServer->setEditable(true);
    cbServer->addItem(SandboxServerText());
    cbServer->setCurrentIndex(-1);
    cbServer->setEditText(QString());
    // These two items have no data and always keep indices 0 and 1: IsWindowsAuthentication tests
    // index 1, and OfferAuthentications never removes them.
    cbAuthentication->addItems({tr("SQL Server"), tr("Windows (Kerberos)")});
    cbUser->setEditable(true);
    edPassword->setEchoMode(QLineEdit::Password);
    chkPromptCredentials->setToolTip(
        tr("The password is then not kept with the registration; it is asked for at connect."));
    cbDatabase->setEditable(true);
    // The cast is valid because the initializer list constructed cbDatabase as a
    // TOnDemandComboBox.
    static_cast<TOnDemandComboBox*>(cbDatabase)->beforePopup = [this] { FillDatabases(); };

    auto* sqlForm = new QFormLayout(sqlPage);
    sqlForm->addRow(BuddyLabel(tr("&Server:"), cbServer), cbServer);
    sqlForm->addRow(BuddyLabel(tr("&Authentication:"), cbAuthentication), cbAuthentication);
    sqlForm->addRow(BuddyLabel(tr("&User name:"), cbUser), cbUser);
    sqlForm->addRow(BuddyLabel(tr("&Password:"), edPassword), edPassword);
    sqlForm->addRow(QString(), chkPromptCredentials);
    sqlForm->addRow(BuddyLabel(tr("&Database:"), cbDatabase), cbDatabase);
    lblSqlDatabaseHint->setObjectName(QStringLiteral("lblSqlDatabaseHint"));
    lblSqlDatabaseHint->setWordWrap(true);
    lblSqlDatabaseHint->setText(
        tr("Azure SQL Database: name the database to log in to. A connection stays in that "
           "database (there is no USE of another one); without one it opens in master."));
    lblSqlDatabaseHint->setVisible(false);
    sqlForm->addRow(QString(), lblSqlDatabaseHint);
    sqlForm->addRow(QString(), chkEncrypt);
    sqlForm->addRow(QString(), chkTrustCertificate);

    cbDriver->setEditable(true);
    cbDriver->addItems(OdbcDriverNames());
    cbDriver->setCurrentIndex(-1);
    cbDriver->setEditText(QString());
    edAttributes->setPlaceholderText(tr("Server=...;Database=..."));
    auto* odbcForm = new QFormLayout(odbcPage);
    odbcForm->addRow(BuddyLabel(tr("D&river:"), cbDriver), cbDriver);
    odbcForm->addRow(BuddyLabel(tr("&Attributes:"), edAttributes), edAttributes);

    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sqlPage);
    layout->addWidget(odbcPage);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // ServerChanged runs first so the hint and encryption box are current before the controls are
    // enabled and the login list is chosen.
    connect(cbServer, &QComboBox::currentTextChanged, this, [this] {
        ServerChanged();
        UpdateControls();
        OfferLogins();
    });
    // Only the user's own click counts: a box set from a string or by default is not theirs.
    connect(chkEncrypt, &QCheckBox::clicked, this, [this] { m_encryptSetByUser = true; });
    connect(cbAuthentication, &QComboBox::currentIndexChanged, this,
            &TConnectionBuilderForm::UpdateControls);
    connect(chkPromptCredentials, &QCheckBox::toggled, this,
            &TConnectionBuilderForm::UpdateControls);
    connect(btnTest, &QPushButton::clicked, this, &TConnectionBuilderForm::TestConnection);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetKind(dkSQLServer);
}

void TConnectionBuilderForm::SetKind(TDBKind kind) {
    // Any kind other than SQL Server is handled as a raw ODBC string.
    m_kind = kind == dkSQLServer ? dkSQLServer : dkOther;
    sqlPage->setVisible(m_kind == dkSQLServer);
    odbcPage->setVisible(m_kind != dkSQLServer);
    UpdateControls();
}

void TConnectionBuilderForm::SetConnectString(const QString& text) {
    const ConnectStringItems items = ParseConnectString(text);
    m_original = text;
    m_originalItems = items;
    // On the ODBC page, Driver is shown unbraced and every other item is rewritten as key=value
    // with its value requoted.
    if (m_kind != dkSQLServer) {
        cbDriver->setEditText(Unbraced(items.value(QStringLiteral("Driver")).value_or(QString())));
        QStringList attributes;
        for (const ConnectStringItem& item : items.items())
            if (item.key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) != 0)
                attributes << item.key + QLatin1Char('=') + OdbcValue(item.value);
        edAttributes->setText(attributes.join(QLatin1Char(';')));
        // These snapshots are taken after filling, so BuildOdbcString can return the original text
        // as long as neither field has been edited.
        m_originalDriver = cbDriver->currentText();
        m_originalAttributes = edAttributes->text();
        return;
    }

    // The guard clears m_loading on every exit, including exceptions from the control updates;
    // while it is set, ServerChanged does not force encryption on.
    m_loading = true;
    struct Loaded {
        bool& loading;
        ~Loaded() { loading = false; }
    } loaded{m_loading};
    SqlFields f;
    f.sandbox = ClassifyConnectString(items) == ConnectTarget::Sandbox;
    // Either alias being true selects Windows authentication.
    f.windows = IsTrue(FirstValue(items, {"Integrated Security"})) ||
                IsTrue(FirstValue(items, {"Trusted_Connection"}));
    f.server =
        f.sandbox
            ? SandboxServerText()
            : FirstValue(items, {"Data Source", "Server", "Address", "Addr", "Network Address"});
    f.user = FirstValue(items, {"User ID", "UID"});
    f.password = FirstValue(items, {"Password", "PWD"});
    // Prompting is read only for a login with a password: Persist Security Info must be "false" in
    // any case, ignoring spaces, and authentication must not be Windows.
    f.prompt = !f.windows && FirstValue(items, {"Persist Security Info"}).trimmed().toUpper() ==
                                 QLatin1String("FALSE");
    f.database = FirstValue(items, {"Initial Catalog", "Database"});
    f.encrypt = IsTrue(FirstValue(items, {"Encrypt"}));
    f.trust = IsTrue(FirstValue(items, {"TrustServerCertificate"}));
    f.authentication = FirstValue(items, {"Authentication"}).trimmed();
    // An empty string is a new one: every key the page fills in is written.
    if (!items.items().isEmpty())
        m_originalFields = f;

    // findText gives the sandbox entry's index, so the list selection, and not just the edit text,
    // moves to it.
    if (f.sandbox)
        cbServer->setCurrentIndex(cbServer->findText(SandboxServerText()));
    else
        cbServer->setEditText(f.server);
    cbAuthentication->setCurrentIndex(f.windows ? 1 : 0);
    // The method is matched by item data, case-insensitively. A method the current list lacks
    // leaves SQL Server selected but stays in m_originalFields, so which methods can be matched
    // depends on SetSessionOptions having run first.
    if (!f.windows && !f.authentication.isEmpty()) {
        const int method =
            cbAuthentication->findData(f.authentication, Qt::UserRole, Qt::MatchFixedString);
        if (method >= 0)
            cbAuthentication->setCurrentIndex(method);
    }
    cbUser->setEditText(f.user);
    edPassword->setText(f.password);
    chkPromptCredentials->setChecked(f.prompt);
    cbDatabase->setEditText(f.database);
    chkEncrypt->setChecked(f.encrypt);
    chkTrustCertificate->setChecked(f.trust);
    UpdateControls();
    // A sandbox string without a login gets the default one: shown, and written on OK.
    OfferLogins();
}

QString TConnectionBuilderForm::ConnectString() const {
    return BuildString(false);
}

bool TConnectionBuilderForm::IsSandbox() const {
    return m_kind == dkSQLServer && cbServer->currentText() == SandboxServerText();
}

bool TConnectionBuilderForm::IsWindowsAuthentication() const {
    return cbAuthentication->currentIndex() == 1;
}

QString TConnectionBuilderForm::BuildString(bool forSession) const {
    return m_kind == dkSQLServer ? BuildSqlServerString(forSession) : BuildOdbcString();
}

TConnectionBuilderForm::SqlFields TConnectionBuilderForm::Fields() const {
    SqlFields f;
    f.sandbox = IsSandbox();
    f.server = cbServer->currentText().trimmed();
    f.windows = IsWindowsAuthentication();
    f.user = cbUser->currentText();
    f.password = edPassword->text();
    f.prompt = chkPromptCredentials->isChecked();
    f.database = cbDatabase->currentText().trimmed();
    f.encrypt = chkEncrypt->isChecked();
    f.trust = chkTrustCertificate->isChecked();
    f.authentication = ChosenAuthentication();
    return f;
}

// The Windows item carries no data, so it also returns empty here.
QString TConnectionBuilderForm::ChosenAuthentication() const {
    const QString chosen = cbAuthentication->currentData().toString();
    if (!chosen.isEmpty() || IsWindowsAuthentication())
        return chosen;
    // A method the configured driver does not offer stays as the string had it: the list could
    // not show it, so the user did not take it away.
    if (m_originalFields && !m_originalFields->authentication.isEmpty() &&
        cbAuthentication->findData(m_originalFields->authentication, Qt::UserRole,
                                   Qt::MatchFixedString) < 0)
        return m_originalFields->authentication;
    return {};
}

void TConnectionBuilderForm::SetSessionOptions(const SessionOptions& options) {
    m_options = options;
    OfferAuthentications();
}

// The driver-specific methods are dropped and re-added for the driver-18 name only. For example,
// with ActiveDirectoryMsi chosen and another driver configured, findData gives -1 and index 0, SQL
// Server, is selected.
void TConnectionBuilderForm::OfferAuthentications() {
    const QString chosen = cbAuthentication->currentData().toString();
    while (cbAuthentication->count() > 2)
        cbAuthentication->removeItem(cbAuthentication->count() - 1);
    if (IsDriver18(m_options.odbcDriver))
        for (const AuthenticationMethod& method : kDriverMethods)
            cbAuthentication->addItem(tr(method.caption), QLatin1String(method.keyword));
    // A method the new driver lacks falls back to a SQL Server login, not to whatever item
    // the list happened to move to.
    const int again = chosen.isEmpty() ? -1 : cbAuthentication->findData(chosen);
    if (again >= 0)
        cbAuthentication->setCurrentIndex(again);
    else if (!chosen.isEmpty())
        cbAuthentication->setCurrentIndex(0);
    UpdateControls();
}

// For example, "tcp:db1.database.windows.net,1433." loses "tcp:", the port and the trailing dot,
// and matches. A bare ".database.windows.net" fails the length check.
bool TConnectionBuilderForm::IsSqlDatabaseHost(const QString& server) {
    QString host = server.trimmed();
    if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        host = host.mid(4);
    host = host.section(QLatin1Char(','), 0, 0).trimmed();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    return host.endsWith(QLatin1String(".database.windows.net"), Qt::CaseInsensitive) &&
           host.size() > int(qstrlen(".database.windows.net"));
}

void TConnectionBuilderForm::ServerChanged() {
    // Only the SQL Server page has the hint; on the ODBC page it stays hidden.
    const bool sqlDatabase = m_kind == dkSQLServer && IsSqlDatabaseHost(cbServer->currentText());
    lblSqlDatabaseHint->setVisible(sqlDatabase);
    // The server requires encryption: a new entry gets it unless the user has decided.
    if (sqlDatabase && !m_loading && !m_encryptSetByUser)
        chkEncrypt->setChecked(true);
}

// Returns one optional value per page key; an empty optional means the key is not written. For a
// SQL login with prompting and password "x", the saved string gets Persist Security Info=False and
// no Password, while forSession also adds Password=x.
TConnectionBuilderForm::KeyValues TConnectionBuilderForm::KeysOf(const SqlFields& f,
                                                                 bool forSession) {
    KeyValues keys;
    keys[kProvider] = f.sandbox ? QStringLiteral("VORN.Sandbox") : QStringLiteral("SQLOLEDB.1");
    keys[kDataSource] = f.sandbox ? QStringLiteral("sandbox") : f.server;
    if (!f.database.isEmpty())
        keys[kCatalog] = f.database;
    if (f.windows) {
        // Nothing secret to keep, and nothing to ask for: the desktop's login is used.
        keys[kIntegrated] = QStringLiteral("SSPI");
        keys[kPersist] = QStringLiteral("True");
    } else {
        // A method that signs in without a user or a password (a Kerberos ticket, a managed
        // identity) gets none written, whatever the disabled fields still hold.
        const AuthenticationMethod* method = f.sandbox ? nullptr : MethodOf(f.authentication);
        const bool user = !method || method->user;
        const bool password = !method || method->password;
        // Prompting applies only when the method uses a password; a method without one always
        // writes Persist Security Info=True.
        const bool prompt = f.prompt && password;
        if (user && !f.user.isEmpty())
            keys[kUser] = f.user;
        if (password && !f.password.isEmpty() && (forSession || !prompt))
            keys[kPassword] = f.password;
        keys[kPersist] = prompt ? QStringLiteral("False") : QStringLiteral("True");
    }
    // The sandbox runs in the program: there is no line to encrypt.
    if (f.encrypt && !f.sandbox)
        keys[kEncrypt] = QStringLiteral("True");
    if (f.trust && !f.sandbox)
        keys[kTrust] = QStringLiteral("True");
    if (!f.authentication.isEmpty() && !f.sandbox && !f.windows)
        keys[kAuthentication] = f.authentication;
    return keys;
}

// A string that was empty when loaded is written fresh, in PageKeys order and under each key's
// first name. Otherwise the original items are merged with the changed values.
QString TConnectionBuilderForm::BuildSqlServerString(bool forSession) const {
    const KeyValues keys = KeysOf(Fields(), forSession);
    QList<ConnectStringItem> items;
    if (!m_originalFields) {
        for (int k = 0; k < KeyCount; ++k)
            if (keys[k])
                items << ConnectStringItem{QLatin1String(PageKeys[k].names[0]), *keys[k]};
        return ConnectStringItems(items).toString();
    }
    // A key whose field the user left as it was keeps its original spelling and place.
    const KeyValues before = KeysOf(*m_originalFields, forSession);
    // When nothing the page controls has changed, the loaded text comes back exactly as it was,
    // including unknown keys, spacing and quoting.
    if (keys == before)
        return m_original;
    std::array<bool, KeyCount> written{};
    // Keys the page does not write, and keys whose value is unchanged, are copied verbatim,
    // duplicates included. A changed key is rewritten under its original alias at its first place,
    // and its later duplicates are dropped. A key whose value is now absent is dropped.
    for (const ConnectStringItem& item : m_originalItems.items()) {
        const int k = PageKeyOf(item.key);
        if (k < 0 || keys[k] == before[k]) {
            items << item;
            if (k >= 0)
                written[k] = true;
        } else if (keys[k] && !written[k]) {
            items << ConnectStringItem{item.key, *keys[k]};
            written[k] = true;
        }
    }
    // Keys the original lacked are appended under their first names. A value that KeysOf derives
    // the same way for both the old and new fields, such as Persist Security Info, is not added to
    // a string that never had it.
    for (int k = 0; k < KeyCount; ++k)
        if (keys[k] && !written[k] && keys[k] != before[k])
            items << ConnectStringItem{QLatin1String(PageKeys[k].names[0]), *keys[k]};
    return ConnectStringItems(items).toString();
}

// Edits are compared against the text shown at load time, so retyping the same text also returns
// the original string.
QString TConnectionBuilderForm::BuildOdbcString() const {
    if (!m_original.isEmpty() && cbDriver->currentText() == m_originalDriver &&
        edAttributes->text() == m_originalAttributes)
        return m_original;
    const QString driver = cbDriver->currentText().trimmed();
    QString attributes = edAttributes->text().trimmed();
    // Stray separators at either end are removed so the join below does not create empty items: "
    // ;Server=a;Database=b; " becomes "Server=a;Database=b".
    while (attributes.startsWith(QLatin1Char(';')))
        attributes.remove(0, 1);
    while (attributes.endsWith(QLatin1Char(';')))
        attributes.chop(1);
    QStringList parts;
    if (!driver.isEmpty())
        parts << QStringLiteral("Driver=") + QuoteOdbcValue(driver);
    if (!attributes.isEmpty())
        parts << attributes;
    return parts.join(QLatin1Char(';'));
}

// The user, password and prompt fields are disabled for Windows authentication and for a method
// that does not use them. The encryption boxes are disabled for the sandbox, which KeysOf also
// ignores.
void TConnectionBuilderForm::UpdateControls() {
    const bool server = !IsSandbox();
    const bool login = !IsWindowsAuthentication();
    const AuthenticationMethod* method = MethodOf(cbAuthentication->currentData().toString());
    cbUser->setEnabled(login && (!method || method->user));
    edPassword->setEnabled(login && (!method || method->password));
    chkPromptCredentials->setEnabled(login && (!method || method->password));
    chkEncrypt->setEnabled(server);
    chkTrustCertificate->setEnabled(server);
}

void TConnectionBuilderForm::OfferLogins() {
    const bool sandbox = IsSandbox();
    // The list is rebuilt only when the sandbox state changes, or when the sandbox is chosen with
    // an empty user, so typing elsewhere leaves the user's text alone.
    if (sandbox == m_offeringSandbox && (!sandbox || !cbUser->currentText().isEmpty()))
        return;
    const QString user = cbUser->currentText();
    cbUser->clear();
    if (sandbox) {
        try {
            cbUser->addItems(SandboxLoginNames());
        } catch (const Exception& e) {
            ShowErrorBox(e.message());
        }
    }
    cbUser->setCurrentIndex(-1);
    // Choosing the sandbox with no user fills in "sa"; leaving the sandbox clears the list but
    // keeps whatever user was typed.
    cbUser->setEditText(sandbox && user.isEmpty() ? QStringLiteral("sa") : user);
    m_offeringSandbox = sandbox;
}

// Every occurrence of the password text is replaced with asterisks, so a password shorter or more
// common than the message's words also hides those words.
QString TConnectionBuilderForm::WithoutPassword(QString message) const {
    const QString password = m_kind == dkSQLServer ? edPassword->text() : QString();
    if (!password.isEmpty())
        message.replace(password, QStringLiteral("********"));
    if (m_kind != dkSQLServer) {
        // The attributes may carry a password of their own.
        try {
            // A string that fails to parse leaves the message masked only as far as the step
            // above.
            const ConnectStringItems items = ParseConnectString(BuildOdbcString());
            for (const char* key : {"PWD", "Password"}) {
                const QString value = Unbraced(items.value(QLatin1String(key)).value_or(QString()));
                if (!value.isEmpty())
                    message.replace(value, QStringLiteral("********"));
            }
        } catch (const Exception&) {
        }
    }
    return message;
}

void TConnectionBuilderForm::TestConnection() {
    QString error;
    try {
        const WaitCursor wait;
        // BuildString(true) includes a password the saved string would leave out for prompting.
        // The session is closed at once, and the wait cursor ends before any message box appears.
        OpenServerSession(ResolveConnection(BuildString(true), m_options))->close();
    } catch (const Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (error.isEmpty())
        ShowMessage(tr("Test connection succeeded."));
    else
        ShowErrorBox(WithoutPassword(error));
}

void TConnectionBuilderForm::FillDatabases() {
    if (m_kind != dkSQLServer || cbServer->currentText().trimmed().isEmpty())
        return;
    const QString text = BuildString(true);
    // The list is cached by session string, so reopening the drop-down without changing the
    // connection does not query the server again.
    if (text == m_databasesFor)
        return;
    QStringList names;
    QString error;
    try {
        const WaitCursor wait;
        // The server's own database list, as a connected browser reads it: the statement of its
        // engine and version (master's sys.databases on Azure SQL Database, where a name across
        // databases fails).
        const SqlFields f = Fields();
        names =
            ListServerDatabases(ResolveConnection(text, m_options), f.user, f.password, f.windows);
    } catch (const Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The cache is not updated on failure, so the next drop-down tries again.
    if (!error.isEmpty()) {
        ShowErrorBox(WithoutPassword(error));
        return;
    }
    m_databasesFor = text;
    const QString current = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->addItems(names);
    cbDatabase->setCurrentIndex(-1);
    // clear() empties the edit text too, so the typed database name is put back after the list is
    // filled.
    cbDatabase->setEditText(current);
}

} // namespace vorn

#include "app/ConnectionBuilderForm.h"

#include "data/DatabaseList.h"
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
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// Keys the SQL Server page edits, with the aliases drivers accept for them; everything else in
// the original string is kept as it was.
const char* const EditedKeys[] = {
    "Provider",
    "Data Source",
    "Server",
    "Address",
    "Addr",
    "Network Address",
    "Initial Catalog",
    "Database",
    "User ID",
    "UID",
    "Password",
    "PWD",
    "Integrated Security",
    "Trusted_Connection",
    "Persist Security Info",
    "Encrypt",
    "TrustServerCertificate",
};

bool IsEditedKey(const QString& key) {
    for (const char* edited : EditedKeys)
        if (key.compare(QLatin1String(edited), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString FirstValue(const ConnectStringItems& items, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto value = items.value(QLatin1String(key)))
            return *value;
    return {};
}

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

QString Unbraced(const QString& value) {
    if (value.size() >= 2 && value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value.mid(1, value.size() - 2).replace(QLatin1String("}}"), QLatin1String("}"));
    return value;
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

} // namespace

QString TConnectionBuilderForm::SandboxServerText() {
    return tr("Sandbox (embedded)");
}

TConnectionBuilderForm::TConnectionBuilderForm(QWidget* parent)
    : QDialog(parent)
    , sqlPage(new QGroupBox(tr("SQL Server"), this))
    , cbServer(new QComboBox(sqlPage))
    , cbAuthentication(new QComboBox(sqlPage))
    , edUser(new TSuperEdit(sqlPage))
    , edPassword(new TSuperEdit(sqlPage))
    , chkPromptCredentials(
          new QCheckBox(tr("As&k for user name and password at every connect"), sqlPage))
    , cbDatabase(new TOnDemandComboBox(sqlPage))
    , chkEncrypt(new QCheckBox(tr("&Encrypt connection"), sqlPage))
    , chkTrustCertificate(new QCheckBox(tr("T&rust server certificate"), sqlPage))
    , odbcPage(new QGroupBox(tr("ODBC data source"), this))
    , cbDriver(new QComboBox(odbcPage))
    , edAttributes(new TSuperEdit(odbcPage))
    , btnTest(new QPushButton(tr("&Test connection"), this))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("ConnectionBuilderForm"));
    setWindowTitle(tr("Connection String"));

    cbServer->setEditable(true);
    cbServer->addItem(SandboxServerText());
    cbServer->setCurrentIndex(-1);
    cbServer->setEditText(QString());
    cbAuthentication->addItems({tr("SQL Server"), tr("Windows (Kerberos)")});
    edPassword->setEchoMode(QLineEdit::Password);
    chkPromptCredentials->setToolTip(
        tr("The password is then not kept with the registration; it is asked for at connect."));
    cbDatabase->setEditable(true);
    static_cast<TOnDemandComboBox*>(cbDatabase)->beforePopup = [this] { FillDatabases(); };

    auto* sqlForm = new QFormLayout(sqlPage);
    sqlForm->addRow(BuddyLabel(tr("&Server:"), cbServer), cbServer);
    sqlForm->addRow(BuddyLabel(tr("&Authentication:"), cbAuthentication), cbAuthentication);
    sqlForm->addRow(BuddyLabel(tr("&User name:"), edUser), edUser);
    sqlForm->addRow(BuddyLabel(tr("&Password:"), edPassword), edPassword);
    sqlForm->addRow(QString(), chkPromptCredentials);
    sqlForm->addRow(BuddyLabel(tr("&Database:"), cbDatabase), cbDatabase);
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

    connect(cbServer, &QComboBox::currentTextChanged, this,
            &TConnectionBuilderForm::UpdateControls);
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
    m_kind = kind == dkSQLServer ? dkSQLServer : dkOther;
    sqlPage->setVisible(m_kind == dkSQLServer);
    odbcPage->setVisible(m_kind != dkSQLServer);
    UpdateControls();
}

void TConnectionBuilderForm::SetConnectString(const QString& text) {
    const ConnectStringItems items = ParseConnectString(text);
    m_keptItems.clear();
    if (m_kind != dkSQLServer) {
        cbDriver->setEditText(Unbraced(items.value(QStringLiteral("Driver")).value_or(QString())));
        QStringList attributes;
        for (const ConnectStringItem& item : items.items())
            if (item.key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) != 0)
                attributes << item.key + QLatin1Char('=') + OdbcValue(item.value);
        edAttributes->setText(attributes.join(QLatin1Char(';')));
        return;
    }

    for (const ConnectStringItem& item : items.items())
        if (!IsEditedKey(item.key))
            m_keptItems << item;
    const bool sandbox = ClassifyConnectString(items) == ConnectTarget::Sandbox;
    const bool integrated = IsTrue(FirstValue(items, {"Integrated Security"})) ||
                            IsTrue(FirstValue(items, {"Trusted_Connection"}));
    if (sandbox)
        cbServer->setCurrentIndex(cbServer->findText(SandboxServerText()));
    else
        cbServer->setEditText(
            FirstValue(items, {"Data Source", "Server", "Address", "Addr", "Network Address"}));
    cbAuthentication->setCurrentIndex(integrated ? 1 : 0);
    edUser->setText(FirstValue(items, {"User ID", "UID"}));
    edPassword->setText(FirstValue(items, {"Password", "PWD"}));
    chkPromptCredentials->setChecked(
        !integrated &&
        FirstValue(items, {"Persist Security Info"}).trimmed().toUpper() == QLatin1String("FALSE"));
    cbDatabase->setEditText(FirstValue(items, {"Initial Catalog", "Database"}));
    chkEncrypt->setChecked(IsTrue(FirstValue(items, {"Encrypt"})));
    chkTrustCertificate->setChecked(IsTrue(FirstValue(items, {"TrustServerCertificate"})));
    UpdateControls();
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

QString TConnectionBuilderForm::BuildSqlServerString(bool forSession) const {
    QList<ConnectStringItem> items;
    const QString database = cbDatabase->currentText().trimmed();
    if (IsSandbox()) {
        items << ConnectStringItem{QStringLiteral("Provider"), QStringLiteral("VORN.Sandbox")}
              << ConnectStringItem{QStringLiteral("Data Source"), QStringLiteral("sandbox")};
        if (!database.isEmpty())
            items << ConnectStringItem{QStringLiteral("Initial Catalog"), database};
    } else {
        items << ConnectStringItem{QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1")}
              << ConnectStringItem{QStringLiteral("Data Source"),
                                   cbServer->currentText().trimmed()};
        if (!database.isEmpty())
            items << ConnectStringItem{QStringLiteral("Initial Catalog"), database};
        if (IsWindowsAuthentication()) {
            // Nothing secret to keep, and nothing to ask for: Kerberos logs in by itself.
            items << ConnectStringItem{QStringLiteral("Integrated Security"),
                                       QStringLiteral("SSPI")}
                  << ConnectStringItem{QStringLiteral("Persist Security Info"),
                                       QStringLiteral("True")};
        } else {
            const bool prompt = chkPromptCredentials->isChecked();
            if (!edUser->text().isEmpty())
                items << ConnectStringItem{QStringLiteral("User ID"), edUser->text()};
            if (!edPassword->text().isEmpty() && (forSession || !prompt))
                items << ConnectStringItem{QStringLiteral("Password"), edPassword->text()};
            items << ConnectStringItem{QStringLiteral("Persist Security Info"),
                                       prompt ? QStringLiteral("False") : QStringLiteral("True")};
        }
        if (chkEncrypt->isChecked())
            items << ConnectStringItem{QStringLiteral("Encrypt"), QStringLiteral("True")};
        if (chkTrustCertificate->isChecked())
            items << ConnectStringItem{QStringLiteral("TrustServerCertificate"),
                                       QStringLiteral("True")};
    }
    items << m_keptItems;
    return ConnectStringItems(items).toString();
}

QString TConnectionBuilderForm::BuildOdbcString() const {
    const QString driver = cbDriver->currentText().trimmed();
    QString attributes = edAttributes->text().trimmed();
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

void TConnectionBuilderForm::UpdateControls() {
    const bool server = !IsSandbox();
    const bool login = server && !IsWindowsAuthentication();
    cbAuthentication->setEnabled(server);
    edUser->setEnabled(login);
    edPassword->setEnabled(login);
    chkPromptCredentials->setEnabled(login);
    chkEncrypt->setEnabled(server);
    chkTrustCertificate->setEnabled(server);
}

QString TConnectionBuilderForm::WithoutPassword(QString message) const {
    const QString password = m_kind == dkSQLServer ? edPassword->text() : QString();
    if (!password.isEmpty())
        message.replace(password, QStringLiteral("********"));
    if (m_kind != dkSQLServer) {
        // The attributes may carry a password of their own.
        try {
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
    if (IsSandbox()) {
        ShowMessage(tr("The embedded sandbox server is always available."));
        return;
    }
    QString error;
    try {
        const WaitCursor wait;
        OpenSession(BuildString(true), m_options)->close();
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
    if (m_kind != dkSQLServer || IsSandbox() || cbServer->currentText().trimmed().isEmpty())
        return;
    const QString text = BuildString(true);
    if (text == m_databasesFor)
        return;
    QStringList names;
    QString error;
    try {
        const WaitCursor wait;
        names = ListDatabases(*OpenSession(text, m_options));
    } catch (const Exception& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    if (!error.isEmpty()) {
        ShowErrorBox(WithoutPassword(error));
        return;
    }
    m_databasesFor = text;
    const QString current = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->addItems(names);
    cbDatabase->setCurrentIndex(-1);
    cbDatabase->setEditText(current);
}

} // namespace vorn

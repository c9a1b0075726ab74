#pragma once

#include "core/ConnectString.h"
#include "core/vnRegistration.h"
#include "data/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vorn {

class TSuperEdit;

// Builds a registration's connection string from its parts. For SQL Server it writes the OLE DB
// form the registrations keep (server, authentication, user, password, database, encryption),
// or the embedded sandbox's string; for any other ODBC data source a driver name and the
// driver's own attributes. Keys of the original string that the dialog does not edit are kept.
class TConnectionBuilderForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionBuilderForm(QWidget* parent = nullptr);

    // The kind of registration the string is for; set it before the string.
    void SetKind(TDBKind kind);
    TDBKind Kind() const { return m_kind; }
    // Pre-fills the fields from a connection string. Raises EOleException for a malformed one.
    void SetConnectString(const QString& text);
    // The connection string as it is to be stored.
    QString ConnectString() const;
    // Driver and timeouts that "Test connection" and the database list open sessions with.
    void SetSessionOptions(const SessionOptions& options) { m_options = options; }

    // The server entry that stands for the embedded sandbox.
    static QString SandboxServerText();

    // Children, owned by the dialog.
    QWidget* sqlPage;
    QComboBox* cbServer; // editable; its list offers the sandbox
    QComboBox* cbAuthentication;
    TSuperEdit* edUser;
    TSuperEdit* edPassword; // never shown
    QCheckBox* chkPromptCredentials;
    QComboBox* cbDatabase; // editable; filled from the server when it drops down
    QCheckBox* chkEncrypt;
    QCheckBox* chkTrustCertificate;
    QWidget* odbcPage;
    QComboBox* cbDriver; // editable; the drivers the driver manager knows
    TSuperEdit* edAttributes;
    QPushButton* btnTest;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Opens a session with the string as built, password included, and reports the outcome.
    void TestConnection();
    // Fills the database list with the databases the login may use (once per server and login).
    void FillDatabases();

private:
    bool IsSandbox() const;
    bool IsWindowsAuthentication() const;
    // forSession: the password goes in even when it is not to be kept.
    QString BuildString(bool forSession) const;
    QString BuildSqlServerString(bool forSession) const;
    QString BuildOdbcString() const;
    void UpdateControls();
    // A driver or server message with the typed password blotted out.
    QString WithoutPassword(QString message) const;

    TDBKind m_kind = dkSQLServer;
    SessionOptions m_options;
    QList<ConnectStringItem> m_keptItems; // keys of the original the dialog does not edit
    QString m_databasesFor;               // the string the database list was filled for
};

} // namespace vorn

#pragma once

#include "core/ConnectString.h"
#include "core/vnRegistration.h"
#include "data/Session.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vorn {

class TSuperEdit;

// Builds a registration's connection string from its parts. For SQL Server it writes the OLE DB
// form the registrations keep (server, authentication, user, password, database, encryption),
// or the embedded sandbox's string with one of its logins; for any other ODBC data source a
// driver name and the driver's own attributes. Only what the user changed is rewritten: every
// other key of the original string stays as it was written, in its place.
class TConnectionBuilderForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionBuilderForm(QWidget* parent = nullptr);

    // The kind of registration the string is for; set it before the string.
    void SetKind(TDBKind kind);
    TDBKind Kind() const { return m_kind; }
    // Pre-fills the fields from a connection string; OK without changes gives it back as it is.
    // Raises EOleException for a malformed one.
    void SetConnectString(const QString& text);
    // The connection string as it is to be stored.
    QString ConnectString() const;
    // Driver and timeouts that "Test connection" and the database list open sessions with. With
    // Microsoft's ODBC Driver 18 configured, the authentication list offers the driver's
    // Microsoft Entra methods too (written as the "Authentication" key).
    void SetSessionOptions(const SessionOptions& options);

    // Whether a server entry names an Azure SQL Database host ("tcp:x.database.windows.net,1433").
    static bool IsSqlDatabaseHost(const QString& server);

    // The server entry that stands for the embedded sandbox.
    static QString SandboxServerText();

    // Children, owned by the dialog.
    QWidget* sqlPage;
    QComboBox* cbServer; // editable; its list offers the sandbox
    QComboBox* cbAuthentication;
    QComboBox* cbUser;      // editable; its list offers the sandbox's logins
    TSuperEdit* edPassword; // never shown
    QCheckBox* chkPromptCredentials;
    QComboBox* cbDatabase; // editable; filled from the server when it drops down
    QCheckBox* chkEncrypt;
    QCheckBox* chkTrustCertificate;
    QLabel* lblSqlDatabaseHint; // shown for an Azure SQL Database host
    QWidget* odbcPage;
    QComboBox* cbDriver; // editable; the drivers the driver manager knows
    TSuperEdit* edAttributes;
    QPushButton* btnTest;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Logs in with the string as built, password included, the way a connect does, and reports
    // the outcome (a failure with the server's message, never the password).
    void TestConnection();
    // Fills the database list with the databases the login may use (once per server and login).
    void FillDatabases();

private:
    // What the SQL Server page says, and the keys it writes from that.
    struct SqlFields {
        bool sandbox = false;
        QString server;
        bool windows = false;
        QString user;
        QString password;
        bool prompt = false;
        QString database;
        bool encrypt = false;
        bool trust = false;
        QString authentication; // the driver's "Authentication" value; empty for none
    };
    static constexpr int KeyCount = 10;
    using KeyValues = std::array<std::optional<QString>, KeyCount>;
    static KeyValues KeysOf(const SqlFields& fields, bool forSession);
    SqlFields Fields() const;

    bool IsSandbox() const;
    bool IsWindowsAuthentication() const;
    // forSession: the password goes in even when it is not to be kept.
    QString BuildString(bool forSession) const;
    QString BuildSqlServerString(bool forSession) const;
    QString BuildOdbcString() const;
    void UpdateControls();
    // The authentication methods the configured driver offers, keeping the one chosen.
    void OfferAuthentications();
    // A server entry was typed: an Azure SQL Database host gets encryption ticked (unless the
    // user set the box) and the hint about naming the database.
    void ServerChanged();
    // The "Authentication" value of the chosen method ("" for SQL Server and Windows logins).
    QString ChosenAuthentication() const;
    // The sandbox's logins in the user list ("sa" when the user is empty); none for a server.
    void OfferLogins();
    // A driver or server message with the typed password blotted out.
    QString WithoutPassword(QString message) const;

    TDBKind m_kind = dkSQLServer;
    SessionOptions m_options;
    // The string the dialog was opened on and what its page showed then; nothing for a new one.
    QString m_original;
    ConnectStringItems m_originalItems;
    std::optional<SqlFields> m_originalFields;
    QString m_originalDriver;
    QString m_originalAttributes;
    bool m_offeringSandbox = false;
    QString m_databasesFor; // the string the database list was filled for
    bool m_encryptSetByUser = false;
    bool m_loading = false; // SetConnectString is filling the page
};

} // namespace vorn

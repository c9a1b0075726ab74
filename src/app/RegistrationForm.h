#pragma once

#include "core/vnRegistration.h"
#include "data/Session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace vorn {

class TSuperEdit;

// Edits one server registration: its name, auto-connect flag, kind, and where its connection
// string comes from (a data link file or the string itself).
class TRegistrationForm : public QDialog {
    Q_OBJECT
public:
    explicit TRegistrationForm(QWidget* parent = nullptr);

    // "Edit Registration" instead of "Add Registration".
    void SetEditing(bool editing);

    QString Name() const;
    void SetName(const QString& name);
    bool AutoConnect() const;
    void SetAutoConnect(bool autoConnect);
    // "SQL Server" gives dkSQLServer, "Other" dkOther.
    TDBKind Kind() const;
    void SetKind(TDBKind kind);

    // Shows a registration's connection string: a "FILE NAME=" string chooses the data link
    // file (named without its folder when it lies in the data link folder), any other string
    // the connection string.
    void SetSource(const QString& text);
    // The connection string as chosen: the string itself, or "FILE NAME=" and the data link
    // file's path.
    QString GetSource() const;

    // Locks the connection source, as for a registration with open connections.
    void SetSourceEnabled(bool enabled);
    // Driver and timeouts for the builder's "Test connection".
    void SetSessionOptions(const SessionOptions& options) { m_options = options; }

    // Children, owned by the dialog.
    QGroupBox* gbConnection;
    TSuperEdit* seName;
    QCheckBox* CheckBox1; // auto-connect
    QComboBox* cbDBType;
    QGroupBox* gbSource;
    QRadioButton* RadioButton1; // data link file
    QComboBox* cbDataLinkFile;
    QPushButton* Button1;       // browse
    QRadioButton* RadioButton2; // connection string
    TSuperEdit* seConnectString;
    QPushButton* Button2; // build
    QPushButton* Button3; // OK
    QPushButton* Button4; // Cancel

    // The button actions, callable directly by the dialog's owner and its tests.
    void BrowseDataLinkFile();
    void BuildConnectString();

private:
    void SourceChosen();
    void UpdateSourceControls();
    void okClicked();
    void ShowDataLinkPath(const QString& path);
    // The connection string edit shows a kept password as a mask; these put it back.
    void ShowConnectString(const QString& text);
    QString ConnectStringText() const;

    SessionOptions m_options;
    bool m_sourceEnabled = true;
    // What SetSource showed, so an untouched source goes back exactly as it came.
    QString m_shownDataLink;
    QString m_dataLinkPath;
    QString m_shownConnectString;
    QString m_connectString;
    QString m_hiddenPassword;
};

} // namespace vorn

#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace vorn {

class TSuperEdit;
class TvnRegistration;

// The credentials prompt: a user name and a password, asked at connect for registrations that
// do not keep them, and for a login's password change (with the user name fixed).
class TPwdForm : public QDialog {
    Q_OBJECT
public:
    explicit TPwdForm(QWidget* parent = nullptr);

    // Disables the user field but keeps its text.
    void SetUserFixed(bool fixed);

    QString User() const;
    QString Password() const;
    void SetUser(const QString& user);

    // Children, owned by the dialog.
    QGroupBox* GroupBox1;
    TSuperEdit* SuperEdit1; // user
    TSuperEdit* SuperEdit2; // password, never shown
    QPushButton* Button1;   // OK
    QPushButton* Button2;   // Cancel

private:
    void okClicked();
};

// Asks for the user name and password to connect with a registration: the dialog carries the
// registration's name as caption and starts with its user name. True when closed with OK; User
// and Password then hold the two texts as typed.
bool PromptCredentials(const TvnRegistration& registration, QString& user, QString& password);

// Asks for the password of a registration's own login, whose saved password is not available:
// the registration's name as caption, its user name shown but fixed. True when closed with OK;
// Password then holds what was typed.
bool PromptSavedPassword(const TvnRegistration& registration, QString& password);

} // namespace vorn

/*
 * Builds a small OK/Cancel dialog for a user name and a masked password, plus two helpers that run
 * it for a registration. The user field may be fixed (disabled); OK then skips the user name
 * check, and focus starts on the password. PromptCredentials returns both texts.
 * PromptSavedPassword fixes the user name, taking it from the connect string's UID entry when the
 * registration has none, and returns only the password.
 */
#include "app/PwdForm.h"

#include "core/Errors.h"
#include "core/vnRegistration.h"
#include "widgets/ControlEnabling.h"
#include "widgets/Dialogs.h"
#include "widgets/SuperEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

TPwdForm::TPwdForm(QWidget* parent)
    : QDialog(parent)
    , GroupBox1(new QGroupBox(this))
    , SuperEdit1(new TSuperEdit(GroupBox1))
    , SuperEdit2(new TSuperEdit(GroupBox1))
    , Button1(new QPushButton(tr("OK"), this))
    , Button2(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("PwdForm"));
    setWindowTitle(tr("Connect"));
    SuperEdit1->setObjectName(QStringLiteral("SuperEdit1"));
    SuperEdit2->setObjectName(QStringLiteral("SuperEdit2"));
    SuperEdit2->setEchoMode(QLineEdit::Password);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* form = new QFormLayout(GroupBox1);
    auto* userLabel = new QLabel(tr("&User:"), GroupBox1);
    userLabel->setBuddy(SuperEdit1);
    auto* passwordLabel = new QLabel(tr("&Password:"), GroupBox1);
    passwordLabel->setBuddy(SuperEdit2);
    form->addRow(userLabel, SuperEdit1);
    form->addRow(passwordLabel, SuperEdit2);

    // Enter in either field triggers this default button.
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    // OK goes through okClicked for the user name check, while Cancel rejects at once.
    connect(Button1, &QPushButton::clicked, this, &TPwdForm::okClicked);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TPwdForm::SetUserFixed(bool fixed) {
    SetControlEnabled(SuperEdit1, !fixed, false);
    if (fixed)
        SuperEdit2->setFocus();
}

QString TPwdForm::User() const {
    return SuperEdit1->text();
}

QString TPwdForm::Password() const {
    return SuperEdit2->text();
}

void TPwdForm::SetUser(const QString& user) {
    SuperEdit1->setText(user);
    // With the user name given, the password is what is left to type.
    (user.isEmpty() ? SuperEdit1 : SuperEdit2)->setFocus();
}

void TPwdForm::okClicked() {
    // A fixed user name is the one the login has, even an empty one.
    if (SuperEdit1->isEnabled() && SuperEdit1->isEmpty()) {
        ShowWarning(tr("User name required"));
        if (SuperEdit1->isEnabled())
            SuperEdit1->setFocus();
        return;
    }
    accept();
}

bool PromptCredentials(const TvnRegistration& registration, QString& user, QString& password) {
    TPwdForm form;
    // Replaces the Connect caption set in the constructor.
    form.setWindowTitle(registration.Name);
    form.SetUser(registration.UserID);
    if (Dialogs().exec(form) != QDialog::Accepted)
        return false;
    user = form.User();
    password = form.Password();
    return true;
}

bool PromptSavedPassword(const TvnRegistration& registration, QString& password) {
    TPwdForm form;
    form.setWindowTitle(registration.Name);
    QString user = registration.UserID;
    if (user.isEmpty()) {
        try {
            // Without a UID entry, value_or gives an empty name, which the fixed field then shows.
            user = ParseConnectString(registration.ConnectString)
                       .value(QStringLiteral("UID"))
                       .value_or(QString());
        } catch (const Exception&) {
            // a malformed string never got this far
        }
    }
    form.SetUser(user);
    // Must follow SetUser: for an empty name SetUser focuses the user field, and fixing the field
    // moves the focus to the password.
    form.SetUserFixed(true);
    if (Dialogs().exec(form) != QDialog::Accepted)
        return false;
    password = form.Password();
    return true;
}

} // namespace vorn

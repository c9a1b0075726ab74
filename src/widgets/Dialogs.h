#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace vorn {

// The one seam every message box, confirmation, modal dialog and file dialog of the program
// goes through. The interactive seam shows them; tests install a scripted one that answers and
// records the exact texts shown.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;

    // A message box; returns the button chosen.
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // Runs a dialog modally; returns its result (QDialog::Accepted or QDialog::Rejected).
    virtual int exec(QDialog& dialog) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
};

// The seam in use.
DialogSeam& Dialogs();
// Installs a seam (tests); nullptr restores the interactive one. Returns the previous seam.
// The caller keeps ownership.
DialogSeam* SetDialogSeam(DialogSeam* seam);

// The application title every box carries as its caption.
QString ApplicationTitle();
// Widens a message box so that its caption fits in the title bar.
void FitCaption(QMessageBox& box);

// A Yes/No confirmation; true when Yes was chosen. Confirmations of something that cannot be
// undone (deleting, dropping) pass QMessageBox::No, so Enter does not do it.
bool Confirm(const QString& text, QMessageBox::StandardButton defaultButton = QMessageBox::Yes);
// A plain information box with one OK button ("Script copied to the clipboard").
void ShowMessage(const QString& text);
// A warning box with one OK button (validation messages such as "Name required").
void ShowWarning(const QString& text);
// An error box with one OK button.
void ShowErrorBox(const QString& text);

} // namespace vorn

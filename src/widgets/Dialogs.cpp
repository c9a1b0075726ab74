/*
 * Sends every message box, modal dialog and file dialog through a replaceable DialogSeam. Dialogs
 * returns the installed seam, or else an interactive one built on first use. SetDialogSeam swaps a
 * raw pointer it never deletes. Confirm and the Show functions caption their boxes with
 * ApplicationTitle and go through Dialogs, so an installed seam sees them too.
 */
#include "widgets/Dialogs.h"

#include "core/ProgramInfo.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>

namespace vorn {

namespace {

class InteractiveDialogs final : public DialogSeam {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        // With no parent the box is parented to the active window, which may itself be null.
        QMessageBox box(icon, caption, text, buttons,
                        parent ? parent : QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
        FitCaption(box);
        // With standard buttons, exec returns the value of the button that was clicked, which the
        // cast relies on.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
    int exec(QDialog& dialog) override { return dialog.exec(); }
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, folder, filter);
    }
};

InteractiveDialogs& interactive() {
    static InteractiveDialogs seam;
    return seam;
}

// Non-owning; null selects the interactive seam.
DialogSeam* g_seam = nullptr;

} // namespace

DialogSeam& Dialogs() {
    return g_seam ? *g_seam : interactive();
}

DialogSeam* SetDialogSeam(DialogSeam* seam) {
    DialogSeam* previous = g_seam;
    g_seam = seam;
    return previous;
}

void FitCaption(QMessageBox& box) {
    // A box whose layout is not a grid is left as it is.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // A message box sizes itself to its text; a short text left the caption cut off in the frame.
    // Room for the caption as the title bar's bold font draws it, and for the frame's buttons.
    QFont font = box.font();
    font.setBold(true);
    // For a title drawn 200 pixels wide in bold, the spacer asks for 320 pixels. It goes in a new
    // bottom row spanning every column, so it only widens the box.
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 120;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString ApplicationTitle() {
    const QString name = QApplication::applicationDisplayName();
    // Falls back to the program name when no display name has been set.
    return name.isEmpty() ? ProgramName() : name;
}

// Any answer other than Yes, including one a scripted seam returns, counts as refusal.
bool Confirm(const QString& text, QMessageBox::StandardButton defaultButton) {
    return Dialogs().message(nullptr, QMessageBox::Question, ApplicationTitle(), text,
                             QMessageBox::Yes | QMessageBox::No, defaultButton) == QMessageBox::Yes;
}

void ShowMessage(const QString& text) {
    Dialogs().message(nullptr, QMessageBox::Information, ApplicationTitle(), text, QMessageBox::Ok,
                      QMessageBox::Ok);
}

void ShowWarning(const QString& text) {
    Dialogs().message(nullptr, QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok,
                      QMessageBox::Ok);
}

void ShowErrorBox(const QString& text) {
    Dialogs().message(nullptr, QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok,
                      QMessageBox::Ok);
}

} // namespace vorn

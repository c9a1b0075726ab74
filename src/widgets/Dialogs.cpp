#include "widgets/Dialogs.h"

#include "core/ProgramInfo.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>

namespace vorn {

namespace {

class InteractiveDialogs final : public DialogSeam {
public:
    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        QMessageBox box(icon, caption, text, buttons,
                        parent ? parent : QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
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

QString ApplicationTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? ProgramName() : name;
}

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

#pragma once

#include "widgets/Dialogs.h"

#include <QDir>
#include <QString>
#include <functional>

class QWidget;

namespace vorn::tools {

// Saves a picture of a window as <folder>/<name>.png.
void SavePicture(QWidget& window, const QDir& folder, const QString& name);

// A dialog seam that takes a picture of every modal dialog instead of waiting for the user:
// the dialog is shown, photographed (each page of the Options dialog on its own, the
// registration dialog from within the connect dialog) and cancelled. Message boxes are answered
// with their default and listed on standard error, so nothing waits for input.
class ScreenshotSeam final : public DialogSeam {
public:
    explicit ScreenshotSeam(QDir folder);
    ~ScreenshotSeam() override;

    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int exec(QDialog& dialog) override;
    // The next message box is shown and photographed as <name>.png before it is answered.
    void PhotographNextMessage(const QString& name) { m_nextMessage = name; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }

private:
    void PhotographConnectDialog(QDialog& dialog);
    void PhotographOptionsPages(QDialog& dialog);

    QDir m_folder;
    QString m_nextMessage;
    DialogSeam* m_previous;
};

} // namespace vorn::tools

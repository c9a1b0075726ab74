#pragma once

#include "widgets/Dialogs.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;

namespace vorn::test {

// A dialog seam for tests: records every message box (icon, caption, exact text, default button)
// and answers it from a queue of buttons (OK/Yes when the queue is empty); modal dialogs are
// handed to a handler that may fill them in and returns the result to give.
class ScriptedDialogs final : public DialogSeam {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // Enter chooses it
    };
    using DialogHandler = std::function<int(QDialog&)>;

    ScriptedDialogs();  // installs itself
    ~ScriptedDialogs(); // restores the previous seam

    // Answers for the next message boxes, in order.
    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }
    // Handles the next modal dialogs, in order; without one, a dialog is rejected.
    void onDialog(DialogHandler handler) { m_dialogHandlers.append(std::move(handler)); }
    // Results of the next file dialogs, in order; without one, the dialog is cancelled.
    void chooseFile(const QString& path) { m_files.append(path); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }
    // Class names of the modal dialogs executed so far.
    const QStringList& dialogs() const { return m_dialogs; }

    QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    int exec(QDialog& dialog) override;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override;

private:
    DialogSeam* m_previous;
    QList<QMessageBox::StandardButton> m_answers;
    QList<DialogHandler> m_dialogHandlers;
    QStringList m_files;
    QList<Shown> m_shown;
    QStringList m_dialogs;
};

} // namespace vorn::test

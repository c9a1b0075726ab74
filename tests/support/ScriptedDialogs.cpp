#include "support/ScriptedDialogs.h"

#include <QDialog>

namespace vorn::test {

ScriptedDialogs::ScriptedDialogs()
    : m_previous(SetDialogSeam(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogSeam(m_previous);
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const Shown& s : m_shown)
        list << s.text;
    return list;
}

QMessageBox::StandardButton ScriptedDialogs::message(QWidget*, QMessageBox::Icon icon,
                                                     const QString& caption, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton) {
    m_shown.append({icon, caption, text, defaultButton});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

int ScriptedDialogs::exec(QDialog& dialog) {
    m_dialogs << QString::fromLatin1(dialog.metaObject()->className());
    if (m_dialogHandlers.isEmpty())
        return QDialog::Rejected;
    return m_dialogHandlers.takeFirst()(dialog);
}

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString&, const QString&) {
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&) {
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

} // namespace vorn::test

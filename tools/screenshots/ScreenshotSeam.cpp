#include "ScreenshotSeam.h"

#include "app/LoginForm.h"
#include "app/OptionsForm.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

namespace vorn::tools {

namespace {

// Lets the window lay itself out and paint before its picture is taken.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// "Editor / Display" -> "editor-display".
QString FileNamePart(QString text) {
    text = text.toLower();
    QString part;
    for (const QChar c : std::as_const(text)) {
        if (c.isLetterOrNumber())
            part += c;
        else if (!part.isEmpty() && !part.endsWith(QLatin1Char('-')))
            part += QLatin1Char('-');
    }
    while (part.endsWith(QLatin1Char('-')))
        part.chop(1);
    return part;
}

// "vorn::TRegistrationForm" -> "registration-dialog".
QString DialogFileName(const QDialog& dialog) {
    QString name = QString::fromLatin1(dialog.metaObject()->className()).section("::", -1);
    if (name.startsWith(QLatin1Char('T')))
        name = name.mid(1);
    if (name.endsWith(QLatin1String("Form")))
        name.chop(4);
    return FileNamePart(name) + QStringLiteral("-dialog");
}

} // namespace

void SavePicture(QWidget& window, const QDir& folder, const QString& name) {
    Settle();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

ScreenshotSeam::ScreenshotSeam(QDir folder)
    : m_folder(std::move(folder))
    , m_previous(SetDialogSeam(this)) {}

ScreenshotSeam::~ScreenshotSeam() {
    SetDialogSeam(m_previous);
}

QMessageBox::StandardButton ScreenshotSeam::message(QWidget* parent, QMessageBox::Icon icon,
                                                    const QString& caption, const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton) {
    std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
    if (!m_nextMessage.isEmpty()) {
        QMessageBox box(icon, caption, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        box.show();
        SavePicture(box, m_folder, m_nextMessage);
        box.hide();
        m_nextMessage.clear();
    }
    return defaultButton == QMessageBox::NoButton ? QMessageBox::Ok : defaultButton;
}

int ScreenshotSeam::exec(QDialog& dialog) {
    dialog.show();
    if (qobject_cast<TLoginForm*>(&dialog))
        PhotographConnectDialog(dialog);
    else if (qobject_cast<TOptionsForm*>(&dialog))
        PhotographOptionsPages(dialog);
    else
        SavePicture(dialog, m_folder, DialogFileName(dialog));
    dialog.hide();
    return QDialog::Rejected;
}

void ScreenshotSeam::PhotographConnectDialog(QDialog& dialog) {
    auto& login = static_cast<TLoginForm&>(dialog);
    login.dgRegistrations->setCurrentRow(0);
    SavePicture(login, m_folder, QStringLiteral("connect-dialog"));
    // Editing the first registration opens the registration dialog through this seam.
    login.EditClicked();
}

void ScreenshotSeam::PhotographOptionsPages(QDialog& dialog) {
    auto& options = static_cast<TOptionsForm&>(dialog);
    for (QTreeWidgetItemIterator it(options.tvSections); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->childCount() > 0)
            continue; // a group node shows the page of its first child
        options.tvSections->setCurrentItem(item);
        QString name = item->text(0);
        if (item->parent())
            name = item->parent()->text(0) + QLatin1Char(' ') + name;
        SavePicture(options, m_folder, QStringLiteral("options-") + FileNamePart(name));
    }
}

} // namespace vorn::tools

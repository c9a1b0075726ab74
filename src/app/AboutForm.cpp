/*
 * Builds the modal About dialog: the program name in a larger bold font, the version, a label
 * drawn as a link, and a Close button, all centred in a fixed-size layout. Clicks on the link are
 * caught by the dialog's event filter on that label, run through RunGuarded, and opened with
 * OpenUrl; a warning is shown if that fails. On each show the dialog centres itself on its screen.
 * ShowAboutBox reads the web address from storage and runs the dialog through Dialogs().
 */
#include "app/AboutForm.h"

#include "app/ErrorHandler.h"
#include "app/Mail.h"
#include "core/ProgramInfo.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "widgets/Dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vorn {

TAboutForm::TAboutForm(const QString& webAddress, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_name(new QLabel(ProgramName(), this))
    , m_version(new QLabel(tr("Version ") + ProgramVersion(), this))
    , m_link(new QLabel(webAddress, this))
    , m_close(new QPushButton(tr("&Close"), this)) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(tr("About"));
    setModal(true);

    QFont nameFont = m_name->font();
    // Scales the inherited size, so a 9 pt default becomes 14.4 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setAlignment(Qt::AlignCenter);
    m_version->setAlignment(Qt::AlignCenter);

    // A link label drawn the way links look everywhere: blue, underlined, with the hand cursor.
    QFont linkFont = m_link->font();
    linkFont.setUnderline(true);
    m_link->setFont(linkFont);
    QPalette linkPalette = m_link->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    m_link->setPalette(linkPalette);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setAlignment(Qt::AlignCenter);
    // The address comes from settings, so it is shown exactly as stored and never read as rich
    // text.
    m_link->setTextFormat(Qt::PlainText);
    // QLabel has no click signal, so the dialog watches this label's mouse events itself.
    m_link->installEventFilter(this);

    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addWidget(m_link);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A fixed dialog border: the box has exactly the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Falls back to the primary screen when the widget has none yet; with no screen at all, the
    // position is left alone.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame geometry includes the window decoration, so the whole window is centred, not
        // just its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        RunGuarded([this] { openLink(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::openLink() {
    // An empty or blank setting leaves the click with no effect.
    const QString address = m_link->text().trimmed();
    if (address.isEmpty())
        return;
    // fromUserInput accepts a bare host name as well as a full URL.
    if (!OpenUrl(QUrl::fromUserInput(address)))
        ShowWarning(tr("Unable to open %1").arg(address));
}

void ShowAboutBox(const TvnStorage& storage, QWidget* parent) {
    TAboutForm form(storage.Read(Settings::WebAddress), parent);
    Dialogs().exec(form);
}

} // namespace vorn

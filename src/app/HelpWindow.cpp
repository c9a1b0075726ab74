#include "app/HelpWindow.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "app/Mail.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>

namespace vorn {

namespace {

QPointer<THelpWindow>& theWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

const QSize kDesignedSize(720, 620);

bool isHelpPage(const QUrl& url) {
    return url.scheme() == QLatin1String("qrc");
}

} // namespace

THelpWindow::THelpWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kDesignedSize);

    m_browser->setOpenLinks(false);
    setCentralWidget(m_browser);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    m_back = bar->addAction(tr("&Back"));
    m_back->setShortcut(QKeySequence::Back);
    m_back->setEnabled(false);
    m_forward = bar->addAction(tr("&Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    m_contents = bar->addAction(tr("&Contents"));

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_contents, &QAction::triggered, this,
            Guarded([this] { showPage(HelpPageUrl(HelpPageForContext(HelpContext::Contents))); }));
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            Guarded([this](const QUrl& link) { followLink(link); }));
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });
    updateTitle();
}

THelpWindow* THelpWindow::Current() {
    return theWindow();
}

THelpWindow* THelpWindow::Open(const QUrl& page) {
    QPointer<THelpWindow>& window = theWindow();
    // A window outside a running modal dialog would be blocked by it; in the dialog's care it
    // stays usable and closes with the dialog.
    QWidget* modal = QApplication::activeModalWidget();
    if (window && modal && window->parentWidget() != modal && window != modal) {
        window->setParent(modal, Qt::Window);
    } else if (window && !modal && window->parentWidget()) {
        window->setParent(nullptr, Qt::Window);
    }
    if (!window)
        window = new THelpWindow(modal);
    window->showPage(page);
    // Placed when it appears; once open it stays where the user put it.
    if (!window->isVisible())
        window->PlaceOver(modal ? modal : QApplication::activeWindow());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void THelpWindow::PlaceOver(const QWidget* anchor) {
    if (anchor == this)
        anchor = nullptr;
    QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    winId(); // the platform window knows its frame's size before the window is first shown
    // The designed size, smaller where the screen is; the frame needs a little room as well.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize size = kDesignedSize.boundedTo(available.size() - frame);
    resize(size);
    const QPoint centre = anchor ? anchor->frameGeometry().center() : available.center();
    QRect bounds(QPoint(), size + frame);
    bounds.moveCenter(centre);
    // Kept on the screen: the right and bottom edges first, then the top left wins.
    bounds.moveRight(qMin(bounds.right(), available.right()));
    bounds.moveBottom(qMin(bounds.bottom(), available.bottom()));
    bounds.moveLeft(qMax(bounds.left(), available.left()));
    bounds.moveTop(qMax(bounds.top(), available.top()));
    move(bounds.topLeft());
}

void THelpWindow::showPage(const QUrl& page) {
    m_browser->setSource(page);
}

QUrl THelpWindow::currentPage() const {
    return m_browser->source();
}

void THelpWindow::followLink(const QUrl& link) {
    const QUrl target = m_browser->source().resolved(link);
    if (isHelpPage(target))
        showPage(target);
    else if (!OpenUrl(target))
        ShowWarning(tr("Unable to open %1").arg(target.toDisplayString()));
}

void THelpWindow::updateTitle() {
    const QString title = m_browser->documentTitle();
    const QString base = ApplicationTitle() + tr(" Help");
    // The contents page carries the window's own name as its title: said once, not twice.
    const bool plain = title.isEmpty() || title == base;
    setWindowTitle(plain ? base : title + QStringLiteral(" - ") + base);
}

} // namespace vorn

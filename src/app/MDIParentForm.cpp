/*
 * Gives every connection window its shared behaviour: each window joins two process-wide lists at
 * construction (focus order and creation order) and leaves them on destruction. Showing a window
 * as a child puts it in a subwindow of the one shared child area and sizes it from the stored or
 * default size. It is then cascaded off another window of its class or moved to its stored place,
 * and the subwindow is watched so its last normal bounds are kept. Destruction stores those bounds
 * only for the last window of its class last seen in the normal state. Activation, from the child
 * area's signal or the window system, moves the window to the front of the focus list and makes
 * its connection current.
 */
#include "app/MDIParentForm.h"

#include <QCloseEvent>

#include "app/ErrorHandler.h"
#include "app/LoginForm.h"
#include "app/vnApplication.h"
#include "connection/vnConnection.h"
#include "server/Database.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

namespace vorn {

namespace {

// Cascaded windows are offset by this many pixels right and down.
constexpr int kCascadeStep = 22;

// The front is the most recently activated window; FindOtherInstance scans from the back, so it
// finds the window of a class that has gone longest without the focus.
QList<TMDIParentForm*>& FocusList() { // moves to the front on focus
    static QList<TMDIParentForm*> list;
    return list;
}

// Only appended to and removed from, never reordered, which is the order ChildWindows reports.
QList<TMDIParentForm*>& CreationList() {
    static QList<TMDIParentForm*> list;
    return list;
}

// A QPointer, so a destroyed area reads as null rather than dangling.
QPointer<QMdiArea>& ChildAreaPointer() {
    static QPointer<QMdiArea> area;
    return area;
}

} // namespace

TMDIParentForm::TMDIParentForm(QWidget* owner, bool asMDIChild)
    : QWidget(owner)
    , m_asMDIChild(asMDIChild) {
    FocusList().append(this);
    CreationList().append(this);
    // Separate windows delete themselves on close; child windows are deleted through their
    // subwindow's WA_DeleteOnClose set in ShowAsChild.
    if (!asMDIChild)
        setAttribute(Qt::WA_DeleteOnClose);
}

TMDIParentForm::~TMDIParentForm() {
    m_connection = nullptr;
    // Runs while this window is still listed; StorePosition skips it itself, and it uses only the
    // remembered bounds and FormClass, which stay valid here.
    RunGuarded([this] { StorePosition(); });
    FocusList().removeAll(this);
    CreationList().removeAll(this);
}

void TMDIParentForm::FormCreate() {
    // Recorded once the subclass is complete, because during destruction metaObject() falls back
    // to this base class.
    m_formClass = metaObject();
    TvnApplication* app = AppObjectOrNull();
    // With no current connection SetConnection only clears the field, so ConnectionChanged does
    // not run.
    SetConnection(this, app ? app->CurrentConnection() : nullptr);
}

void TMDIParentForm::ConnectionChanged() {
    UpdateConnectionText();
}

void TMDIParentForm::SetDatabase(std::shared_ptr<vorn::Database> database) {
    m_database = std::move(database);
}

void TMDIParentForm::SetAlterMode(quint8 value) {
    m_alterMode = value;
}

void TMDIParentForm::UpdateConnectionText() {
    const QString text = m_connection
                             ? QStringLiteral("Current connection: ") + m_connection->DisplayText()
                             : QString();
    // Every status bar child gets the text; with no connection the empty text clears them.
    for (QStatusBar* bar : findChildren<QStatusBar*>())
        bar->showMessage(text);
}

const QMetaObject* TMDIParentForm::FormClass() const {
    return m_formClass ? m_formClass : metaObject();
}

QString TMDIParentForm::StorageClassName() const {
    QString name = QString::fromLatin1(FormClass()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // Example: "vorn::TEditorForm" has its last "::" at 4, so mid(6) gives "TEditorForm"; a name
    // without "::" is returned whole.
    return colons < 0 ? name : name.mid(colons + 2);
}

void TMDIParentForm::ShowAsChild() {
    if (!m_formClass)
        m_formClass = metaObject();
    QMdiArea* area = ChildArea();
    // Not a child window, or no child area: shown as a window of its own, with no placement.
    if (!m_asMDIChild || !area) {
        show();
        return;
    }
    m_subWindow = area->addSubWindow(this);
    m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_subWindow->installEventFilter(this);
    // A stored position that cannot be read is reported; the window still opens where Qt puts it.
    RunGuarded([this] { PlaceChild(); });
    m_subWindow->show();
    // Starting values, so a window destroyed without ever moving still has bounds to store.
    m_lastBounds = m_subWindow->geometry();
    m_lastNormal = InNormalState();
}

void TMDIParentForm::PlaceChild() {
    const TWindowPosition stored = AppObject().Storage().ReadWindowPosition(StorageClassName());
    QWidget* frame = m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : this;
    // A default size is a wish for a usable window: it never exceeds the child area, so the
    // whole window is reachable. A stored size is the user's own and is taken as it is.
    const QSize fit = DefaultSizeLimit();
    // Stored size first, then the default clipped to the area, then the frame's own. Example:
    // DefaultWidth 900 in an 800-wide area gives 800; a stored 1000 stays 1000.
    const int width = stored.Width != -1   ? stored.Width
                      : DefaultWidth != -1 ? qMin(DefaultWidth, fit.width())
                                           : frame->width();
    const int height = stored.Height != -1   ? stored.Height
                       : DefaultHeight != -1 ? qMin(DefaultHeight, fit.height())
                                             : frame->height();
    frame->resize(width, height);
    // A maximised or minimised window is neither moved nor recorded as a cascade origin.
    if (!InNormalState())
        return;
    if (TMDIParentForm* other = FindOtherInstance(this)) {
        // Example: the other window's CascadeLeft is 40, so this one goes to 62 and the origin
        // advances to 62, sending a third window of the class to 84.
        frame->move(other->CascadeLeft + kCascadeStep, other->CascadeTop + kCascadeStep);
        other->CascadeLeft += kCascadeStep;
        other->CascadeTop += kCascadeStep;
    } else {
        // The child area chose a free place for the window at its smaller first size; at its
        // real size it is moved back inside where it would stick out.
        const auto inside = [](int at, int extent, int limit) {
            // Example: at 300, extent 500, limit 700 gives min(300, 200) = 200; a window wider
            // than the area goes to 0.
            return limit == QWIDGETSIZE_MAX ? at : qMax(0, qMin(at, limit - extent));
        };
        frame->move(stored.Left != -1 ? stored.Left : inside(frame->x(), width, fit.width()),
                    stored.Top != -1 ? stored.Top : inside(frame->y(), height, fit.height()));
    }
    // A window placed by cascading is itself an origin later windows can be offset from.
    CascadeLeft = frame->x();
    CascadeTop = frame->y();
}

QSize TMDIParentForm::DefaultSizeLimit() const {
    QMdiArea* area = m_subWindow ? m_subWindow->mdiArea() : nullptr;
    if (!area || !area->isVisible())
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // An area not yet laid out (tiny) imposes nothing.
    const QSize size = area->viewport()->size();
    // Each side is checked alone: an 800x100 viewport limits the width to 800 and leaves the
    // height unlimited.
    return {size.width() < 200 ? QWIDGETSIZE_MAX : size.width(),
            size.height() < 150 ? QWIDGETSIZE_MAX : size.height()};
}

void TMDIParentForm::StorePosition() {
    if (!m_asMDIChild || m_lastBounds.isNull())
        return; // never shown as a child window
    // Only the last window of its class stores, and only if last seen normal; otherwise the
    // earlier stored position stays.
    if (!m_lastNormal || FindOtherInstance(this))
        return;
    // With no application object nothing is stored.
    if (TvnApplication* app = AppObjectOrNull())
        app->Storage().WriteWindowPosition(StorageClassName(), m_lastBounds);
}

bool TMDIParentForm::InNormalState() const {
    const QWidget* frame = m_subWindow ? static_cast<const QWidget*>(m_subWindow.data()) : this;
    return !(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

void TMDIParentForm::BringToFront() {
    if (m_subWindow) {
        if (QMdiArea* area = m_subWindow->mdiArea())
            area->setActiveSubWindow(m_subWindow);
        m_subWindow->raise();
    } else {
        raise();
        activateWindow();
    }
    // Activated may run again from the child area's signal; a second run only moves the window to
    // the front again and sets the same connection.
    Activated();
}

void TMDIParentForm::Activated() {
    FocusList().removeAll(this);
    FocusList().prepend(this);
    // A window without a connection passes nullptr on as the current connection.
    if (TvnApplication* app = AppObjectOrNull())
        app->SetCurrentConnection(m_connection);
}

bool TMDIParentForm::CloseWindow() {
    if (m_subWindow)
        return m_subWindow->close();
    return close();
}

bool TMDIParentForm::MayClose() {
    return true;
}

void TMDIParentForm::closeEvent(QCloseEvent* event) {
    bool allowed = true;
    // An exception in MayClose leaves allowed false, so the window stays open.
    if (!m_closeAgreed) {
        allowed = false;
        RunGuarded([&] { allowed = MayClose(); });
    }
    if (!allowed) {
        event->ignore();
        return;
    }
    // Later close events pass without asking again.
    m_closeAgreed = true;
    QWidget::closeEvent(event);
}

const QList<TMDIParentForm*>& TMDIParentForm::WindowList() {
    return FocusList();
}

QList<TMDIParentForm*> TMDIParentForm::ChildWindows() {
    QList<TMDIParentForm*> children;
    for (TMDIParentForm* form : CreationList())
        if (form->AsMDIChild())
            children << form;
    return children;
}

void TMDIParentForm::SetChildArea(QMdiArea* area) {
    QPointer<QMdiArea>& current = ChildAreaPointer();
    // Setting the same area again is skipped, so its signal is never connected twice.
    if (current == area)
        return;
    current = area;
    if (!area)
        return;
    // The area is the context object, so the connection ends with the area; a null window or one
    // holding some other widget is ignored.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* window) {
        if (auto* form = window ? qobject_cast<TMDIParentForm*>(window->widget()) : nullptr)
            form->Activated();
    });
}

QMdiArea* TMDIParentForm::ChildArea() {
    return ChildAreaPointer();
}

bool TMDIParentForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_subWindow.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            m_lastNormal = InNormalState();
            // Bounds taken while maximised or minimised are not kept, so m_lastBounds holds the
            // last normal geometry.
            if (m_lastNormal)
                m_lastBounds = m_subWindow->geometry();
            break;
        default:
            break;
        }
    }
    // The event is never consumed here.
    return QWidget::eventFilter(watched, event);
}

void TMDIParentForm::changeEvent(QEvent* event) {
    // A window of its own (not inside the main window) is activated by the window system.
    if (event->type() == QEvent::ActivationChange && !m_subWindow && isWindow() && isActiveWindow())
        RunGuarded([this] { Activated(); });
    QWidget::changeEvent(event);
}

void SetConnection(TMDIParentForm* window, TvnConnection* connection) {
    if (!window)
        return;
    window->m_connection = connection;
    if (!connection)
        return;
    if (TvnApplication* app = AppObjectOrNull())
        app->SetCurrentConnection(connection);
    // The connection becomes current before the subclass's ConnectionChanged runs.
    window->ConnectionChanged();
}

void ChooseConnection(TMDIParentForm* window) {
    // A cancelled dialog returns nullptr and leaves the window's connection unchanged.
    if (TvnConnection* connection = ShowConnectDialog())
        SetConnection(window, connection);
}

TMDIParentForm* FindOtherInstance(const TMDIParentForm* window) {
    if (!window)
        return nullptr;
    const QList<TMDIParentForm*>& list = FocusList();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        TMDIParentForm* other = *it;
        // Matches by the window's own FormClass name, so a window of a derived class counts as
        // another instance of a base-class window but not the reverse.
        if (other != window && other->inherits(window->FormClass()->className()))
            return other;
    }
    return nullptr;
}

} // namespace vorn

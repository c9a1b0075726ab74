/*
 * Turns integer window-message numbers into Qt custom events and delivers them to widgets, either
 * at once or later through the event loop. WindowMessageEventType lazily registers one Qt event
 * type per message number in a function-static hash. Both the event's constructor and As() look
 * the type up there, so senders and receivers agree on it without sharing constants. ProgramForms
 * collects the top-level forms in native window order and then the MDI children of those forms.
 * BroadcastMessage takes a guarded snapshot of that list before sending to each form.
 */
#include "app/Broadcast.h"

#include <QApplication>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace vorn {

namespace {

// Function-static, so the table is created on first use and lives until exit; every message number
// maps to exactly one registered type.
QHash<int, QEvent::Type>& registeredTypes() {
    static QHash<int, QEvent::Type> types;
    return types;
}

// Only these three window types count as forms; pop-ups, tool tips, tool windows and child widgets
// fall to the default and are left out.
bool isForm(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        return true;
    default:
        return false;
    }
}

} // namespace

QEvent::Type WindowMessageEventType(int message) {
    QHash<int, QEvent::Type>& types = registeredTypes();
    auto it = types.constFind(message);
    if (it != types.constEnd())
        return *it;
    // The hint keeps the numbers readable in a debugger when they are free.
    const int hint = QEvent::User + message;
    // registerEventType uses the hint when it is still free and otherwise picks any free number;
    // -1 asks for any. With QEvent::User at 1000, message 1025 asks for 2025.
    const auto type =
        static_cast<QEvent::Type>(QEvent::registerEventType(hint <= QEvent::MaxUser ? hint : -1));
    types.insert(message, type);
    return type;
}

TWindowMessageEvent::TWindowMessageEvent(int message, qintptr wParam, qintptr lParam)
    : QEvent(WindowMessageEventType(message))
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam) {}

// Because each message number has its own type, an event built for 1026 fails the comparison when
// asked for as 1025 and yields nullptr.
const TWindowMessageEvent* TWindowMessageEvent::As(const QEvent* event, int message) {
    if (!event || event->type() != WindowMessageEventType(message))
        return nullptr;
    return static_cast<const TWindowMessageEvent*>(event);
}

void SendWindowMessage(QWidget* window, int message, qintptr wParam, qintptr lParam) {
    if (!window)
        return;
    // sendEvent returns only after the receiver has handled the event, so a stack object lives
    // long enough.
    TWindowMessageEvent event(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &event);
}

void PostWindowMessage(QWidget* window, int message, qintptr wParam, qintptr lParam) {
    if (!window)
        return;
    // postEvent takes ownership of the heap event and deletes it after delivery, so nothing is
    // freed here.
    QCoreApplication::postEvent(window, new TWindowMessageEvent(message, wParam, lParam));
}

QList<QWidget*> ProgramForms() {
    QList<QWidget*> forms;
    QSet<QWidget*> seen;

    // QApplication::topLevelWidgets() has no stable order; the native windows do: Qt keeps them
    // in the order they were created, which is the order the windows were first shown.
    const QWidgetList topLevel = QApplication::topLevelWidgets();
    // Widgets that were never shown have no native handle and are missing from this map; the
    // second loop picks them up after the ordered ones.
    QHash<QWindow*, QWidget*> byWindow;
    for (QWidget* w : topLevel) {
        if (QWindow* handle = w->windowHandle())
            byWindow.insert(handle, w);
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        QWidget* w = byWindow.value(window);
        if (w && isForm(w) && !seen.contains(w)) {
            forms.append(w);
            seen.insert(w);
        }
    }
    for (QWidget* w : topLevel) {
        if (isForm(w) && !seen.contains(w)) {
            forms.append(w);
            seen.insert(w);
        }
    }

    // The count is taken before MDI children are appended, so the loop visits only top-level forms
    // and never searches inside the children it adds.
    const qsizetype topLevelCount = forms.size();
    for (qsizetype i = 0; i < topLevelCount; ++i) {
        for (QMdiArea* area : forms.at(i)->findChildren<QMdiArea*>()) {
            for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
                // The form is the widget the subwindow wraps; a subwindow without one stands in as
                // the form itself.
                QWidget* form = sub->widget() ? sub->widget() : sub;
                if (!seen.contains(form)) {
                    forms.append(form);
                    seen.insert(form);
                }
            }
        }
    }
    return forms;
}

void BroadcastMessage(int message, qintptr wParam, qintptr lParam) {
    // QPointer becomes null when its widget is deleted, so a form destroyed by an earlier
    // receiver's handling is skipped instead of being used after deletion.
    QList<QPointer<QWidget>> targets;
    for (QWidget* form : ProgramForms())
        targets.append(form);
    for (const QPointer<QWidget>& form : targets) {
        if (form)
            SendWindowMessage(form, message, wParam, lParam);
    }
}

} // namespace vorn

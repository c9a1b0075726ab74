#pragma once

#include <QEvent>
#include <QList>
#include <QtGlobal>

class QWidget;

namespace vorn {

// The window messages by which the program's windows tell each other about changes.
namespace WindowMessage {
inline constexpr int ScriptOptionsChanged = 1025; // posted to a property pane
inline constexpr int OptionsChanged = 1026;       // Options confirmed: editors re-read settings
inline constexpr int ExecuteComplete = 1027;      // a command finished; wParam = its status
} // namespace WindowMessage

// The Qt event type that carries a window message; one type is registered per message number,
// the first time it is asked for.
QEvent::Type WindowMessageEventType(int message);

// A window message delivered as an event: the message number and its two parameters.
class TWindowMessageEvent : public QEvent {
public:
    TWindowMessageEvent(int message, qintptr wParam = 0, qintptr lParam = 0);

    int message() const { return m_message; }
    qintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

    // The event as a window message of the given number, or nullptr when it is something else.
    static const TWindowMessageEvent* As(const QEvent* event, int message);

private:
    int m_message;
    qintptr m_wParam;
    qintptr m_lParam;
};

// Delivers a window message to one window at once (sendEvent), or later from the event loop.
void SendWindowMessage(QWidget* window, int message, qintptr wParam = 0, qintptr lParam = 0);
void PostWindowMessage(QWidget* window, int message, qintptr wParam = 0, qintptr lParam = 0);

// Every form of the program, in the program's window list order:
//  1. the top-level windows (main window, free-standing windows, dialogs), in the order their
//     windows were first shown; windows never shown follow;
//  2. then, for each MDI area in those windows, its child forms in the order they were created.
// Menus, tool tips and other pop-ups are not forms.
QList<QWidget*> ProgramForms();

// Sends a window message synchronously to every form in ProgramForms() order, one after the
// other; returns when all have handled it. A form closed by an earlier one is skipped.
void BroadcastMessage(int message, qintptr wParam = 0, qintptr lParam = 0);

} // namespace vorn

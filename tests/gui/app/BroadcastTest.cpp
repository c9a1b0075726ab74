/*
 * Checks that BroadcastMessage delivers a window message synchronously to every program form in
 * window-list order, whatever the activation order, and skips a form destroyed during the
 * broadcast. PostWindowMessage queues its message instead. Each message kind maps to its own Qt
 * event type at or above QEvent::User, and TWindowMessageEvent::As matches an event only against
 * its own kind. Recorder forms log each message they receive into a shared journal, which the
 * tests compare against the expected order.
 */
#include "app/Broadcast.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// One journal entry: the receiving form's object name and the message with both of its parameters,
// compared field by field.
struct Received {
    QString form;
    int message;
    qintptr wParam;
    qintptr lParam;
    bool operator==(const Received&) const = default;
};

using Journal = QList<Received>;

// A form that notes every window message it handles.
template <typename Base> class Recorder : public Base {
public:
    Recorder(const QString& name, Journal& journal)
        : m_journal(journal) {
        this->setObjectName(name);
    }
    // Optional hook run after each recorded message, so a test can act in the middle of a
    // broadcast.
    std::function<void()> onMessage;

protected:
    // Tries each of the three message kinds; a match is recorded and consumed by returning true,
    // and any other event goes to the base class.
    bool event(QEvent* e) override {
        for (int message : {WindowMessage::ScriptOptionsChanged, WindowMessage::OptionsChanged,
                            WindowMessage::ExecuteComplete}) {
            if (const auto* m = TWindowMessageEvent::As(e, message)) {
                m_journal.append({this->objectName(), m->message(), m->wParam(), m->lParam()});
                if (onMessage)
                    onMessage();
                return true;
            }
        }
        return Base::event(e);
    }

private:
    // Held by reference, so the journal must outlive every recorder that writes to it.
    Journal& m_journal;
};

using FormRecorder = Recorder<QWidget>;
using MainRecorder = Recorder<QMainWindow>;

// Lists the receivers in arrival order, one entry per message, so a form that received two
// messages appears twice.
QStringList formsIn(const Journal& journal) {
    QStringList names;
    for (const Received& r : journal)
        names << r.form;
    return names;
}

} // namespace

TEST(Broadcast, EveryFormInWindowListOrder) {
    Journal journal;
    MainRecorder main(QStringLiteral("main"), journal);
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    FormRecorder free(QStringLiteral("free"), journal);
    free.show();
    // A form that is never shown still takes part, while a QMenu pop-up is left out of
    // ProgramForms.
    FormRecorder hidden(QStringLiteral("hidden"), journal); // never shown: still a form
    QMenu popup;                                            // a pop-up is not a form
    QStringList children;
    for (const char* name : {"editor1", "browser1", "editor2"}) {
        auto* child = new FormRecorder(QLatin1String(name), journal);
        area->addSubWindow(child)->show();
        children << QLatin1String(name);
    }
    // Activation order must not change the order of delivery.
    area->setActiveSubWindow(area->subWindowList().at(2));
    // Activating the third child and then the first changes only activation; delivery must still
    // follow the order in which the children were added.
    area->setActiveSubWindow(area->subWindowList().at(0));

    // Sends ExecuteComplete with wParam 3 and lParam 7 to every form.
    BroadcastMessage(WindowMessage::ExecuteComplete, 3, 7);

    // Sent synchronously: everything arrived before BroadcastMessage returned.
    EXPECT_EQ(formsIn(journal), (QStringList{QStringLiteral("main"), QStringLiteral("free"),
                                             QStringLiteral("hidden")} +
                                 children));
    for (const Received& r : journal)
        EXPECT_EQ(r, (Received{r.form, WindowMessage::ExecuteComplete, 3, 7}));
    EXPECT_FALSE(ProgramForms().contains(&popup));
}

TEST(Broadcast, AFormClosedByAnEarlierOneIsSkipped) {
    Journal journal;
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    auto* first = new FormRecorder(QStringLiteral("first"), journal);
    auto* second = new FormRecorder(QStringLiteral("second"), journal);
    area->addSubWindow(first)->show();
    QPointer<QMdiSubWindow> secondWindow = area->addSubWindow(second);
    secondWindow->show();
    // Deleting the second sub-window while the first handles the message checks that the broadcast
    // skips a form destroyed partway through.
    first->onMessage = [&] { delete secondWindow; };

    BroadcastMessage(WindowMessage::OptionsChanged);

    EXPECT_EQ(formsIn(journal), QStringList{QStringLiteral("first")});
    // The QPointer is cleared, which confirms the window was really destroyed and not merely
    // passed over.
    EXPECT_FALSE(secondWindow);
}

TEST(Broadcast, EachMessageHasItsOwnEventType) {
    const QEvent::Type a = WindowMessageEventType(WindowMessage::ScriptOptionsChanged);
    const QEvent::Type b = WindowMessageEventType(WindowMessage::OptionsChanged);
    const QEvent::Type c = WindowMessageEventType(WindowMessage::ExecuteComplete);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // A second lookup gives the same type, so each kind is registered only once.
    EXPECT_EQ(WindowMessageEventType(WindowMessage::OptionsChanged), b); // registered once
    EXPECT_GE(int(a), int(QEvent::User));

    const TWindowMessageEvent event(WindowMessage::ExecuteComplete, 1);
    EXPECT_TRUE(TWindowMessageEvent::As(&event, WindowMessage::ExecuteComplete));
    EXPECT_FALSE(TWindowMessageEvent::As(&event, WindowMessage::OptionsChanged));

    // Posting (the script options message) delivers later, from the event loop.
    Journal journal;
    FormRecorder pane(QStringLiteral("pane"), journal);
    // Posting returns before delivery, and only flushing the posted events for pane records the
    // message.
    PostWindowMessage(&pane, WindowMessage::ScriptOptionsChanged);
    EXPECT_TRUE(journal.isEmpty());
    QCoreApplication::sendPostedEvents(&pane);
    EXPECT_EQ(formsIn(journal), QStringList{QStringLiteral("pane")});
}

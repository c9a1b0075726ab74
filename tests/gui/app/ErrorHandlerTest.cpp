/*
 * Checks the program's error handler. Each handled error appends three lines to ErrorLog.txt in
 * the scoped home: time stamp, class and message. It also shows a critical message box whose text
 * ends in a full stop. The class name comes from the error's own type, with "Exception" used for
 * foreign or message-less errors, and a password value is masked in both the log and the box.
 * EAbort stays silent, a log that cannot be written still lets the box appear, and errors from
 * Guarded slots, event handlers and timer slots all reach the same handler without stopping later
 * work.
 */
#include "app/ErrorHandler.h"
#include "core/Errors.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vorn;
using vorn::test::ScopedVornHome;
using vorn::test::ScriptedDialogs;

namespace {

// Drops empty parts, so a trailing newline does not count as a line and each handled error adds
// exactly three.
QStringList logLines(const ScopedVornHome& home) {
    return vorn::test::ReadTextFile(home.file(QStringLiteral("ErrorLog.txt")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An object whose event handler fails, as a careless window might.
class FailingObject : public QObject {
public:
    int handled = 0;

protected:
    // A User event throws out of the handler, while User+1 is counted as handled, so a later test
    // can prove the object still works after a failure.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw EOleException(QStringLiteral("Event handler failed"), OleCode::Generic);
        if (e->type() == QEvent::User + 1) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(ErrorHandler, TwoErrorsAppendSixLinesAndShowTwoBoxesWithAFullStop) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;

    // Errors reach the handler as exception_ptr, so one entry point covers any thrown type,
    // including types that are not exceptions.
    HandleException(std::make_exception_ptr(
        EConvertError(QStringLiteral("'12a' is not a valid integer value"))));
    HandleException(std::make_exception_ptr(
        EOleException(QStringLiteral("Login failed"), OleCode::LoginFailed)));

    const QStringList lines = logLines(home);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error Time Stamp: ")));
    EXPECT_EQ(lines[1], QStringLiteral("Error Class: EConvertError"));
    EXPECT_EQ(lines[2], QStringLiteral("Error Message: '12a' is not a valid integer value"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Error Time Stamp: ")));
    EXPECT_EQ(lines[4], QStringLiteral("Error Class: EOleException"));
    EXPECT_EQ(lines[5], QStringLiteral("Error Message: Login failed"));

    ASSERT_EQ(dialogs.shown().size(), 2);
    // The log keeps each message as given; only the shown text gains a full stop.
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("'12a' is not a valid integer value."),
                                            QStringLiteral("Login failed.")}));
    for (const auto& box : dialogs.shown()) {
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.caption, QStringLiteral("VORN for SQL Server"));
    }
}

TEST(ErrorHandler, ClassNameAndTextForEveryKindOfError) {
    struct Case {
        std::exception_ptr error;
        QString className;
        QString logged;
        QString shown;
    };
    // A runtime_error is logged as "Exception", a thrown int has no message and gets a fixed text,
    // and a password value is masked in both the log and the box.
    const Case cases[] = {
        {std::make_exception_ptr(EInOutError(QStringLiteral("File not found."))),
         QStringLiteral("EInOutError"), QStringLiteral("File not found."),
         QStringLiteral("File not found.")}, // already ends with a full stop
        {std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("Exception"),
         QStringLiteral("disk full"), QStringLiteral("disk full.")},
        {std::make_exception_ptr(42), QStringLiteral("Exception"),
         QStringLiteral("An unexpected error occurred that carries no message"),
         QStringLiteral("An unexpected error occurred that carries no message.")},
        {std::make_exception_ptr(
             EOleException(QStringLiteral("Bad string Password=s3cret;x"), OleCode::Generic)),
         QStringLiteral("EOleException"), QStringLiteral("Bad string Password=***;x"),
         QStringLiteral("Bad string Password=***;x.")},
    };
    for (const Case& c : cases) {
        // A fresh home and dialog script for each case, so every case sees exactly three log lines
        // and one box.
        ScopedVornHome home;
        ScriptedDialogs dialogs;
        HandleException(c.error);
        const QStringList lines = logLines(home);
        ASSERT_EQ(lines.size(), 3) << qPrintable(c.logged);
        EXPECT_EQ(lines[1], QStringLiteral("Error Class: ") + c.className);
        EXPECT_EQ(lines[2], QStringLiteral("Error Message: ") + c.logged);
        EXPECT_EQ(dialogs.texts(), QStringList{c.shown});
    }
}

TEST(ErrorHandler, ShowExceptionKeepsTheClassOfTheErrorItIsGiven) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    const EConvertError error(QStringLiteral("'x' is not a valid integer value"));
    // ShowException takes the error object itself, yet the log still names its own class,
    // EConvertError.
    ShowException(error);
    const QStringList lines = logLines(home);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("Error Class: EConvertError"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("'x' is not a valid integer value."));
}

TEST(ErrorHandler, SilentAbortIsNeitherLoggedNorShown) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    HandleException(std::make_exception_ptr(EAbort()));
    ShowException(EAbort());
    // EAbort passing through all three entry points (the handler, ShowException and a Guarded
    // body) leaves no log file and shows no box.
    Guarded([] { throw EAbort(); })();
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("ErrorLog.txt"))));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(ErrorHandler, ALogThatCannotBeWrittenStillShowsTheError) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    // A folder where the log file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("ErrorLog.txt")));
    // Writing the log fails because a folder stands in its place, yet the box still appears, so a
    // logging failure must not swallow the report.
    HandleException(std::make_exception_ptr(
        EOleException(QStringLiteral("Timeout expired"), OleCode::Generic)));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Timeout expired.")});
}

TEST(ErrorHandler, GuardedSlotsHandTheirErrorsToTheHandler) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;

    QAction action;
    int ranAfter = 0;
    // The Guarded slot catches its own throw, so the slot connected after it still runs once.
    QObject::connect(&action, &QAction::triggered, &action, Guarded([] {
        throw EOleException(QStringLiteral("Cannot drop the table 'T1'"),
                            OleCode::PermissionDenied);
    }));
    QObject::connect(&action, &QAction::triggered, &action, [&] { ++ranAfter; });
    action.trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cannot drop the table 'T1'.")});
    EXPECT_EQ(ranAfter, 1); // the program goes on: the next slot still runs

    // A guarded body receives the signal's arguments.
    QLineEdit edit;
    // Guarded forwards the signal's arguments, so the QString from textChanged reaches the body
    // and appears in the message.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, Guarded([](const QString& text) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }));
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("'abc' is not a valid integer value."));
    // Two handled errors with three log lines each.
    EXPECT_EQ(logLines(home).size(), 6);
}

TEST(ErrorHandler, ErrorsEscapingEventHandlersAreCaughtByTheApplication) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;

    FailingObject object;
    QEvent failing(QEvent::User);
    // sendEvent returns false because the application catches the throw, reports it and treats the
    // event as unhandled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &failing));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Event handler failed.")});

    // An unguarded slot run from the event loop (a timer) is caught the same way.
    bool timerRan = false;
    QTimer::singleShot(0, &object, [&] {
        timerRan = true;
        throw std::runtime_error("timer slot failed");
    });
    // processEvents runs the zero-delay timer, whose exception is caught and reported the same
    // way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("timer slot failed."));

    // And the object keeps working.
    QEvent fine(static_cast<QEvent::Type>(QEvent::User + 1));
    EXPECT_TRUE(QCoreApplication::sendEvent(&object, &fine));
    EXPECT_EQ(object.handled, 1);
    // The event error and the timer error account for the six lines; the handled User+1 event adds
    // none.
    EXPECT_EQ(logLines(home).size(), 6);
}

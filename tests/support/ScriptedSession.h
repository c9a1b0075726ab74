#pragma once

#include "data/ResolvedConnection.h"
#include "data/Session.h"

#include <functional>
#include <memory>
#include <optional>

namespace vorn::test {

// What a scripted server knows and hears: canned answers chosen by a fragment of the statement
// text, and every statement and session asked of it. Sessions made by opener() share it, so a
// test reads the calls after the code under test has closed its session.
class SessionScript : public std::enable_shared_from_this<SessionScript> {
public:
    struct Call {
        QString text;
        QVariantList parameters;
        QString session; // the connection string of the session that ran it
    };
    // One result of a statement: rows (with columns) or, when columns is empty, a count of rows
    // affected (-1: none reported).
    struct Result {
        QList<ColumnInfo> columns;
        QList<Row> rows;
        qint64 rowsAffected = -1;
    };
    struct Answer {
        QString fragment; // matched ignoring case; empty matches every statement
        QList<Result> results;
        QList<Diagnostic> messages;
        std::optional<ESessionError> error;
    };
    // Opens a session for a resolved connection (its text, typed credentials and options).
    using Opener = SessionOpener;

    static std::shared_ptr<SessionScript> create() { return std::make_shared<SessionScript>(); }

    // Statements containing `fragment` return one result with these columns and rows (the last
    // matching answer given wins, so later calls take over).
    void answer(const QString& fragment, const QStringList& columns, const QList<Row>& rows);
    // Statements containing `fragment` return these results and informational messages.
    void answer(const QString& fragment, const QList<Result>& results,
                const QList<Diagnostic>& messages = {});
    // Statements containing `fragment` fail with `error`.
    void fail(const QString& fragment, const ESessionError& error);
    // What a server answers at connect: a 2000 or a 2019 SQL Server, or with engineEdition 5
    // Azure SQL Database and 8 Managed Instance (NULL: a server that does not know the property).
    void answerServer(const QString& productVersion, const QString& serverName,
                      const QString& login, const QVariant& engineEdition = 3,
                      const QString& currentDatabase = QStringLiteral("master"));

    // Opens sessions over this script; fails with openError when one is set.
    Opener opener();

    const Call& lastCall() const { return calls.last(); }
    // The calls whose text contains `fragment`.
    QList<Call> callsWith(const QString& fragment) const;

    QList<Answer> answers;
    QList<Call> calls;
    int sessionsOpened = 0;
    int sessionsClosed = 0;
    QString lastConnectString;
    std::optional<Credentials> lastCredentials;
    std::optional<SessionOptions> lastOptions;
    std::optional<ESessionError> openError;
    // When set, openError fails only the sessions whose connection string contains it.
    QString openErrorWhen;

    // Finds the answer for a statement; a statement nobody scripted fails the test.
    const Answer& answerFor(const QString& text) const;
};

// A session whose statements record themselves in a SessionScript and answer from it. It also
// checks that each statement gets as many values as it has '?' markers.
class ScriptedSession final : public Session {
public:
    ScriptedSession(); // with a script of its own
    explicit ScriptedSession(std::shared_ptr<SessionScript> script, QString connectString = {});
    ~ScriptedSession() override;

    SessionScript& script() { return *m_script; }

    std::unique_ptr<Statement> prepare(const QString& text) override;
    QString currentDatabase() override { return QStringLiteral("master"); }
    void cancel() override {}
    void close() override;
    bool isOpen() const override { return m_open; }

private:
    std::shared_ptr<SessionScript> m_script;
    QString m_connectString;
    bool m_open = true;
};

// The '?' markers of a statement outside string literals, bracketed names and comments.
int CountParameterMarkers(const QString& text);

} // namespace vorn::test

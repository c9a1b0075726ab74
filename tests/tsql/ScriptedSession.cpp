/*
 * Scripted sessions for tests that drive the T-SQL provider without a server. SessionScript holds
 * the answers, the record of calls, the last connection values and the open and close counters.
 * opener() returns a SessionOpener that records each ResolvedConnection and hands out
 * ScriptedSessions sharing that script. Each statement a session prepares records its text and
 * values on execute, checks the '?' markers against the value count, and replays the first answer
 * whose fragment occurs in the text. Because answers are prepended, the newest matching answer
 * wins, so a test can re-script a query partway through.
 */
#include "tsql/ScriptedSession.h"

#include <gtest/gtest.h>

namespace vorn::test {

namespace {

// Replays one scripted answer as a single result set. m_done starts true, so before execute the
// statement reports no rows and no columns.
class ScriptedStatement final : public Statement {
public:
    ScriptedStatement(std::shared_ptr<SessionScript> script, QString text)
        : m_script(std::move(script))
        , m_text(std::move(text)) {}

    // The call is recorded before any error is thrown, so a failing statement still appears in
    // calls and in callsWith.
    void execute(const QVariantList& parameters) override {
        m_script->calls.append({m_text, parameters});
        // A mismatch between markers and values is a test failure, but execution still continues
        // with the scripted answer.
        EXPECT_EQ(CountParameterMarkers(m_text), parameters.size())
            << "values for the markers of: " << m_text.toStdString();
        const SessionScript::Answer& answer = m_script->answerFor(m_text);
        // A copy of the scripted error is thrown, and the previous result, if any, is left in
        // place.
        if (answer.error)
            throw *answer.error;
        m_result = answer.result;
        m_row = 0;
        m_done = false;
    }
    // This is false after nextResult or close, and also when the answer has no columns, as with an
    // answer scripted only by fragment.
    bool hasRows() const override { return !m_done && !m_result.columns.isEmpty(); }
    const QList<ColumnInfo>& columns() const override {
        static const QList<ColumnInfo> none;
        // Once the statement is done, an empty static list is returned, so callers always receive
        // a valid reference.
        return m_done ? none : m_result.columns;
    }
    std::optional<Row> next() override {
        if (atEnd())
            return std::nullopt;
        // The row is copied out and the index advanced; atEnd has already guarded the index.
        return m_result.rows[m_row++];
    }
    bool atEnd() const override { return m_done || m_row >= m_result.rows.size(); }
    // Ends the single result set and reports no further one, so a caller looping on nextResult
    // stops after the first.
    bool nextResult() override {
        m_done = true;
        return false;
    }
    // There is never an affected-row count; -1 is always returned.
    qint64 rowsAffected() const override { return -1; }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override {}
    void close() override { m_done = true; }

private:
    std::shared_ptr<SessionScript> m_script;
    QString m_text;
    ResultSet m_result;
    QList<Diagnostic> m_messages;
    qsizetype m_row = 0;
    // True until execute loads an answer; cleared by execute and set again by nextResult or close.
    bool m_done = true;
};

} // namespace

// Only the column names are filled in, and every other ColumnInfo field keeps its default.
// Prepending lets this answer take precedence over older ones whose fragments also match.
void SessionScript::answer(const QString& fragment, const QStringList& columns,
                           const QList<Row>& rows) {
    Answer answer;
    answer.fragment = fragment;
    for (const QString& name : columns) {
        ColumnInfo column;
        column.name = name;
        answer.result.columns.append(column);
    }
    answer.result.rows = rows;
    answers.prepend(answer);
}

// A statement matching this fragment throws the error on execute instead of yielding rows.
void SessionScript::fail(const QString& fragment, const ESessionError& error) {
    Answer answer;
    answer.fragment = fragment;
    answer.error = error;
    answers.prepend(answer);
}

// Answers the provider's server query with one row of version, server name and login, in that
// column order.
void SessionScript::answerServer(const QString& productVersion, const QString& serverName,
                                 const QString& login) {
    answer(QStringLiteral("SERVERPROPERTY('ProductVersion')"),
           {QStringLiteral("product_version"), QStringLiteral("server_name"),
            QStringLiteral("login_name")},
           {{productVersion, serverName, login}});
}

// The script is captured weakly, so a held opener does not keep it alive. weak_from_this only
// works when the script is owned by a shared_ptr, and once the script is gone every open throws
// "The script has ended."
tsql::SessionOpener SessionScript::opener() {
    std::weak_ptr<SessionScript> weak = weak_from_this();
    return [weak](const ResolvedConnection& connection) -> std::unique_ptr<Session> {
        const auto script = weak.lock();
        if (!script)
            throw ESessionError(QStringLiteral("The script has ended."), OleCode::Generic);
        // The connection values are recorded before openError is checked, so even a refused open
        // can be inspected.
        script->lastConnectString = connection.text;
        script->lastCredentials = connection.credentials;
        script->lastOptions = connection.options;
        if (script->openError)
            throw *script->openError;
        // Only successful opens are counted.
        ++script->sessionsOpened;
        return std::make_unique<ScriptedSession>(script);
    };
}

// Matches case-insensitively on substrings and returns the calls in the order they ran.
QList<SessionScript::Call> SessionScript::callsWith(const QString& fragment) const {
    QList<Call> found;
    for (const Call& call : calls)
        if (call.text.contains(fragment, Qt::CaseInsensitive))
            found.append(call);
    return found;
}

// Takes the first matching answer in the list, which is the most recently scripted one. For
// example, after answering "FROM sys.tables" twice, the second set of rows is used. With no match
// at all, a failure is added and a static answer carrying an "Unscripted statement" error is
// returned, so execute throws it.
const SessionScript::Answer& SessionScript::answerFor(const QString& text) const {
    for (const Answer& answer : answers)
        if (text.contains(answer.fragment, Qt::CaseInsensitive))
            return answer;
    ADD_FAILURE() << "no answer scripted for: " << text.toStdString();
    static Answer unknown{
        QString(), {}, ESessionError(QStringLiteral("Unscripted statement"), OleCode::Generic)};
    return unknown;
}

ScriptedSession::ScriptedSession(std::shared_ptr<SessionScript> script)
    : m_script(std::move(script)) {}

ScriptedSession::~ScriptedSession() {
    // Closing in the destructor means sessionsClosed also counts sessions that were dropped
    // without an explicit close.
    close();
}

std::unique_ptr<Statement> ScriptedSession::prepare(const QString& text) {
    // Preparing on a closed session throws, just as a dropped connection would.
    if (!m_open)
        throw ESessionError(QStringLiteral("The connection is closed."), OleCode::Generic);
    return std::make_unique<ScriptedStatement>(m_script, text);
}

void ScriptedSession::close() {
    // Repeated closes return here, so each session adds to sessionsClosed once.
    if (!m_open)
        return;
    m_open = false;
    ++m_script->sessionsClosed;
}

// Counts '?' markers outside string literals, bracketed names and comments. For example, "SELECT
// '?', [a?], ? -- ?" counts 1. An unterminated literal, name or block comment swallows the rest of
// the text, so nothing after it is counted.
int CountParameterMarkers(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside a literal or name, the inner loop looks for the closing character. For example,
        // in 'a''?' the doubled quote is stepped over and the ? stays inside.
        if (c == QLatin1Char('\'') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            // Doubled closing characters stay inside; the loop skips them in pairs.
            for (++i; i < text.size(); ++i) {
                if (text[i] != close)
                    continue;
                if (i + 1 < text.size() && text[i + 1] == close)
                    ++i;
                else
                    break;
            }
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            // The loop stops on the newline itself, and the outer loop's increment then steps past
            // it.
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 1;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

} // namespace vorn::test

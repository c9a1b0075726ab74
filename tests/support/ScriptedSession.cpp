#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

namespace vorn::test {

namespace {

class ScriptedStatement final : public Statement {
public:
    ScriptedStatement(std::shared_ptr<SessionScript> script, QString text, QString session)
        : m_script(std::move(script))
        , m_text(std::move(text))
        , m_session(std::move(session)) {}

    void execute(const QVariantList& parameters) override {
        m_script->calls.append({m_text, parameters, m_session});
        EXPECT_EQ(CountParameterMarkers(m_text), parameters.size())
            << "values for the markers of: " << m_text.toStdString();
        const SessionScript::Answer& answer = m_script->answerFor(m_text);
        if (answer.error)
            throw *answer.error;
        m_results = answer.results;
        m_messages = answer.messages;
        m_index = 0;
        m_row = 0;
    }
    bool hasRows() const override { return !columns().isEmpty(); }
    const QList<ColumnInfo>& columns() const override {
        static const QList<ColumnInfo> none;
        return m_index < m_results.size() ? m_results[m_index].columns : none;
    }
    std::optional<Row> next() override {
        if (atEnd())
            return std::nullopt;
        return m_results[m_index].rows[m_row++];
    }
    bool atEnd() const override {
        return m_index >= m_results.size() || m_row >= m_results[m_index].rows.size();
    }
    bool nextResult() override {
        m_row = 0;
        if (m_index < m_results.size())
            ++m_index;
        return m_index < m_results.size();
    }
    qint64 rowsAffected() const override {
        return m_index < m_results.size() ? m_results[m_index].rowsAffected : -1;
    }
    const QList<Diagnostic>& messages() const override { return m_messages; }
    void cancel() override {}
    void close() override { m_index = m_results.size(); }

private:
    std::shared_ptr<SessionScript> m_script;
    QString m_text;
    QString m_session;
    QList<SessionScript::Result> m_results;
    QList<Diagnostic> m_messages;
    qsizetype m_index = 0;
    qsizetype m_row = 0;
};

} // namespace

void SessionScript::answer(const QString& fragment, const QStringList& columns,
                           const QList<Row>& rows) {
    Result result;
    for (const QString& name : columns) {
        ColumnInfo column;
        column.name = name;
        result.columns.append(column);
    }
    result.rows = rows;
    answer(fragment, QList<Result>{result});
}

void SessionScript::answer(const QString& fragment, const QList<Result>& results,
                           const QList<Diagnostic>& messages) {
    Answer answer;
    answer.fragment = fragment;
    answer.results = results;
    answer.messages = messages;
    answers.prepend(answer);
}

void SessionScript::fail(const QString& fragment, const ESessionError& error) {
    Answer answer;
    answer.fragment = fragment;
    answer.error = error;
    answers.prepend(answer);
}

void SessionScript::answerServer(const QString& productVersion, const QString& serverName,
                                 const QString& login, const QVariant& engineEdition,
                                 const QString& currentDatabase) {
    answer(QStringLiteral("SERVERPROPERTY('ProductVersion')"),
           {QStringLiteral("product_version"), QStringLiteral("server_name"),
            QStringLiteral("login_name"), QStringLiteral("engine_edition"),
            QStringLiteral("current_db")},
           {{productVersion, serverName, login, engineEdition, currentDatabase}});
}

SessionScript::Opener SessionScript::opener() {
    std::weak_ptr<SessionScript> weak = weak_from_this();
    return [weak](const ResolvedConnection& connection) -> std::unique_ptr<Session> {
        const auto script = weak.lock();
        if (!script)
            throw ESessionError(QStringLiteral("The script has ended."), OleCode::Generic);
        script->lastConnectString = connection.text;
        script->lastCredentials = connection.credentials;
        script->lastOptions = connection.options;
        if (script->openError &&
            (script->openErrorWhen.isEmpty() ||
             connection.text.contains(script->openErrorWhen, Qt::CaseInsensitive)))
            throw *script->openError;
        ++script->sessionsOpened;
        return std::make_unique<ScriptedSession>(script, connection.text);
    };
}

QList<SessionScript::Call> SessionScript::callsWith(const QString& fragment) const {
    QList<Call> found;
    for (const Call& call : calls)
        if (call.text.contains(fragment, Qt::CaseInsensitive))
            found.append(call);
    return found;
}

const SessionScript::Answer& SessionScript::answerFor(const QString& text) const {
    for (const Answer& answer : answers)
        if (text.contains(answer.fragment, Qt::CaseInsensitive))
            return answer;
    ADD_FAILURE() << "no answer scripted for: " << text.toStdString();
    static Answer unknown{
        QString(), {}, {}, ESessionError(QStringLiteral("Unscripted statement"), OleCode::Generic)};
    return unknown;
}

ScriptedSession::ScriptedSession()
    : m_script(SessionScript::create()) {}

ScriptedSession::ScriptedSession(std::shared_ptr<SessionScript> script, QString connectString)
    : m_script(std::move(script))
    , m_connectString(std::move(connectString)) {}

ScriptedSession::~ScriptedSession() {
    close();
}

std::unique_ptr<Statement> ScriptedSession::prepare(const QString& text) {
    if (!m_open)
        throw ESessionError(QStringLiteral("The connection is closed."), OleCode::Generic);
    return std::make_unique<ScriptedStatement>(m_script, text, m_connectString);
}

void ScriptedSession::close() {
    if (!m_open)
        return;
    m_open = false;
    ++m_script->sessionsClosed;
}

int CountParameterMarkers(const QString& text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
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

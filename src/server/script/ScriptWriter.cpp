/*
 * Statements queue up through add, with pending comments and the header held back until text()
 * renders each one through render, in the order added. The writer keeps its own copy of the
 * options and writes nothing before text().
 */
#include "server/script/ScriptWriter.h"

#include "core/RemoveBracketTokens.h"
#include "server/script/ScriptText.h"

namespace vorn {

ScriptWriter::ScriptWriter(const ScriptOptions& options)
    : m_options(options) {}

void ScriptWriter::header(const QString& kind, const QString& name) {
    // Without the Headers flag the header stays empty; a second call replaces the first.
    if (m_options.has(ScriptFlag::Headers))
        m_header = QStringLiteral("/****** Object:  %1 %2 ******/\n").arg(kind, name);
}

void ScriptWriter::comment(const QString& line) {
    m_pendingComments.append(QStringLiteral("/* %1 */").arg(line));
}

void ScriptWriter::add(const QString& statement, const QString& condition, bool startsBatch) {
    // Pending comments attach to this statement; comments given after the last add never reach
    // text().
    m_statements.append(Statement{m_pendingComments, statement, condition, startsBatch});
    m_pendingComments.clear();
}

QString ScriptWriter::render(const Statement& statement) const {
    const bool terminators = !m_options.has(ScriptFlag::NoCommandTerminator);
    QString body = statement.text;
    // Wrapping happens under a guard, or without GO when there is more than one statement; a lone
    // unguarded statement keeps its batch.
    if (statement.startsBatch &&
        (!statement.condition.isEmpty() || (!terminators && m_statements.size() > 1)))
        body = QStringLiteral("EXEC dbo.sp_executesql ") + script::Literal(body);
    if (!statement.condition.isEmpty()) {
        // IF governs one statement, so a multi-line body gets BEGIN ... END; the test sees the
        // body after any sp_executesql wrapping.
        const bool compound = body.contains(QLatin1Char('\n'));
        body = compound ? QStringLiteral("IF %1\nBEGIN\n%2\nEND").arg(statement.condition, body)
                        : QStringLiteral("IF %1\n%2").arg(statement.condition, body);
    }
    QString text;
    for (const QString& line : statement.comments)
        text += line + QLatin1Char('\n');
    return text + body + QLatin1Char('\n') + (terminators ? QStringLiteral("GO\n") : QString());
}

QString ScriptWriter::text() const {
    QString text = m_header;
    for (const Statement& statement : m_statements)
        text += render(statement);
    // Bracket removal runs over the whole text, header and comments included.
    return m_options.excludeBrackets ? RemoveBracketTokens(text) : text;
}

} // namespace vorn

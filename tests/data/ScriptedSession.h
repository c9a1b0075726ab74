/*
 * A fake Session for tests that records each statement run on it and answers from a script set on
 * its public fields. prepare hands out a Scripted statement that keeps a reference to this
 * session. Each execute throws failWith if it is set; otherwise it appends the text and parameters
 * to calls and copies results and messages into the statement. The caller then walks the copied
 * results with next and nextResult. Past the last result, columns are empty and rowsAffected is
 * -1.
 */
#pragma once

#include "data/Session.h"

namespace vorn::test {

// A session that records what it is asked to run and answers from a script: each statement it
// prepares plays the scripted results in order.
class ScriptedSession final : public Session {
public:
    struct Call {
        QString text;
        QVariantList parameters;
    };
    // One result: rows (with columns) or, when columns is empty, a count of rows affected.
    struct Result {
        QList<ColumnInfo> columns;
        QList<Row> rows;
        // -1 is also what rowsAffected() reports once the reader has moved past the last result.
        qint64 rowsAffected = -1;
    };

    class Scripted final : public Statement {
    public:
        Scripted(ScriptedSession& owner, QString text)
            : m_owner(owner)
            , m_text(std::move(text)) {}
        void execute(const QVariantList& parameters) override {
            // The failure is thrown before the call is recorded, so a failed execute leaves calls
            // unchanged.
            if (m_owner.failWith)
                throw *m_owner.failWith;
            m_owner.calls.append({m_text, parameters});
            // Results are copied at each execute, so every run restarts at the first result and
            // ignores later edits to the session's script.
            m_results = m_owner.results;
            m_messages = m_owner.messages;
            m_index = 0;
            m_row = 0;
        }
        bool hasRows() const override { return !columns().isEmpty(); }
        const QList<ColumnInfo>& columns() const override {
            // A static empty list lets a reference be returned once the index has run past the
            // last result.
            static const QList<ColumnInfo> none;
            return m_index < m_results.size() ? m_results[m_index].columns : none;
        }
        std::optional<Row> next() override {
            if (atEnd())
                return std::nullopt;
            // atEnd has already checked both indices, so the post-increment stays within the
            // current result's rows.
            return m_results[m_index].rows[m_row++];
        }
        bool atEnd() const override {
            return m_index >= m_results.size() || m_row >= m_results[m_index].rows.size();
        }
        bool nextResult() override {
            // With two results, the first call moves to index 1 and returns true, and the second
            // moves to index 2 and returns false.
            m_row = 0;
            return ++m_index < m_results.size();
        }
        qint64 rowsAffected() const override {
            return m_index < m_results.size() ? m_results[m_index].rowsAffected : -1;
        }
        const QList<Diagnostic>& messages() const override { return m_messages; }
        void cancel() override {}
        // Moving the index to the end makes atEnd true, columns empty and rowsAffected -1 until
        // the next execute.
        void close() override { m_index = m_results.size(); }

    private:
        // The session must outlive every statement it prepared.
        ScriptedSession& m_owner;
        QString m_text;
        QList<Result> m_results;
        QList<Diagnostic> m_messages;
        qsizetype m_index = 0;
        qsizetype m_row = 0;
    };

    std::unique_ptr<Statement> prepare(const QString& text) override {
        return std::make_unique<Scripted>(*this, text);
    }
    QString currentDatabase() override { return {}; }
    void cancel() override {}
    void close() override {}
    bool isOpen() const override { return true; }

    QList<Call> calls;
    QList<Result> results;
    QList<Diagnostic> messages;
    // When set, every execute throws this error.
    std::optional<ESessionError> failWith;
};

} // namespace vorn::test

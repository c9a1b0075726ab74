#pragma once

#include "server/script/ScriptOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

// Collects the statements of one script and writes them out as the options say: the header
// comment first, a "GO" after every batch unless the terminator is left out, existence guards
// around statements that have one. A statement that must start a batch (CREATE VIEW, PROCEDURE,
// TRIGGER, DEFAULT, RULE) still runs correctly where it cannot have a batch of its own (under a
// guard, or among other statements without terminators): it then goes to sp_executesql.
class ScriptWriter {
public:
    explicit ScriptWriter(const ScriptOptions& options);

    // "/****** Object:  Table [dbo].[Books] ******/" when headers are asked for. No date, so
    // the same object always gives the same text.
    void header(const QString& kind, const QString& name);
    // A comment line ("/* ... */", which leaves the bracket removal working after it) placed
    // before the next statement.
    void comment(const QString& line);
    // One statement (it may span lines). `condition` is what must hold for it to run ("NOT EXISTS
    // (...)"); empty for none. `startsBatch` marks the statements that must start a batch.
    void add(const QString& statement, const QString& condition = {}, bool startsBatch = false);

    bool isEmpty() const { return m_statements.isEmpty(); }
    QString text() const;

private:
    struct Statement {
        QStringList comments;
        QString text;
        QString condition;
        bool startsBatch = false;
    };

    QString render(const Statement& statement) const;

    ScriptOptions m_options;
    QString m_header;
    QStringList m_pendingComments;
    QList<Statement> m_statements;
};

} // namespace vorn

#pragma once

#include <QList>
#include <QString>

namespace vorn {

// One statement of a batch and the '?' markers it holds.
struct SqlBatchPart {
    QString text;
    int parameterCount = 0;
    friend bool operator==(const SqlBatchPart&, const SqlBatchPart&) = default;
};

// Splits a batch into its statements: at ';' and at lines holding only GO, never inside strings,
// comments or quoted names. Statements of nothing but blanks and comments are left out.
QList<SqlBatchPart> SplitSqlBatch(const QString& text);

// One batch of a script and how many times it runs ("GO 3" runs the batch before it three times).
struct SqlScriptBatch {
    QString text;
    int count = 1;
    int firstLine = 1; // the 1-based line its first code stands on (for error messages)
    friend bool operator==(const SqlScriptBatch&, const SqlScriptBatch&) = default;
};

// The batches of a script, split at lines that hold nothing but GO (any letter case), optionally
// followed by a count and a "--" comment; a GO inside a string, a quoted name or a block comment
// ends nothing. Batches of nothing but blanks and comments are left out. This is the one place
// that knows where a batch ends: the editor and the sandbox both split with it.
QList<SqlScriptBatch> SplitSqlScript(const QString& script);

} // namespace vorn

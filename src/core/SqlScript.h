#pragma once

#include <QList>
#include <QString>

namespace vorn {

// One batch of a script: its text and the 1-based line it starts on (for error messages).
struct SqlScriptBatch {
    QString text;
    int firstLine = 1;
    friend bool operator==(const SqlScriptBatch&, const SqlScriptBatch&) = default;
};

// Splits a script into the batches a server runs one by one: at lines that hold only GO (any
// letter case, blanks around it), never inside strings, comments or quoted names; ';' stays
// inside its batch. Batches of nothing but blanks and comments are left out.
QList<SqlScriptBatch> SplitSqlScript(const QString& text);

} // namespace vorn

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

} // namespace vorn

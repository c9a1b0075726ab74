#pragma once

#include "data/Session.h"

#include <QHash>

// Reading the rows the T-SQL provider's statements return: values by 0-based column, NULL read
// as empty text, zero or false.
namespace vorn::tsql::rows {

inline QString Text(const Row& row, int column) {
    return row.value(column).toString();
}

inline int Int(const Row& row, int column) {
    return row.value(column).toInt();
}

inline qint64 Int64(const Row& row, int column) {
    return row.value(column).toLongLong();
}

inline double Number(const Row& row, int column) {
    return row.value(column).toDouble();
}

inline bool Flag(const Row& row, int column) {
    return row.value(column).toInt() != 0;
}

// The result sets of an answer that carry columns (row counts and empty results left out).
inline QList<ResultSet> Sets(const ExecuteResult& result) {
    QList<ResultSet> sets;
    for (const ResultSet& set : result.resultSets)
        if (!set.columns.isEmpty())
            sets.append(set);
    return sets;
}

// Module texts that arrive as rows of object id and a piece of text (2000 keeps them in pieces
// of up to 4000 characters): the pieces of each id joined exactly as they are, in row order.
inline QHash<qint64, QString> JoinedTexts(const QList<Row>& pieces) {
    QHash<qint64, QString> texts;
    for (const Row& row : pieces)
        texts[Int64(row, 0)] += Text(row, 1);
    return texts;
}

} // namespace vorn::tsql::rows

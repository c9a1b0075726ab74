#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorn {

// A query written with ":name" parameter markers (the SQL editor's form), turned into the '?'
// form drivers take. A ':' inside a string literal, a quoted or bracketed name, a comment, or a
// "::" is not a marker.
struct ParameterMarkers {
    QString sql;        // the text with every marker replaced by '?'
    QStringList names;  // distinct names (compared ignoring case) in order of first appearance
    QList<int> markers; // for each '?' in sql, its index in names

    // The positional values for sql from values given in the order of names. Raises
    // ESessionError when the counts differ.
    QVariantList bind(const QVariantList& valuesByName) const;
};

ParameterMarkers ParseParameterMarkers(const QString& text);

} // namespace vorn

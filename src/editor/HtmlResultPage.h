#pragma once

#include "data/Session.h"

#include <QString>

namespace vorn {

// Whether the HTML result page shows a column of this kind: text, whole numbers (not bigint),
// floats, dates and date-times.
bool HtmlPageShowsKind(FieldKind kind);

// The HTML result page of a result: the statement as title and heading, a table of the columns
// the page shows with one row per result row (a null value an empty cell). Names, values and the
// statement are HTML-escaped, so a value like "<b>" reads as itself. `value(row, column)` gives
// the value of a result cell.
QString BuildHtmlPage(const QString& statement, const QList<ColumnInfo>& columns, int rowCount,
                      const std::function<QVariant(int row, int column)>& value);

// The page's file: vorn.htm in the settings folder.
QString HtmlPageFileName();

} // namespace vorn

#pragma once

#include <QString>
#include <QVariant>

namespace vorn {

// Values held by the grids' models: an invalid or null QVariant is a NULL.
bool IsNullValue(const QVariant& value);

// Orders two cell values: NULL before everything, numbers by value, dates and times by moment,
// anything else as text without regard to case (case breaks ties so the order is total).
// Negative, zero or positive like QString::compare.
int CompareCellValues(const QVariant& left, const QVariant& right);

// The text a grid cell shows for a value: empty for NULL, dates and times in the user's short
// format, booleans as "True"/"False", binary data as 0x followed by hexadecimal digits.
QString FormatCellValue(const QVariant& value);

} // namespace vorn

#pragma once

#include "data/Session.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vorn::cli {

// How `run` prints result sets.
enum class ResultFormat { Table, Csv, Tsv, Json };

// Reads a --format value; nothing for an unknown one.
std::optional<ResultFormat> ResultFormatFromName(const QString& name);

// One result set as text in a format:
// - table: the columns padded to their widest value, a header and a rule, NULL shown as NULL;
// - csv: a header line, then the rows; values holding a comma, quote or line break quoted with
//   the quotes doubled, NULL an empty field and the empty string "";
// - tsv: a header line, then the rows; tab, line breaks and backslash escaped as \t \n \r \\,
//   NULL as \N;
// - json: one array of objects (column name: value) on one line, NULL as null.
// Lines end with "\n". Dates are written as ISO 8601 text, binary as 0x and hex digits.
QByteArray FormatResultSet(const QList<ColumnInfo>& columns, const QList<Row>& rows,
                           ResultFormat format);

} // namespace vorn::cli

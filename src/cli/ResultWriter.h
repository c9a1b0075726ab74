#pragma once

#include "data/Session.h"

#include <QByteArray>
#include <QString>
#include <functional>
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

// One result set written in a format as its rows arrive, so a result of any size prints in
// little memory. csv, tsv and json hand each row to the sink as it comes. A table needs its
// column widths before its first line: they are taken from the first block of rows (kept until
// the block is full or the result ends), and a later value longer than its column overflows it,
// pushing the rest of its line right, rather than being cut. The text is what FormatResultSet
// gives for the same rows whenever the result fits in one block.
class ResultSetWriter {
public:
    using Sink = std::function<void(const QByteArray& text)>;
    static constexpr qsizetype kTableBlock = 1000;

    ResultSetWriter(QList<ColumnInfo> columns, ResultFormat format, Sink sink,
                    qsizetype tableBlock = kTableBlock);
    void add(const Row& row);
    // Writes what is held back and ends the result (json's closing bracket). Call once.
    void finish();
    qint64 rows() const { return m_rows; }

private:
    void writeTableBlock();
    QString tableLine(const QStringList& texts) const;
    void put(const QString& text);

    QList<ColumnInfo> m_columns;
    ResultFormat m_format;
    Sink m_sink;
    qsizetype m_tableBlock;
    qint64 m_rows = 0;
    bool m_started = false;
    QList<qsizetype> m_widths;
    QList<QStringList> m_held; // table rows until the widths are known
    QString m_pending;         // text not yet handed to the sink
};

} // namespace vorn::cli

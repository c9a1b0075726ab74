#pragma once

#include "data/Session.h"
#include "server/ProviderTypes.h"

#include <QByteArray>
#include <QSaveFile>
#include <functional>
#include <memory>

namespace vorn {

// Everything an export needs beyond the bulk copy's file, format, delimiters and rows: whom to
// tell the rows written so far.
struct ExportOptions {
    std::function<void(qint64 rowsWritten)> progress; // may be empty
};

// Writes rows to the delimited data file of a bulk copy, streaming: the rows go through a small
// buffer into a temporary file beside the target, which replaces the target only when commit()
// succeeds, so a failed or abandoned export leaves the old file as it was.
//
// Text files (formats char and unicode) hold one line per row, the values joined by the column
// delimiter (type 1 ",", type 2 tab, type 3 the given one, tab when empty) and ended by the row
// delimiter (CR LF unless type 3 gives another). Values are written the way a character-mode
// bulk copy writes them: NULL as an empty field, bit as 0/1, dates with milliseconds, binary as
// upper-case hex digits, numbers in invariant form. Comma files (type 1) quote the values that
// hold a comma, a quote or a line break, doubling the quotes, so that a reader gets them back.
// Char files are UTF-8; unicode files UTF-16LE without byte order mark, delimiters included.
//
// Native files hold no delimiters: each value is a 4-byte little-endian length (-1 for NULL)
// followed by that many bytes: integers as 4 or 8 bytes, floats as 8-byte IEEE doubles, bit as
// one byte, binary as it is, text as UTF-16LE, dates and exact numbers as their UTF-16LE text.
// All numbers are little-endian.
class DataExporter {
public:
    // Who applies the row range of the copy: the exporter, counting the rows it is given (a
    // statement streamed from a server), or the source, which hands over only the wanted rows
    // (a query that skips and limits itself).
    enum class Range { CountedHere, AppliedBySource };

    // Checks the copy (path, type) and opens the temporary file. Raises EOleException for
    // a bad copy and EInOutError when the file cannot be created.
    explicit DataExporter(const BulkCopyDef& copy, ExportOptions options = {},
                          Range range = Range::CountedHere);
    // Abandons an uncommitted export: the temporary file goes, the target stays as it was.
    ~DataExporter();
    DataExporter(const DataExporter&) = delete;
    DataExporter& operator=(const DataExporter&) = delete;

    // Hands over the next row of the source; false once the last wanted row has been written,
    // so the source may stop reading.
    bool add(const Row& row);
    // Whether rows are still wanted.
    bool wantsMore() const;
    // The first row (1-based) and the number of rows the copy wants; -1: to the end.
    qint64 firstRow() const { return m_first; }
    qint64 rowLimit() const;
    // Writes what is buffered and puts the file in place of the target. Returns the rows written.
    // Raises EInOutError when the file cannot be written.
    qint64 commit();

private:
    friend qint64 ExportStatementRows(Statement& statement, DataExporter& exporter);

    void appendValue(const QVariant& value);
    void appendNative(const QVariant& value);
    void appendText(const QByteArray& utf8);
    void appendString(const QString& text);
    // Room for `characters` more characters at the buffer's end; put() writes one there (two
    // bytes in unicode files). The buffer is cut to what was written afterwards.
    char* grow(qsizetype characters);
    char* put(char* out, char c) const;
    // Rows the copy still wants, the ones before its first row included; -1: no end known.
    qint64 rowsStillWanted() const;
    void flush();

    BulkCopyDef m_copy;
    ExportOptions m_options;
    Range m_range;
    bool m_csv = false;
    bool m_native = false;
    bool m_unicode = false;
    QByteArray m_columnDelimiter; // already encoded
    QByteArray m_rowDelimiter;
    qint64 m_first = 1;
    qint64 m_last = -1; // -1: to the end
    qint64 m_position = 0;
    qint64 m_written = 0;
    QByteArray m_buffer;
    std::unique_ptr<QSaveFile> m_file;
};

// Streams the rows of a statement's first result that has rows through the exporter and commits
// it. Returns the rows written; the statement is left wherever the export stopped reading it.
qint64 ExportStatementRows(Statement& statement, DataExporter& exporter);

} // namespace vorn

#include "server/export/DataExporter.h"

#include "core/Errors.h"
#include "server/export/FieldText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

namespace vorn {

namespace {

constexpr qsizetype kFlushSize = 1 << 16;

QByteArray Utf16(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        qToLittleEndian<quint16>(c.unicode(), out);
        out += 2;
    }
    return bytes;
}

bool NeedsQuotes(const QByteArray& text) {
    for (const char c : text)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

template <typename T> void AppendLittleEndian(QByteArray& buffer, T value) {
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    buffer.append(bytes, sizeof(T));
}

} // namespace

DataExporter::DataExporter(const BulkCopyDef& copy, ExportOptions options, Range range)
    : m_copy(copy)
    , m_options(std::move(options))
    , m_range(range) {
    if (copy.dataFilePath.trimmed().isEmpty())
        throw EOleException(QStringLiteral("The data file path of the bulk copy is empty."),
                            OleCode::Generic);
    QByteArray columnDelimiter = ",";
    QByteArray rowDelimiter = "\r\n";
    m_csv = copy.dataFileType == DataFileType::CommaDelimited;
    if (copy.dataFileType == DataFileType::TabDelimited) {
        columnDelimiter = "\t";
    } else if (copy.dataFileType == DataFileType::SpecialDelimited) {
        columnDelimiter =
            copy.columnDelimiter.isEmpty() ? QByteArray("\t") : copy.columnDelimiter.toUtf8();
        if (!copy.rowDelimiter.isEmpty())
            rowDelimiter = copy.rowDelimiter.toUtf8();
    } else if (!m_csv) {
        throw EOleException(
            QStringLiteral("Unknown data file type %1 for a bulk copy.").arg(copy.dataFileType),
            OleCode::Generic);
    }
    switch (copy.format) {
    case ExportFormat::Char:
        break;
    case ExportFormat::Unicode:
        m_unicode = true;
        columnDelimiter = Utf16(columnDelimiter);
        rowDelimiter = Utf16(rowDelimiter);
        break;
    case ExportFormat::Native:
        m_native = true;
        m_csv = false;
        columnDelimiter.clear();
        rowDelimiter.clear();
        break;
    }
    m_columnDelimiter = columnDelimiter;
    m_rowDelimiter = rowDelimiter;
    m_first = qMax<qint64>(copy.firstRow, 1);
    m_last = copy.lastRow > 0 ? copy.lastRow : -1;
    m_buffer.reserve(kFlushSize + 4096);

    m_file = std::make_unique<QSaveFile>(copy.dataFilePath);
    if (!m_file->open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create the file \"%1\": %2")
                              .arg(copy.dataFilePath, m_file->errorString()));
}

DataExporter::~DataExporter() {
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

qint64 DataExporter::rowLimit() const {
    return m_last < 0 ? -1 : qMax<qint64>(m_last - m_first + 1, 0);
}

qint64 DataExporter::rowsStillWanted() const {
    if (m_range == Range::AppliedBySource || m_last < 0)
        return -1;
    return qMax<qint64>(m_last - m_position, 0);
}

bool DataExporter::wantsMore() const {
    if (m_range == Range::AppliedBySource)
        return true;
    return m_last < 0 || m_position < m_last;
}

bool DataExporter::add(const Row& row) {
    if (!wantsMore())
        return false;
    if (m_range == Range::CountedHere && ++m_position < m_first)
        return true;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_buffer += m_columnDelimiter;
        appendValue(row.at(i));
    }
    m_buffer += m_rowDelimiter;
    ++m_written;
    if (m_buffer.size() >= kFlushSize)
        flush();
    return wantsMore();
}

void DataExporter::appendValue(const QVariant& value) {
    if (m_native) {
        appendNative(value);
        return;
    }
    if (value.isNull())
        return;
    if (value.typeId() == QMetaType::QString) {
        appendString(*static_cast<const QString*>(value.constData()));
        return;
    }
    // Numbers, dates and times are written where they go, without a string between; their
    // text never needs quotes.
    char text[FastFieldTextRoom];
    qsizetype size = 0;
    if (FastFieldText(value, text, size)) {
        char* out = grow(size);
        for (qsizetype i = 0; i < size; ++i)
            out = put(out, text[i]);
        m_buffer.resize(out - m_buffer.constData());
        return;
    }
    appendText(FieldText(value));
}

void DataExporter::appendString(const QString& text) {
    // ASCII text, what tables mostly hold, goes straight into the buffer; any other takes the
    // UTF-8 way so that it is written exactly as before.
    const ushort* chars = text.utf16();
    const qsizetype size = text.size();
    bool quote = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = chars[i];
        if (c >= 0x80) {
            appendText(text.toUtf8());
            return;
        }
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            quote = true;
    }
    quote = quote && m_csv;
    char* out = grow(quote ? 2 * size + 2 : size);
    if (quote)
        out = put(out, '"');
    for (qsizetype i = 0; i < size; ++i) {
        if (quote && chars[i] == u'"')
            out = put(out, '"');
        out = put(out, char(chars[i]));
    }
    if (quote)
        out = put(out, '"');
    m_buffer.resize(out - m_buffer.constData());
}

char* DataExporter::grow(qsizetype characters) {
    const qsizetype at = m_buffer.size();
    m_buffer.resize(at + characters * (m_unicode ? 2 : 1));
    return m_buffer.data() + at;
}

char* DataExporter::put(char* out, char c) const {
    *out++ = c;
    if (m_unicode)
        *out++ = '\0';
    return out;
}

void DataExporter::appendText(const QByteArray& utf8) {
    if (m_csv && NeedsQuotes(utf8)) {
        QByteArray quoted = utf8;
        quoted.replace('"', "\"\"");
        quoted.prepend('"');
        quoted.append('"');
        m_buffer += m_unicode ? Utf16(quoted) : quoted;
        return;
    }
    m_buffer += m_unicode ? Utf16(utf8) : utf8;
}

void DataExporter::appendNative(const QVariant& value) {
    if (value.isNull()) {
        AppendLittleEndian<qint32>(m_buffer, -1);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        AppendLittleEndian<qint32>(m_buffer, 1);
        m_buffer += value.toBool() ? '\1' : '\0';
        return;
    case QMetaType::Int:
        AppendLittleEndian<qint32>(m_buffer, 4);
        AppendLittleEndian<qint32>(m_buffer, value.toInt());
        return;
    case QMetaType::LongLong:
        AppendLittleEndian<qint32>(m_buffer, 8);
        AppendLittleEndian<qint64>(m_buffer, value.toLongLong());
        return;
    case QMetaType::Double:
        AppendLittleEndian<qint32>(m_buffer, 8);
        AppendLittleEndian<double>(m_buffer, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        AppendLittleEndian<qint32>(m_buffer, qint32(bytes.size()));
        m_buffer += bytes;
        return;
    }
    default: {
        const QByteArray text = Utf16(FieldText(value));
        AppendLittleEndian<qint32>(m_buffer, qint32(text.size()));
        m_buffer += text;
        return;
    }
    }
}

void DataExporter::flush() {
    if (!m_buffer.isEmpty() && m_file->write(m_buffer) != m_buffer.size())
        throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2")
                              .arg(m_copy.dataFilePath, m_file->errorString()));
    m_buffer.resize(0); // keeps its room for the next rows
    if (m_options.progress)
        m_options.progress(m_written);
}

qint64 DataExporter::commit() {
    flush();
    if (!m_file->commit())
        throw EInOutError(QStringLiteral("Cannot write the file \"%1\": %2")
                              .arg(m_copy.dataFilePath, m_file->errorString()));
    return m_written;
}

qint64 ExportStatementRows(Statement& statement, DataExporter& exporter) {
    while (!statement.hasRows() && statement.nextResult()) {
    }
    // Rows come in chunks, never more than the copy still wants, so the statement is read no
    // further than a row at a time would read it.
    constexpr qint64 kChunkRows = 1024;
    while (statement.hasRows() && exporter.wantsMore()) {
        const qint64 wanted = exporter.rowsStillWanted();
        const QList<Row> rows =
            statement.fetch(int(wanted < 0 ? kChunkRows : qMin(wanted, kChunkRows)));
        bool more = !rows.isEmpty();
        for (const Row& row : rows)
            more = exporter.add(row);
        if (!more)
            break;
    }
    return exporter.commit();
}

} // namespace vorn

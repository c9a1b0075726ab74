#include "cli/ResultWriter.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtNumeric>

namespace vorn::cli {

namespace {

QString ValueText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex().toUpper());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
        return value.toString();
    }
}

QString CsvValue(const QVariant& value) {
    if (value.isNull())
        return {};
    QString text = ValueText(value);
    if (text.isEmpty() || text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QString TsvValue(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("\\N");
    QString text = ValueText(value);
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return text;
}

QString JsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Objects keep the columns in result order (and a repeated column name), so they are written
// here rather than through QJsonObject, which sorts its keys.
QString JsonValue(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toString();
    case QMetaType::Double: {
        const double number = value.toDouble();
        return qIsFinite(number) ? QString::number(number, 'g', 17) : QStringLiteral("null");
    }
    default:
        return JsonString(ValueText(value));
    }
}

QString Joined(const QList<ColumnInfo>& columns, const Row& row, QString (*cell)(const QVariant&),
               QChar separator) {
    QStringList cells;
    for (qsizetype i = 0; i < columns.size(); ++i)
        cells.append(cell(row.value(i)));
    return cells.join(separator) + QLatin1Char('\n');
}

QStringList TableCells(const QList<ColumnInfo>& columns, const Row& row) {
    QStringList line;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = row.value(i);
        QString text = value.isNull() ? QStringLiteral("NULL") : ValueText(value);
        text.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.append(text);
    }
    return line;
}

// Text is handed to the sink in pieces of about this size.
constexpr qsizetype kSinkChunk = 1 << 16;

} // namespace

std::optional<ResultFormat> ResultFormatFromName(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("table"))
        return ResultFormat::Table;
    if (n == QLatin1String("csv"))
        return ResultFormat::Csv;
    if (n == QLatin1String("tsv"))
        return ResultFormat::Tsv;
    if (n == QLatin1String("json"))
        return ResultFormat::Json;
    return std::nullopt;
}

QByteArray FormatResultSet(const QList<ColumnInfo>& columns, const QList<Row>& rows,
                           ResultFormat format) {
    QByteArray text;
    ResultSetWriter writer(
        columns, format, [&text](const QByteArray& part) { text += part; },
        qMax<qsizetype>(rows.size(), 1));
    for (const Row& row : rows)
        writer.add(row);
    writer.finish();
    return text;
}

ResultSetWriter::ResultSetWriter(QList<ColumnInfo> columns, ResultFormat format, Sink sink,
                                 qsizetype tableBlock)
    : m_columns(std::move(columns))
    , m_format(format)
    , m_sink(std::move(sink))
    , m_tableBlock(qMax<qsizetype>(tableBlock, 1)) {
    if (m_format == ResultFormat::Csv || m_format == ResultFormat::Tsv) {
        const bool csv = m_format == ResultFormat::Csv;
        QStringList names;
        for (const ColumnInfo& column : m_columns)
            names.append(csv ? CsvValue(column.name) : TsvValue(column.name));
        put(names.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) + QLatin1Char('\n'));
    } else if (m_format == ResultFormat::Json) {
        put(QStringLiteral("["));
    }
}

void ResultSetWriter::add(const Row& row) {
    switch (m_format) {
    case ResultFormat::Table:
        if (m_started) {
            put(tableLine(TableCells(m_columns, row)));
        } else {
            m_held.append(TableCells(m_columns, row));
            if (m_held.size() >= m_tableBlock)
                writeTableBlock();
        }
        break;
    case ResultFormat::Csv:
        put(Joined(m_columns, row, CsvValue, QLatin1Char(',')));
        break;
    case ResultFormat::Tsv:
        put(Joined(m_columns, row, TsvValue, QLatin1Char('\t')));
        break;
    case ResultFormat::Json: {
        QString object = m_rows > 0 ? QStringLiteral(",{") : QStringLiteral("{");
        for (qsizetype i = 0; i < m_columns.size(); ++i) {
            if (i > 0)
                object += QLatin1Char(',');
            object += JsonString(m_columns.at(i).name) + QLatin1Char(':') + JsonValue(row.value(i));
        }
        put(object + QLatin1Char('}'));
        break;
    }
    }
    ++m_rows;
}

void ResultSetWriter::finish() {
    if (m_format == ResultFormat::Table && !m_started)
        writeTableBlock();
    else if (m_format == ResultFormat::Json)
        put(QStringLiteral("]\n"));
    if (!m_pending.isEmpty())
        m_sink(m_pending.toUtf8());
    m_pending.clear();
}

void ResultSetWriter::writeTableBlock() {
    m_started = true;
    m_widths.clear();
    for (const ColumnInfo& column : m_columns)
        m_widths.append(column.name.size());
    for (const QStringList& line : std::as_const(m_held))
        for (qsizetype i = 0; i < line.size(); ++i)
            m_widths[i] = qMax(m_widths[i], line.at(i).size());
    QStringList names;
    QStringList rules;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        names.append(m_columns.at(i).name);
        rules.append(QString(m_widths.at(i), QLatin1Char('-')));
    }
    put(tableLine(names) + tableLine(rules));
    for (const QStringList& line : std::as_const(m_held))
        put(tableLine(line));
    m_held.clear();
}

QString ResultSetWriter::tableLine(const QStringList& texts) const {
    QString line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(' ');
        line += i + 1 < texts.size() ? texts.at(i).leftJustified(m_widths.value(i)) : texts.at(i);
    }
    return line + QLatin1Char('\n');
}

void ResultSetWriter::put(const QString& text) {
    m_pending += text;
    if (m_pending.size() >= kSinkChunk) {
        m_sink(m_pending.toUtf8());
        m_pending.clear();
    }
}

} // namespace vorn::cli

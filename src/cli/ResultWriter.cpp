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

QByteArray Table(const QList<ColumnInfo>& columns, const QList<Row>& rows) {
    QList<qsizetype> widths;
    for (const ColumnInfo& column : columns)
        widths.append(column.name.size());
    QList<QStringList> cells;
    for (const Row& row : rows) {
        QStringList line;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QVariant value = row.value(i);
            QString text = value.isNull() ? QStringLiteral("NULL") : ValueText(value);
            text.replace(QLatin1Char('\n'), QLatin1Char(' '))
                .replace(QLatin1Char('\r'), QLatin1Char(' '));
            widths[i] = qMax(widths[i], text.size());
            line.append(text);
        }
        cells.append(line);
    }
    const auto lineOf = [&](const QStringList& texts) {
        QString line;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                line += QLatin1Char(' ');
            line += i + 1 < texts.size() ? texts.at(i).leftJustified(widths.at(i)) : texts.at(i);
        }
        return line + QLatin1Char('\n');
    };
    QStringList names;
    QStringList rules;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names.append(columns.at(i).name);
        rules.append(QString(widths.at(i), QLatin1Char('-')));
    }
    QString text = lineOf(names) + lineOf(rules);
    for (const QStringList& line : cells)
        text += lineOf(line);
    return text.toUtf8();
}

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
    switch (format) {
    case ResultFormat::Table:
        return Table(columns, rows);
    case ResultFormat::Csv:
    case ResultFormat::Tsv: {
        const bool csv = format == ResultFormat::Csv;
        QStringList names;
        for (const ColumnInfo& column : columns)
            names.append(csv ? CsvValue(column.name) : TsvValue(column.name));
        QString text = names.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) + QLatin1Char('\n');
        for (const Row& row : rows)
            text += Joined(columns, row, csv ? CsvValue : TsvValue,
                           csv ? QLatin1Char(',') : QLatin1Char('\t'));
        return text.toUtf8();
    }
    case ResultFormat::Json: {
        QStringList objects;
        for (const Row& row : rows) {
            QStringList members;
            for (qsizetype i = 0; i < columns.size(); ++i)
                members.append(JsonString(columns.at(i).name) + QLatin1Char(':') +
                               JsonValue(row.value(i)));
            objects.append(QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}'));
        }
        return (QLatin1Char('[') + objects.join(QLatin1Char(',')) + QStringLiteral("]\n")).toUtf8();
    }
    }
    return {};
}

} // namespace vorn::cli

#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SqliteDb.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringView>
#include <QTime>
#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

// Text longer than this is "text" rather than a string, as the server describes it.
constexpr qint64 LongTextSize = 8000;

FieldKind KindOfType(const QString& type, qint64 length) {
    static const QHash<QString, FieldKind> kinds = {
        {QStringLiteral("int"), FieldKind::Integer},
        {QStringLiteral("integer"), FieldKind::Integer},
        {QStringLiteral("smallint"), FieldKind::SmallInt},
        {QStringLiteral("tinyint"), FieldKind::SmallInt},
        {QStringLiteral("bigint"), FieldKind::LargeInt},
        {QStringLiteral("bit"), FieldKind::Boolean},
        {QStringLiteral("money"), FieldKind::Currency},
        {QStringLiteral("smallmoney"), FieldKind::Currency},
        {QStringLiteral("decimal"), FieldKind::Decimal},
        {QStringLiteral("numeric"), FieldKind::Decimal},
        {QStringLiteral("float"), FieldKind::Float},
        {QStringLiteral("real"), FieldKind::Float},
        {QStringLiteral("double"), FieldKind::Float},
        {QStringLiteral("datetime"), FieldKind::DateTime},
        {QStringLiteral("smalldatetime"), FieldKind::DateTime},
        {QStringLiteral("datetime2"), FieldKind::DateTime},
        {QStringLiteral("date"), FieldKind::Date},
        {QStringLiteral("time"), FieldKind::Time},
        {QStringLiteral("char"), FieldKind::FixedChar},
        {QStringLiteral("nchar"), FieldKind::FixedChar},
        {QStringLiteral("varchar"), FieldKind::String},
        {QStringLiteral("nvarchar"), FieldKind::WideString},
        {QStringLiteral("sysname"), FieldKind::WideString},
        {QStringLiteral("sql_variant"), FieldKind::WideString},
        {QStringLiteral("text"), FieldKind::Text},
        {QStringLiteral("ntext"), FieldKind::Text},
        {QStringLiteral("xml"), FieldKind::Text},
        {QStringLiteral("binary"), FieldKind::Binary},
        {QStringLiteral("varbinary"), FieldKind::Binary},
        {QStringLiteral("image"), FieldKind::Binary},
        {QStringLiteral("timestamp"), FieldKind::Binary},
        {QStringLiteral("blob"), FieldKind::Binary},
        {QStringLiteral("uniqueidentifier"), FieldKind::Guid},
    };
    const FieldKind kind = kinds.value(type, FieldKind::Unknown);
    if ((kind == FieldKind::String || kind == FieldKind::WideString) &&
        (length < 0 || length > LongTextSize))
        return FieldKind::Text;
    return kind;
}

int DefaultPrecision(FieldKind kind) {
    switch (kind) {
    case FieldKind::SmallInt:
        return 5;
    case FieldKind::Integer:
        return 10;
    case FieldKind::LargeInt:
        return 19;
    case FieldKind::Currency:
        return 19;
    case FieldKind::Float:
        return 15;
    case FieldKind::DateTime:
        return 23;
    case FieldKind::Boolean:
        return 1;
    default:
        return 0;
    }
}

// The digits text[from, from + count) as a number; -1 when one of them is not an ASCII digit.
int DigitsAt(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (const QChar c : text.sliced(from, count)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// The forms the sandbox keeps date-times in, read by hand: "yyyy-MM-dd", "yyyy-MM-dd HH:mm",
// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd HH:mm:ss.zzz" ('T' may stand for the space before a time
// with seconds). False for any other text and for dates or times that do not exist.
bool ReadStoredDateTime(QStringView text, QDate& date, QTime& time) {
    const qsizetype size = text.size();
    if (size != 10 && size != 16 && size != 19 && size != 23)
        return false;
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return false;
    const int year = DigitsAt(text, 0, 4);
    const int month = DigitsAt(text, 5, 2);
    const int day = DigitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return false;
    date = QDate(year, month, day);
    if (!date.isValid())
        return false;
    if (size == 10) {
        time = QTime(0, 0);
        return true;
    }
    const QChar separator = text[10];
    if (separator != QLatin1Char(' ') && (separator != QLatin1Char('T') || size == 16))
        return false;
    if (text[13] != QLatin1Char(':'))
        return false;
    int second = 0;
    int msec = 0;
    if (size >= 19) {
        if (text[16] != QLatin1Char(':'))
            return false;
        second = DigitsAt(text, 17, 2);
        if (size == 23) {
            if (text[19] != QLatin1Char('.'))
                return false;
            msec = DigitsAt(text, 20, 3);
        }
    }
    const int hour = DigitsAt(text, 11, 2);
    const int minute = DigitsAt(text, 14, 2);
    if (hour < 0 || minute < 0 || second < 0 || msec < 0)
        return false;
    time = QTime(hour, minute, second, msec);
    return time.isValid();
}

// Any text Qt's date-time formats take. Slow: each attempt consults the local time zone many
// times, and without TZ in the environment every consultation re-checks /etc/localtime.
QDateTime ParseDateTimeByFormats(const QString& text) {
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm"};
    for (const char* format : formats) {
        const QDateTime value = QDateTime::fromString(text, QLatin1StringView(format));
        if (value.isValid())
            return value;
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

// A stored date-time as local wall-clock time, as it was written. The sandbox's own forms cost
// one local-time construction; a wall-clock time the local zone skips or any other text takes
// the general parse, so every text reads as it always has.
QDateTime ParseDateTime(const QString& text) {
    QDate date;
    QTime time;
    if (ReadStoredDateTime(text, date, time)) {
        // A time the local zone skips comes out invalid or moved, depending on Qt's version;
        // Qt's parser refuses it, so such text takes the general parse as well.
        QDateTime value(date, time);
        if (value.isValid() && value.date() == date && value.time() == time)
            return value;
    }
    return ParseDateTimeByFormats(text);
}

// Exact digits with `scale` decimals ('.' as separator).
QString DecimalText(const QVariant& raw, int scale) {
    if (raw.typeId() == QMetaType::QString)
        return raw.toString();
    if (raw.typeId() == QMetaType::LongLong) {
        QString text = QString::number(raw.toLongLong());
        if (scale > 0)
            text += QLatin1Char('.') + QString(scale, QLatin1Char('0'));
        return text;
    }
    return QString::number(raw.toDouble(), 'f', scale);
}

ESessionError ServerFailure(int number, const QString& state, const QString& message) {
    return ESessionError(message, OleCode::Generic, {Diagnostic{state, number, message}});
}

} // namespace

void PinLocalTimeZone() {
    static const bool pinned = [] {
        if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
            return false;
        qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    Q_UNUSED(pinned)
}

ColumnInfo SqlColumn(const QString& name, const QString& declaredType, qint64 length, int precision,
                     int scale, bool nullable) {
    ColumnInfo column;
    column.name = name;
    column.nullable = nullable;
    QString type = declaredType.trimmed().toLower();
    // "nvarchar(128)", "decimal(9, 2)": the figures in parentheses
    if (const qsizetype paren = type.indexOf(QLatin1Char('(')); paren >= 0) {
        const QStringList figures =
            type.mid(paren + 1).remove(QLatin1Char(')')).split(QLatin1Char(','));
        type = type.left(paren).trimmed();
        bool ok = false;
        const int first = figures.value(0).trimmed().toInt(&ok);
        if (figures.value(0).trimmed() == QLatin1String("max"))
            length = -1;
        else if (ok && figures.size() == 2) {
            precision = first;
            scale = figures.at(1).trimmed().toInt();
        } else if (ok) {
            length = first;
        }
    }
    column.kind = KindOfType(type, length);
    column.typeName = type;
    if (column.kind == FieldKind::Currency)
        scale = 4;
    column.precision = precision > 0 ? precision : DefaultPrecision(column.kind);
    // Characters for text, bytes for binary data, digits for everything else.
    switch (column.kind) {
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::FixedChar:
    case FieldKind::Text:
    case FieldKind::Binary:
        column.size = qMax<qint64>(length, 0);
        break;
    default:
        column.size = column.precision;
    }
    column.scale = scale;
    return column;
}

ColumnInfo ComputedColumn(const QString& name, const QVariant& firstValue, bool hasRows) {
    QString type = QStringLiteral("nvarchar");
    if (hasRows) {
        switch (firstValue.typeId()) {
        case QMetaType::LongLong: {
            const qint64 value = firstValue.toLongLong();
            type = value == qint64(int(value)) ? QStringLiteral("int") : QStringLiteral("bigint");
            break;
        }
        case QMetaType::Double:
            type = QStringLiteral("float");
            break;
        case QMetaType::QByteArray:
            type = QStringLiteral("varbinary");
            break;
        default:
            break;
        }
    }
    return SqlColumn(name, type, type == QLatin1String("nvarchar") ? 4000 : 0);
}

QVariant ColumnValue(const QVariant& raw, const ColumnInfo& column) {
    if (raw.isNull())
        return {};
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer: {
        const qint64 value = raw.toLongLong();
        // A value beyond int (SQLite does not check declared sizes) is kept whole.
        return value == qint64(int(value)) ? QVariant(int(value)) : QVariant(value);
    }
    case FieldKind::LargeInt:
        return raw.toLongLong();
    case FieldKind::Float:
        return raw.toDouble();
    case FieldKind::Decimal:
    case FieldKind::Currency:
        return DecimalText(raw, column.scale);
    case FieldKind::Boolean:
        return raw.typeId() == QMetaType::QString
                   ? QVariant(raw.toString() == QLatin1String("1") ||
                              raw.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) ==
                                  0)
                   : QVariant(raw.toLongLong() != 0);
    case FieldKind::DateTime: {
        const QDateTime value = ParseDateTime(raw.toString());
        return value.isValid() ? QVariant(value) : raw.toString();
    }
    case FieldKind::Date: {
        const QDate value = ParseDateTime(raw.toString()).date();
        return value.isValid() ? QVariant(value) : raw.toString();
    }
    case FieldKind::Time: {
        const QTime value = QTime::fromString(raw.toString(), Qt::ISODateWithMs);
        return value.isValid() ? QVariant(value) : raw.toString();
    }
    case FieldKind::Binary:
        return raw.typeId() == QMetaType::QByteArray ? raw : QVariant(raw.toString().toUtf8());
    case FieldKind::Unknown:
        return raw;
    default:
        return raw.typeId() == QMetaType::QByteArray
                   ? QVariant(QString::fromUtf8(raw.toByteArray()))
                   : QVariant(raw.toString());
    }
}

namespace {

// A text value from its UTF-8 bytes. Text Qt reads as invalid UTF-8 (it would show U+FFFD, as
// would a real U+FFFD) is read as SQLite translates it, so the result is the same either way.
QString TextValue(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    QString text = QString::fromUtf8(bytes, sqlite3_value_bytes(value));
    if (!text.contains(QChar::ReplacementCharacter))
        return text;
    const auto* wide = static_cast<const char16_t*>(sqlite3_value_text16(value));
    return QString::fromUtf16(wide, sqlite3_value_bytes16(value) / 2);
}

} // namespace

QVariant FetchedColumnValue(sqlite3_value* value, const ColumnInfo& column) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return {};
    // The kinds and storage classes a table's columns hold; anything else takes the general way.
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        if (type == SQLITE_INTEGER) {
            const qint64 number = sqlite3_value_int64(value);
            return number == qint64(int(number)) ? QVariant(int(number)) : QVariant(number);
        }
        break;
    case FieldKind::LargeInt:
        if (type == SQLITE_INTEGER)
            return QVariant::fromValue<qint64>(sqlite3_value_int64(value));
        break;
    case FieldKind::Float:
        if (type == SQLITE_FLOAT)
            return sqlite3_value_double(value);
        break;
    case FieldKind::DateTime:
        if (type == SQLITE_TEXT) {
            QString text = TextValue(value);
            const QDateTime parsed = ParseDateTime(text);
            return parsed.isValid() ? QVariant(parsed) : QVariant(std::move(text));
        }
        break;
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::Text:
    case FieldKind::FixedChar:
    case FieldKind::Guid:
        if (type == SQLITE_TEXT)
            return TextValue(value);
        break;
    default:
        break;
    }
    return ColumnValue(ReadSqliteValue(value), column);
}

ESessionError SqliteFailure(const QString& sqliteMessage) {
    QString message = sqliteMessage;
    // Names as the statement gave them: other databases are attached as "db#<name>".
    message.replace(QLatin1String("db#"), QString());
    message.remove(QRegularExpression(QStringLiteral("(?<=: )main\\.")));
    static const struct {
        const char* pattern;
        int number;
        const char* state;
        const char* text;
    } known[] = {
        {"^no such table: (.+)$", 208, "42S02", "Invalid object name '%1'."},
        {"^no such column: (?:.+\\.)?([^.]+)$", 207, "42S22", "Invalid column name '%1'."},
        {"^near \"(.*)\": syntax error$", 102, "42000", "Incorrect syntax near '%1'."},
        {"^incomplete input$", 102, "42000", "Incorrect syntax near the end of the statement."},
        {"^no such function: (.+)$", 195, "42000",
         "'%1' is not a recognized built-in function name."},
        {"^(?:table|view|index) \"?(.+?)\"? already exists$", 2714, "42S01",
         "There is already an object named '%1' in the database."},
        {"^UNIQUE constraint failed: ([^,]+)\\.[^.,]+(?:,.*)?$", 2627, "23000",
         "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object '%1'."},
        {"^NOT NULL constraint failed: (.+)\\.([^.]+)$", 515, "23000",
         "Cannot insert the value NULL into column '%2', table '%1'; column does not allow "
         "nulls."},
        {"^CHECK constraint failed: (.+)$", 547, "23000",
         "The statement conflicted with the CHECK constraint \"%1\"."},
        // The foreign keys' enforcing triggers raise the server's own text.
        {"^(The (?:INSERT|UPDATE|DELETE) statement conflicted with the .+ constraint \".+)$", 547,
         "23000", "%1"},
        // The bound rules' triggers raise the server's own text.
        {"^(A column insert or update conflicts with a rule .+)$", 513, "23000", "%1"},
        {"^FOREIGN KEY constraint failed$", 547, "23000",
         "The statement conflicted with a FOREIGN KEY constraint."},
        // The session's own functions fail with the server's text.
        {"^(Conversion failed when converting date.+)$", 241, "22007", "%1"},
        {"^(Conversion failed when converting .+)$", 245, "22018", "%1"},
        {"^(Error converting data type .+)$", 8114, "22018", "%1"},
        {"^(Arithmetic overflow error .+)$", 8115, "22003", "%1"},
        {"^(Divide by zero error encountered\\.)$", 8134, "22012", "%1"},
        {"^(An invalid floating point operation occurred\\.)$", 3623, "22003", "%1"},
        {"^(Invalid length parameter passed to the substring function\\.)$", 537, "42000", "%1"},
        {"^('.+' is not a recognized datepart option\\.)$", 155, "42000", "%1"},
        {"^(The sandbox server does not support .+)$", kNotSupportedError, "42000", "%1"},
    };
    for (const auto& each : known) {
        const QRegularExpression pattern(QLatin1String(each.pattern));
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch())
            continue;
        QString text = QLatin1String(each.text);
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            text.replace(QLatin1Char('%') + QString::number(i), match.captured(i));
        return ServerFailure(each.number, QLatin1String(each.state), text);
    }
    if (!message.isEmpty())
        message[0] = message.at(0).toUpper();
    if (!message.endsWith(QLatin1Char('.')))
        message += QLatin1Char('.');
    return ServerFailure(0, QStringLiteral("HY000"), message);
}

ESessionError CancelledFailure() {
    const QString message = QStringLiteral("Operation cancelled");
    return ESessionError(message, OleCode::Cancelled,
                         {Diagnostic{QStringLiteral("HY008"), 0, message}});
}

ESessionError TimeoutFailure() {
    const QString message = QStringLiteral("Query timeout expired");
    return ESessionError(message, OleCode::Generic,
                         {Diagnostic{QStringLiteral("HYT00"), 0, message}});
}

} // namespace vorn::sandbox

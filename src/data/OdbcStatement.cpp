/*
 * Runs one SQL text on an ODBC statement handle and hands its results out as rows of QVariants.
 * execute() allocates the handle lazily, closes results left open on the session, binds
 * parameters, runs the text directly or prepared, and describes the result's columns. next() and
 * fetch() pull rows a block at a time through fetchBlock(). On a result's first fetch,
 * fetchBlock() may bind buffers through m_block, and readRow() takes each cell from those buffers
 * or from SQLGetData. Driver calls in execute(), fetchBlock() and nextResult() run under
 * RunningGuard, so the session's cancel() can reach them.
 */
#include "data/OdbcStatement.h"

#include "data/OdbcError.h"
#include "data/OdbcSession.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <sqlucode.h>

namespace vorn {

namespace {

// SQL Server's own types that ODBC headers outside Windows do not name.
constexpr SQLSMALLINT SqlSsVariant = -150;
constexpr SQLSMALLINT SqlSsXml = -152;
constexpr SQLSMALLINT SqlSsTime2 = -154;
constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

// Text longer than this is "text" rather than a string: the grids and the HTML page treat the
// two apart.
constexpr SQLULEN LongTextSize = 8000;

// Maps the driver's SQL type to a field kind. Size matters only for varying text, where 0 (no
// declared limit) or more than LongTextSize means Text. For example, a varchar of size 8000 is
// String, but size 8001 or 0 is Text.
FieldKind KindOf(SQLSMALLINT type, SQLULEN size, const QString& typeName) {
    const QString name = typeName.toLower();
    switch (type) {
    case SQL_CHAR:
    case SQL_WCHAR:
        return FieldKind::FixedChar;
    case SQL_VARCHAR:
        return size == 0 || size > LongTextSize ? FieldKind::Text : FieldKind::String;
    case SQL_WVARCHAR:
        return size == 0 || size > LongTextSize ? FieldKind::Text : FieldKind::WideString;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SqlSsXml:
        return FieldKind::Text;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        return FieldKind::SmallInt;
    case SQL_INTEGER:
        return FieldKind::Integer;
    case SQL_BIGINT:
        return FieldKind::LargeInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldKind::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        // Exact numerics become Currency when the driver's type name contains "money".
        return name.contains(QLatin1String("money")) ? FieldKind::Currency : FieldKind::Decimal;
    case SQL_BIT:
        return FieldKind::Boolean;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlSsTime2:
        return FieldKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case SqlSsTimestampOffset:
        return FieldKind::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return FieldKind::Binary;
    case SQL_GUID:
        return FieldKind::Guid;
    case SqlSsVariant:
        return FieldKind::WideString;
    default:
        return FieldKind::Unknown;
    }
}

// Some drivers (SQLite's among them) report every declared type they do not map as text; the
// declared name still tells what the column holds.
FieldKind RefineTextKind(FieldKind kind, const QString& typeName) {
    // Only the three short text kinds are refined; every other kind passes through unchanged.
    if (kind != FieldKind::String && kind != FieldKind::WideString && kind != FieldKind::FixedChar)
        return kind;
    QString name = typeName.trimmed().toLower();
    // A length or precision such as "(10,2)" is dropped, so only the base name is compared.
    const qsizetype paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0)
        name = name.left(paren).trimmed();
    // A column already seen as fixed-width stays FixedChar; otherwise nvarchar marks wide text.
    if (name == QLatin1String("nvarchar") || name == QLatin1String("national varchar"))
        return kind == FieldKind::FixedChar ? kind : FieldKind::WideString;
    if (name == QLatin1String("char") || name == QLatin1String("nchar") ||
        name == QLatin1String("character"))
        return FieldKind::FixedChar;
    if (name == QLatin1String("decimal") || name == QLatin1String("numeric"))
        return FieldKind::Decimal;
    if (name == QLatin1String("money") || name == QLatin1String("smallmoney"))
        return FieldKind::Currency;
    if (name == QLatin1String("uniqueidentifier") || name == QLatin1String("guid"))
        return FieldKind::Guid;
    if (name == QLatin1String("text") || name == QLatin1String("ntext") ||
        name == QLatin1String("xml"))
        return FieldKind::Text;
    return kind;
}

// length counts UTF-16 code units, not bytes.
QString FromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Marks a statement as the session's running one for the length of a call.
class RunningGuard {
public:
    // The setter comes as a member pointer because setRunning is private. OdbcStatement, a friend,
    // can name it; this guard, which is not a friend, can then call it.
    RunningGuard(OdbcSession& session, OdbcStatement* statement,
                 void (OdbcSession::*set)(OdbcStatement*))
        : m_session(session)
        , m_set(set) {
        (m_session.*m_set)(statement);
    }
    // Clears the running statement on every exit, a throw included, so a later session cancel()
    // does not send SQLCancel to a statement outside a call.
    ~RunningGuard() { (m_session.*m_set)(nullptr); }

private:
    OdbcSession& m_session;
    void (OdbcSession::*m_set)(OdbcStatement*);
};

} // namespace

// No handle is allocated here; ensureHandle() does that on the first execute().
OdbcStatement::OdbcStatement(OdbcSession& session, QString text)
    : m_session(&session)
    , m_text(std::move(text)) {}

OdbcStatement::~OdbcStatement() {
    // Unregisters first, under the session's mutex, so the session's cancel() or close() cannot
    // reach this statement while its handle is freed.
    m_session->forget(this);
    if (m_stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

// Allocates the handle once and applies the session's query timeout when it is positive. Only the
// store into m_stmt is locked, because cancel() reads m_stmt under the same mutex.
void OdbcStatement::ensureHandle() {
    if (m_stmt)
        return;
    SQLHDBC dbc = m_session->handle();
    SQLHSTMT stmt = nullptr;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    if (m_session->m_queryTimeout > 0)
        SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(SQLULEN(m_session->m_queryTimeout)), 0);
    std::lock_guard lock(m_session->m_mutex);
    m_stmt = stmt;
}

// SQL_SUCCESS passes straight through. SQL_NO_DATA and SQL_SUCCESS_WITH_INFO keep their messages
// and return the code for the caller to act on. Every other code throws, and a failure after a
// cancel request becomes OleCode::Cancelled instead of the driver's error.
SQLRETURN OdbcStatement::check(SQLRETURN rc, const char* what) {
    if (rc == SQL_SUCCESS)
        return rc;
    if (rc == SQL_NO_DATA) {
        // The end of a result may carry messages that came after its last row (a fetch of a
        // block reads up to them).
        for (const Diagnostic& d : ReadDiagnostics(SQL_HANDLE_STMT, m_stmt)) {
            if (IsInformational(d))
                m_messages.append(d);
        }
        return rc;
    }
    if (rc == SQL_INVALID_HANDLE)
        throw ESessionError(QStringLiteral("%1: invalid handle").arg(QLatin1String(what)),
                            OleCode::Generic);
    // Diagnostic records belong to the last call on the handle, so they are read before anything
    // else is called on it.
    QList<Diagnostic> records = ReadDiagnostics(SQL_HANDLE_STMT, m_stmt);
    if (rc == SQL_SUCCESS_WITH_INFO) {
        for (const Diagnostic& d : records) {
            // 01004 only says that a value was cut at the buffer's end; the reader asks again.
            if (d.sqlState != QLatin1String("01004"))
                m_messages.append(d);
        }
        return rc;
    }
    // No data-at-execution parameters are bound, and calls are waited on in turn, so these codes
    // leave the statement in a state this code cannot continue from.
    if (rc == SQL_NEED_DATA || rc == SQL_STILL_EXECUTING)
        throw ESessionError(QStringLiteral("%1: unexpected driver state").arg(QLatin1String(what)),
                            OleCode::Generic);
    for (const Diagnostic& d : records) {
        if (IsInformational(d))
            m_messages.append(d);
    }
    // exchange(false) both tests and clears the request, so one cancel gives one Cancelled error.
    if (m_cancelRequested.exchange(false))
        throw ESessionError(QStringLiteral("Operation cancelled"), OleCode::Cancelled,
                            std::move(records));
    ThrowDiagnostics(std::move(records), QStringLiteral("%1 failed").arg(QLatin1String(what)));
}

// Catches a cancel that arrived while a driver call still succeeded. The result is closed, and an
// HY008 record is attached so callers see the same SQLSTATE a driver-side cancel gives.
void OdbcStatement::throwIfCancelled() {
    if (m_cancelRequested.exchange(false)) {
        close();
        throw ESessionError(QStringLiteral("Operation cancelled"), OleCode::Cancelled,
                            {{QStringLiteral("HY008"), 0, QStringLiteral("Operation cancelled")}});
    }
}

// Rebinds every parameter from scratch. The buffers are members, not locals, because the driver
// reads them at SQLExecute after this returns. Both vectors are sized before the loop, so no bound
// address moves.
void OdbcStatement::bindParameters(const QVariantList& parameters) {
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    m_paramData.assign(parameters.size(), QByteArray());
    m_paramIndicators.assign(parameters.size(), 0);
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QVariant& value = parameters[i];
        QByteArray& data = m_paramData[i];
        SQLLEN& indicator = m_paramIndicators[i];
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        // The defaults describe a text parameter; each typed branch overrides cType, sqlType and
        // the sizes it sends.
        SQLULEN columnSize = 1;
        SQLSMALLINT digits = 0;
        const int typeId = value.typeId();
        if (value.isNull()) {
            // A null still needs a real buffer address, so two zero bytes are given and the type
            // stays wide varchar.
            indicator = SQL_NULL_DATA;
            data = QByteArray(2, '\0');
        } else if (typeId == QMetaType::Bool) {
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            data = QByteArray(1, value.toBool() ? 1 : 0);
            indicator = 1;
        } else if (typeId == QMetaType::Int || typeId == QMetaType::Short ||
                   typeId == QMetaType::UShort || typeId == QMetaType::SChar ||
                   typeId == QMetaType::UChar) {
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            const SQLINTEGER v = value.toInt();
            data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            indicator = sizeof v;
            columnSize = 10;
        } else if (typeId == QMetaType::LongLong || typeId == QMetaType::UInt ||
                   typeId == QMetaType::Long || typeId == QMetaType::ULongLong ||
                   typeId == QMetaType::ULong) {
            // UInt and ULong join the 64-bit group because their values may exceed a signed 32-bit
            // integer.
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            const SQLBIGINT v = value.toLongLong();
            data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            indicator = sizeof v;
            columnSize = 19;
        } else if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            const SQLDOUBLE v = value.toDouble();
            data = QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            indicator = sizeof v;
            columnSize = 15;
        } else if (typeId == QMetaType::QByteArray) {
            cType = SQL_C_BINARY;
            data = value.toByteArray();
            indicator = data.size();
            // Up to 8000 bytes goes as varbinary, more as long varbinary. For example, a 9000-byte
            // array gets SQL_LONGVARBINARY with column size 9000.
            sqlType = data.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            columnSize = qMax<SQLULEN>(1, data.size());
            // An empty array keeps indicator 0, an empty non-null value, but gets one byte so
            // data() points at real storage.
            if (data.isEmpty())
                data = QByteArray(1, '\0');
        } else if (typeId == QMetaType::QDate) {
            const QDate d = value.toDate();
            SQL_DATE_STRUCT s{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()),
                              SQLUSMALLINT(d.day())};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            data = QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
            indicator = sizeof s;
            columnSize = 10;
        } else if (typeId == QMetaType::QTime) {
            // Milliseconds are dropped: SQL_TIME_STRUCT has no fraction field.
            const QTime t = value.toTime();
            SQL_TIME_STRUCT s{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                              SQLUSMALLINT(t.second())};
            cType = SQL_C_TYPE_TIME;
            sqlType = SQL_TYPE_TIME;
            data = QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
            indicator = sizeof s;
            columnSize = 8;
        } else if (typeId == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            const QDate d = dt.date();
            const QTime t = dt.time();
            // The fraction is in nanoseconds, so 250 ms becomes 250000000. Size 23 with 3 digits
            // describes yyyy-mm-dd hh:mm:ss.fff.
            SQL_TIMESTAMP_STRUCT s{SQLSMALLINT(d.year()),           SQLUSMALLINT(d.month()),
                                   SQLUSMALLINT(d.day()),           SQLUSMALLINT(t.hour()),
                                   SQLUSMALLINT(t.minute()),        SQLUSMALLINT(t.second()),
                                   SQLUINTEGER(t.msec()) * 1000000u};
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            data = QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
            indicator = sizeof s;
            columnSize = 23;
            digits = 3;
        } else {
            // Other types go as their toString() text. The buffer holds a terminating zero, but
            // the indicator counts bytes without it: "abc" gives 8 bytes of data, indicator 6 and
            // column size 3.
            const QString text = value.toString();
            data = QByteArray(reinterpret_cast<const char*>(text.utf16()),
                              (text.size() + 1) * qsizetype(sizeof(char16_t)));
            indicator = text.size() * qsizetype(sizeof(char16_t));
            columnSize = qMax<SQLULEN>(1, text.size());
            // More than 4000 characters is declared as long wide text instead of a sized column.
            if (text.size() > 4000)
                sqlType = SQL_WLONGVARCHAR;
        }
        // Parameter markers count from 1, so list index i binds marker i+1.
        check(SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                               columnSize, digits, data.data(), data.size(), &indicator),
              "SQLBindParameter");
    }
}

void OdbcStatement::execute(const QVariantList& parameters) {
    ensureHandle();
    // The handle must exist before close() can free its cursor. Other statements' unread results
    // go because the server answers one statement at a time.
    close();
    m_session->closeOtherResults(this);
    // Messages and a stale cancel flag from the last run are dropped before this run starts.
    m_messages.clear();
    m_cancelRequested = false;
    RunningGuard running(*m_session, this, &OdbcSession::setRunning);
    try {
        bindParameters(parameters);
        SQLRETURN rc;
        // Without parameters, and not yet prepared, the text runs directly. Once parameters have
        // been given, the text is prepared once, and later runs reuse it even with no parameters.
        if (parameters.isEmpty() && !m_prepared) {
            rc = SQLExecDirectW(
                m_stmt, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(m_text.utf16())),
                SQL_NTS);
        } else {
            if (!m_prepared) {
                check(SQLPrepareW(
                          m_stmt,
                          const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(m_text.utf16())),
                          SQL_NTS),
                      "SQLPrepare");
                m_prepared = true;
            }
            rc = SQLExecute(m_stmt);
        }
        check(rc, "SQLExecute");
        m_open = true;
        // SQL_NO_DATA from execution means a statement without a result set that touched no rows;
        // only its row count is kept.
        if (rc == SQL_NO_DATA) {
            m_columns.clear();
            m_atEnd = true;
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(m_stmt, &count)))
                m_rowsAffected = count;
        } else {
            describeResult();
        }
        // A cancel that arrived while the calls still succeeded is honoured here, before success
        // is reported.
        throwIfCancelled();
    } catch (ESessionError& e) {
        // The messages gathered so far travel with the error, and the session is told of the
        // failure before the exception goes on.
        e.setMessages(m_messages);
        close();
        reportFailure(e);
        throw;
    }
    m_session->report(ExecuteStatus::Ok);
}

void OdbcStatement::reportFailure(const ESessionError& error) {
    // A Cancelled error reports as Cancelled; any other code reports as ErrorsOccurred.
    m_session->report(error.errorCode() == OleCode::Cancelled ? ExecuteStatus::Cancelled
                                                              : ExecuteStatus::ErrorsOccurred);
}

// Reads the current result's shape into m_columns. A result with no columns is at its end at once
// and takes a row count instead.
void OdbcStatement::describeResult() {
    // A new result has its own columns: the buffers of the last one go.
    m_block.release(m_stmt);
    m_blockBound = false;
    m_columns.clear();
    m_rowsAffected = -1;
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(m_stmt, &count), "SQLNumResultCols");
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        check(SQLDescribeColW(m_stmt, i, name, 256, &nameLength, &type, &size, &digits, &nullable),
              "SQLDescribeCol");
        SQLWCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        // The type name and precision are extras: their return codes are ignored, so a failure
        // leaves an empty name or precision 0.
        SQLColAttributeW(m_stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName), &typeNameLength,
                         nullptr);
        SQLLEN precision = 0;
        SQLColAttributeW(m_stmt, i, SQL_DESC_PRECISION, nullptr, 0, nullptr, &precision);
        ColumnInfo column;
        // SQLDescribeCol gives the name length in characters, but SQLColAttribute gives the type
        // name length in bytes, hence the division on the second only. Both caps keep a reported
        // length inside its array.
        column.name = FromWide(name, qMin<qsizetype>(nameLength, 255));
        column.typeName =
            FromWide(typeName, qMin<qsizetype>(typeNameLength / qsizetype(sizeof(SQLWCHAR)), 127));
        column.kind = RefineTextKind(KindOf(type, size, column.typeName), column.typeName);
        column.size = qint64(size);
        column.precision = int(precision);
        column.scale = digits;
        // SQL_NULLABLE_UNKNOWN counts as nullable; only SQL_NO_NULLS does not.
        column.nullable = nullable != SQL_NO_NULLS;
        m_columns.append(column);
    }
    m_atEnd = m_columns.isEmpty();
    if (m_columns.isEmpty()) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(SQLRowCount(m_stmt, &rows)))
            m_rowsAffected = rows;
    }
}

// Reads a text cell in pieces of up to 2047 characters plus terminator, appending each one. The
// loop ends on SQL_SUCCESS, the last piece, or SQL_NO_DATA. A cut piece returns
// SQL_SUCCESS_WITH_INFO with 01004, which check() keeps out of the messages.
QString OdbcStatement::readText(SQLUSMALLINT index, bool* isNull) {
    QString result;
    SQLWCHAR buffer[2048];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            check(SQLGetData(m_stmt, index, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator),
                  "SQLGetData");
        if (rc == SQL_NO_DATA)
            break;
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            return {};
        }
        const qsizetype capacity = qsizetype(sizeof(buffer) / sizeof(SQLWCHAR)) - 1;
        // The indicator gives the total still to come, or SQL_NO_TOTAL, so the smaller of that and
        // the buffer is taken. For a 3000-character value, the first call reports 6000 bytes and
        // takes 2047 characters. The second reports 1906 bytes and takes 953 characters.
        const qsizetype chars = indicator == SQL_NO_TOTAL || indicator / 2 > capacity
                                    ? capacity
                                    : indicator / qsizetype(sizeof(SQLWCHAR));
        result.append(FromWide(buffer, chars));
        if (rc == SQL_SUCCESS)
            break;
    }
    *isNull = false;
    return result;
}

// The same loop for bytes with an 8192-byte buffer. Binary has no terminator, so a cut piece fills
// the whole buffer: 10000 bytes arrive as 8192 and then 1808.
QByteArray OdbcStatement::readBinary(SQLUSMALLINT index, bool* isNull) {
    QByteArray result;
    char buffer[8192];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            check(SQLGetData(m_stmt, index, SQL_C_BINARY, buffer, sizeof(buffer), &indicator),
                  "SQLGetData");
        if (rc == SQL_NO_DATA)
            break;
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            return {};
        }
        const qsizetype bytes = indicator == SQL_NO_TOTAL || indicator > qsizetype(sizeof(buffer))
                                    ? qsizetype(sizeof(buffer))
                                    : indicator;
        result.append(buffer, bytes);
        if (rc == SQL_SUCCESS)
            break;
    }
    *isNull = false;
    return result;
}

// Reads one cell of the current row with SQLGetData in the C type that suits its kind. Fixed-size
// kinds take one call, and the shared indicator tells null from a value. Binary goes through
// readBinary; every other kind, decimals, currency and GUIDs included, is read as text.
QVariant OdbcStatement::readColumn(SQLUSMALLINT index, FieldKind kind) {
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        check(SQLGetData(m_stmt, index, cType, target, size, &indicator), "SQLGetData");
        return indicator != SQL_NULL_DATA;
    };
    switch (kind) {
    case FieldKind::SmallInt:
    // SmallInt shares the 32-bit read and comes back as int.
    case FieldKind::Integer: {
        SQLINTEGER v = 0;
        return get(SQL_C_SLONG, &v, sizeof v) ? QVariant(int(v)) : QVariant();
    }
    case FieldKind::LargeInt: {
        SQLBIGINT v = 0;
        return get(SQL_C_SBIGINT, &v, sizeof v) ? QVariant(qint64(v)) : QVariant();
    }
    case FieldKind::Float: {
        SQLDOUBLE v = 0;
        return get(SQL_C_DOUBLE, &v, sizeof v) ? QVariant(double(v)) : QVariant();
    }
    case FieldKind::Boolean: {
        unsigned char v = 0;
        return get(SQL_C_BIT, &v, sizeof v) ? QVariant(v != 0) : QVariant();
    }
    case FieldKind::Date: {
        SQL_DATE_STRUCT v{};
        return get(SQL_C_TYPE_DATE, &v, sizeof v) ? QVariant(QDate(v.year, v.month, v.day))
                                                  : QVariant();
    }
    case FieldKind::Time: {
        SQL_TIME_STRUCT v{};
        return get(SQL_C_TYPE_TIME, &v, sizeof v) ? QVariant(QTime(v.hour, v.minute, v.second))
                                                  : QVariant();
    }
    case FieldKind::DateTime: {
        SQL_TIMESTAMP_STRUCT v{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &v, sizeof v))
            return {};
        // The nanosecond fraction is cut to milliseconds, the finest QTime holds; for example,
        // 123456789 gives 123.
        return QDateTime(QDate(v.year, v.month, v.day),
                         QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000u)));
    }
    case FieldKind::Binary: {
        bool isNull = false;
        QByteArray bytes = readBinary(index, &isNull);
        return isNull ? QVariant() : QVariant(bytes);
    }
    default: {
        bool isNull = false;
        QString text = readText(index, &isNull);
        return isNull ? QVariant() : QVariant(text);
    }
    }
}

GetDataAbilities OdbcStatement::getDataAbilities() {
    // The driver is asked once per statement and the answer is cached. A failed
    // SQL_GETDATA_EXTENSIONS query leaves every extension off. sizesEnforced is true only when the
    // product name contains "SQL Server".
    if (!m_abilities) {
        SQLUINTEGER mask = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(m_session->handle(), SQL_GETDATA_EXTENSIONS, &mask,
                                      sizeof mask, nullptr)))
            mask = 0;
        auto info = [this](SQLUSMALLINT what) {
            SQLWCHAR text[128] = {};
            SQLSMALLINT length = 0;
            if (!SQL_SUCCEEDED(SQLGetInfoW(m_session->handle(), what, text, sizeof text, &length)))
                length = 0;
            return FromWide(text, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 127));
        };
        const QString name = info(SQL_DBMS_NAME);
        GetDataAbilities abilities{(mask & SQL_GD_ANY_COLUMN) != 0, (mask & SQL_GD_BOUND) != 0,
                                   (mask & SQL_GD_BLOCK) != 0,
                                   name.contains(QLatin1String("SQL Server"))};
        // FreeTDS drops the informational messages that follow a result's rows (a PRINT after a
        // SELECT) when it fetches them in blocks; it gets bound buffers, one row per fetch.
        abilities.rowArrays = !info(SQL_DRIVER_NAME).contains(QLatin1String("tdsodbc"));
        m_abilities = abilities;
    }
    return *m_abilities;
}

// Builds the row at blockRow in the fetched block. To read a cut bound value again, the driver
// must allow SQLGetData on bound columns. When the block holds more than one row, it must also
// support blocks, and the cursor is moved to that row first.
Row OdbcStatement::readRow(SQLULEN blockRow) {
    Row row;
    row.reserve(m_columns.size());
    const bool bound = m_block.isActive();
    // With a one-row array, the cursor already stands on the only row, so SQLSetPos is never
    // needed.
    bool positioned = m_block.arraySize() == 1;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const FieldKind kind = m_columns[i].kind;
        if (bound && m_block.isBound(i)) {
            bool cut = false;
            QVariant value = m_block.value(i, blockRow, &cut);
            if (!cut) {
                row.append(std::move(value));
                continue;
            }
            // Longer than its declared size (a driver that does not enforce it): read whole.
            const GetDataAbilities abilities = getDataAbilities();
            // A value longer than its buffer that the driver cannot read again becomes an error
            // instead of a shortened value.
            if (!abilities.bound || (!positioned && !abilities.block))
                throw ESessionError(
                    QStringLiteral(
                        "A value in column \"%1\" is longer than its declared size (%2).")
                        .arg(m_columns[i].name)
                        .arg(m_columns[i].size),
                    OleCode::Generic);
            if (!positioned) {
                // SQLSetPos numbers rows from 1, so block row 0 is row 1. It runs at most once per
                // row, and later cut cells of that row read from the same position.
                check(SQLSetPos(m_stmt, SQLSETPOSIROW(blockRow + 1), SQL_POSITION,
                                SQL_LOCK_NO_CHANGE),
                      "SQLSetPos");
                positioned = true;
            }
        }
        // Unbound cells, and bound cells that were cut, are read through SQLGetData in column
        // order.
        row.append(readColumn(SQLUSMALLINT(i + 1), kind));
    }
    return row;
}

// Replaces m_pending with the rows of one SQLFetch. Binding is decided once per result, on its
// first fetch, and only when m_blockFetch is set. When bind() binds nothing, every cell is read
// with SQLGetData, one row per fetch.
void OdbcStatement::fetchBlock() {
    m_pending.clear();
    m_pendingPos = 0;
    if (m_atEnd || !m_stmt)
        return;
    RunningGuard running(*m_session, this, &OdbcSession::setRunning);
    try {
        throwIfCancelled();
        if (!m_blockBound) {
            m_blockBound = true;
            if (m_blockFetch)
                m_block.bind(m_stmt, m_columns, getDataAbilities());
        }
        const SQLRETURN rc = check(SQLFetch(m_stmt), "SQLFetch");
        // A fetch yields the block's rowsFetched when buffers are bound, otherwise one row.
        // SQL_NO_DATA gives zero and marks the end.
        const SQLULEN rows = rc == SQL_NO_DATA ? 0 : m_block.isActive() ? m_block.rowsFetched() : 1;
        if (rows == 0) {
            m_atEnd = true;
            return;
        }
        m_pending.reserve(qsizetype(rows));
        for (SQLULEN r = 0; r < rows; ++r)
            m_pending.append(readRow(r));
    } catch (ESessionError& e) {
        e.setMessages(m_messages);
        close();
        reportFailure(e);
        throw;
    }
}

qulonglong OdbcStatement::rowsPerFetch() const {
    // 0 means no fetch has run yet for this result; otherwise the array size, or 1 without bound
    // buffers.
    if (!m_blockBound)
        return 0;
    return m_block.isActive() ? m_block.arraySize() : 1;
}

void OdbcStatement::dropPendingIfCancelled() {
    // A cancel stops the rows at once, not at the end of the block in hand.
    if (!m_cancelRequested.load() || atEnd() || !m_stmt)
        return;
    // Rows already fetched are discarded so the caller gets the cancel error next, not the rest of
    // the block.
    m_pending.clear();
    m_pendingPos = 0;
    try {
        throwIfCancelled();
    } catch (ESessionError& e) {
        e.setMessages(m_messages);
        close();
        reportFailure(e);
        throw;
    }
}

// Hands out buffered rows one at a time and fetches a new block only when the buffer is used up.
// std::nullopt means the result has no more rows.
std::optional<Row> OdbcStatement::next() {
    dropPendingIfCancelled();
    if (m_pendingPos >= m_pending.size()) {
        fetchBlock();
        if (m_pending.isEmpty())
            return std::nullopt;
    }
    // The row is moved out; its slot stays as an empty row until the next block replaces the
    // buffer.
    return std::move(m_pending[m_pendingPos++]);
}

// Returns up to maxRows rows, fewer only at the end of the result; a count of zero or less returns
// none. The reserve is capped at 4096, so a huge maxRows does not allocate ahead.
QList<Row> OdbcStatement::fetch(int maxRows) {
    QList<Row> rows;
    if (maxRows <= 0)
        return rows;
    rows.reserve(qMin(maxRows, 4096));
    dropPendingIfCancelled();
    while (rows.size() < maxRows) {
        if (m_pendingPos >= m_pending.size()) {
            fetchBlock();
            if (m_pending.isEmpty())
                break;
        }
        // The whole block moves when it fits, so most chunks cost no copy per row.
        if (rows.isEmpty() && m_pendingPos == 0 && m_pending.size() <= maxRows) {
            rows = std::move(m_pending);
            m_pending.clear();
            continue;
        }
        const qsizetype take =
            qMin<qsizetype>(maxRows - rows.size(), m_pending.size() - m_pendingPos);
        for (qsizetype i = 0; i < take; ++i)
            rows.append(std::move(m_pending[m_pendingPos++]));
    }
    return rows;
}

// Moves to the next result set. It returns false, with the statement closed, when no result is
// open or none follows. The new columns replace the old ones, and buffers are bound again on the
// first fetch.
bool OdbcStatement::nextResult() {
    if (!m_open || !m_stmt)
        return false;
    m_pending.clear();
    m_pendingPos = 0;
    RunningGuard running(*m_session, this, &OdbcSession::setRunning);
    try {
        const SQLRETURN rc = check(SQLMoreResults(m_stmt), "SQLMoreResults");
        if (rc == SQL_NO_DATA) {
            close();
            return false;
        }
        describeResult();
        throwIfCancelled();
        return true;
    } catch (ESessionError& e) {
        e.setMessages(m_messages);
        close();
        reportFailure(e);
        throw;
    }
}

// Always records the request, but sends SQLCancel only while this statement is inside a driver
// call. Otherwise the flag is acted on by the next check() or throwIfCancelled().
void OdbcStatement::cancel() {
    std::lock_guard lock(m_session->m_mutex);
    m_cancelRequested = true;
    if (m_stmt && m_session->m_running == this)
        SQLCancel(m_stmt);
}

// Closes the driver cursor only when a result is open, drops bound buffers and pending rows, and
// leaves the statement at its end with no columns. The handle and m_prepared are kept for the next
// execute().
void OdbcStatement::close() {
    if (m_stmt && m_open)
        SQLFreeStmt(m_stmt, SQL_CLOSE);
    m_block.release(m_stmt);
    m_blockBound = false;
    m_pending.clear();
    m_pendingPos = 0;
    m_open = false;
    m_atEnd = true;
    m_columns.clear();
    m_rowsAffected = -1;
}

} // namespace vorn

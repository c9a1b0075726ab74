#include "data/OdbcRowBlock.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

// Text and binary values up to this size are bound; larger or unbounded ones are read in pieces.
constexpr qint64 LongValueSize = 8000;

struct BindShape {
    SQLSMALLINT cType = 0; // 0: read with SQLGetData
    SQLLEN width = 0;
    bool variable = false; // text or binary: may be cut where a driver does not enforce its size
};

BindShape ShapeOf(const ColumnInfo& column) {
    auto text = [](qint64 chars) {
        return BindShape{SQL_C_WCHAR, SQLLEN((chars + 1) * qint64(sizeof(SQLWCHAR))), true};
    };
    switch (column.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        return {SQL_C_SLONG, sizeof(SQLINTEGER), false};
    case FieldKind::LargeInt:
        return {SQL_C_SBIGINT, sizeof(SQLBIGINT), false};
    case FieldKind::Float:
        return {SQL_C_DOUBLE, sizeof(SQLDOUBLE), false};
    case FieldKind::Boolean:
        return {SQL_C_BIT, sizeof(SQLCHAR), false};
    case FieldKind::Date:
        return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), false};
    case FieldKind::Time:
        return {SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT), false};
    case FieldKind::DateTime:
        return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), false};
    case FieldKind::String:
    case FieldKind::WideString:
    case FieldKind::FixedChar:
        if (column.size <= 0 || column.size > LongValueSize)
            return {};
        return text(column.size);
    case FieldKind::Decimal:
    case FieldKind::Currency:
        // Sign, point, a leading zero and room for a driver that counts the scale apart.
        return text(std::clamp<qint64>(std::max<qint64>(column.size, column.precision), 19, 60) +
                    4);
    case FieldKind::Guid:
        return text(38);
    case FieldKind::Binary:
        if (column.size <= 0 || column.size > LongValueSize)
            return {};
        return {SQL_C_BINARY, SQLLEN(column.size), true};
    default:
        return {};
    }
}

} // namespace

bool OdbcRowBlock::bind(SQLHSTMT stmt, const QList<ColumnInfo>& columns,
                        const GetDataAbilities& abilities) {
    release(stmt);
    std::vector<BindShape> shapes;
    shapes.reserve(size_t(columns.size()));
    bool anyRead = false;          // a column left to SQLGetData
    bool anyVariableBound = false; // a value that may be cut, to be read again
    for (const ColumnInfo& column : columns) {
        BindShape shape = ShapeOf(column);
        if (shape.variable && !abilities.bound && !abilities.sizesEnforced)
            shape = {};
        // Without "any column" SQLGetData may only read columns after the last bound one.
        if (anyRead && !abilities.anyColumn)
            shape = {};
        anyRead = anyRead || shape.cType == 0;
        anyVariableBound = anyVariableBound || shape.variable;
        shapes.push_back(shape);
    }
    const bool anyBound =
        std::any_of(shapes.begin(), shapes.end(), [](const BindShape& s) { return s.cType != 0; });
    if (!anyBound)
        return false;

    // Columns read with SQLGetData make a result fetch one row at a time, still through the
    // bound buffers; so do values that may be cut where the driver cannot read within a block.
    SQLULEN rows = 1;
    if (abilities.rowArrays && !anyRead &&
        (!anyVariableBound || abilities.block || abilities.sizesEnforced)) {
        qsizetype rowWidth = 0;
        for (const BindShape& s : shapes)
            rowWidth += s.width + qsizetype(sizeof(SQLLEN));
        rows = SQLULEN(std::clamp<qsizetype>(BufferBudget / std::max<qsizetype>(rowWidth, 1), 1,
                                             qsizetype(MaxRows)));
    }
    if (rows > 1) {
        if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                          reinterpret_cast<SQLPOINTER>(rows), 0)))
            rows = 1;
        // A driver may settle on fewer rows than asked (01S02).
        SQLULEN actual = 1;
        if (SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr)) &&
            actual >= 1)
            rows = std::min(rows, actual);
        else
            rows = 1;
    }
    m_arraySize = rows;
    m_rowsFetched = 0;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched, 0))) {
        release(stmt);
        return false;
    }

    m_columns.resize(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        Column& column = m_columns[i];
        column.kind = columns[qsizetype(i)].kind;
        if (shapes[i].cType == 0)
            continue;
        column.cType = shapes[i].cType;
        column.width = shapes[i].width;
        column.data.assign(size_t(column.width) * rows, '\0');
        column.indicators.assign(rows, 0);
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, SQLUSMALLINT(i + 1), column.cType, column.data.data(),
                                      column.width, column.indicators.data()))) {
            release(stmt);
            return false;
        }
    }
    return true;
}

void OdbcRowBlock::release(SQLHSTMT stmt) {
    if (m_columns.empty() && m_arraySize == 1)
        return;
    if (stmt) {
        SQLFreeStmt(stmt, SQL_UNBIND);
        if (m_arraySize != 1)
            SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    }
    m_columns.clear();
    m_arraySize = 1;
    m_rowsFetched = 0;
}

QVariant OdbcRowBlock::value(qsizetype index, SQLULEN row, bool* cut) const {
    const Column& column = m_columns[size_t(index)];
    const SQLLEN indicator = column.indicators[row];
    *cut = false;
    if (indicator == SQL_NULL_DATA)
        return {};
    const char* cell = column.data.data() + size_t(column.width) * row;
    switch (column.cType) {
    case SQL_C_SLONG: {
        SQLINTEGER v;
        std::memcpy(&v, cell, sizeof v);
        return int(v);
    }
    case SQL_C_SBIGINT: {
        SQLBIGINT v;
        std::memcpy(&v, cell, sizeof v);
        return qint64(v);
    }
    case SQL_C_DOUBLE: {
        SQLDOUBLE v;
        std::memcpy(&v, cell, sizeof v);
        return double(v);
    }
    case SQL_C_BIT:
        return *cell != 0;
    case SQL_C_TYPE_DATE: {
        SQL_DATE_STRUCT v;
        std::memcpy(&v, cell, sizeof v);
        return QDate(v.year, v.month, v.day);
    }
    case SQL_C_TYPE_TIME: {
        SQL_TIME_STRUCT v;
        std::memcpy(&v, cell, sizeof v);
        return QTime(v.hour, v.minute, v.second);
    }
    case SQL_C_TYPE_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT v;
        std::memcpy(&v, cell, sizeof v);
        return QDateTime(QDate(v.year, v.month, v.day),
                         QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000u)));
    }
    case SQL_C_WCHAR: {
        if (indicator == SQL_NO_TOTAL || indicator >= column.width) {
            *cut = true;
            return {};
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(cell),
                                  indicator / qsizetype(sizeof(SQLWCHAR)));
    }
    case SQL_C_BINARY: {
        if (indicator == SQL_NO_TOTAL || indicator > column.width) {
            *cut = true;
            return {};
        }
        return QByteArray(cell, indicator);
    }
    default:
        return {};
    }
}

} // namespace vorn

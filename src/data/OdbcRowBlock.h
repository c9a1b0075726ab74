#pragma once

#include "data/Session.h"

#include <QVariant>
#include <sql.h>
#include <sqlext.h>
#include <vector>

namespace vorn {

// What a driver allows of SQLGetData beside bound columns (SQL_GETDATA_EXTENSIONS).
struct GetDataAbilities {
    bool anyColumn = false; // unbound columns before bound ones
    bool bound = false;     // a bound column read again (a value cut at its buffer's end)
    bool block = false;     // with more than one row in the row array
    // The server never returns a value longer than its column's declared size (SQL Server
    // does; SQLite does not), so a bound buffer of that size never cuts a value.
    bool sizesEnforced = false;
    // More than one row per SQLFetch works with this driver.
    bool rowArrays = true;
};

// The bound buffers of one result: column-wise binding with a row array, so one SQLFetch brings
// a block of rows and no cell costs a driver call. Columns of a fixed size (numbers, bit, dates)
// are always bound. Bounded text and binary are bound where the server enforces declared sizes,
// or where the driver can read a value again that was longer than its buffer (SQLite keeps
// longer values than declared); a value cut where it cannot be read again is an error, never a
// silently shortened value. Long values (text, varchar(max), xml,
// image) stay unbound and are read with SQLGetData; a result with such columns fetches one row at
// a time. A driver that refuses the row array or a binding gets no binding at all: every cell is
// then read with SQLGetData as before.
class OdbcRowBlock {
public:
    OdbcRowBlock() = default;
    OdbcRowBlock(const OdbcRowBlock&) = delete;
    OdbcRowBlock& operator=(const OdbcRowBlock&) = delete;

    // Binds the result's columns on the statement; false when nothing could be bound (the caller
    // then reads every cell itself).
    bool bind(SQLHSTMT stmt, const QList<ColumnInfo>& columns, const GetDataAbilities& abilities);
    // Undoes bind(): no column bound, one row per fetch.
    void release(SQLHSTMT stmt);

    bool isActive() const { return !m_columns.empty(); }
    SQLULEN arraySize() const { return m_arraySize; }
    // Rows the last SQLFetch brought.
    SQLULEN rowsFetched() const { return m_rowsFetched; }
    bool isBound(qsizetype column) const { return m_columns[size_t(column)].cType != 0; }
    // The value of a bound column in a row of the block; *cut is set when the value did not fit
    // its buffer (the caller reads it again with SQLGetData).
    QVariant value(qsizetype column, SQLULEN row, bool* cut) const;

    // Rows per block: enough to make a fetch worth its call, few enough to keep the buffers small.
    static constexpr SQLULEN MaxRows = 512;
    static constexpr qsizetype BufferBudget = 1 << 20;

private:
    struct Column {
        FieldKind kind = FieldKind::Unknown;
        SQLSMALLINT cType = 0; // 0: not bound
        SQLLEN width = 0;      // bytes per row in data
        std::vector<char> data;
        std::vector<SQLLEN> indicators;
    };

    std::vector<Column> m_columns;
    SQLULEN m_arraySize = 1;
    SQLULEN m_rowsFetched = 0;
};

} // namespace vorn

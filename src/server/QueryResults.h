#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorn {

// The result of an enumeration (dependencies, locks, files, role members, privilege
// statements, ...): rows of values read by 1-based row and column, the way every pane reads
// them. A position outside the result (row or column) raises EOleException with
// OleCode::OutOfRange instead of reading as 0 or empty text; a NULL reads as 0 / empty text.
// The column positions of each enumeration are named once in EnumerationColumns.h.
class QueryResults {
public:
    QueryResults() = default;
    QueryResults(QStringList columnNames, QList<QVariantList> rows)
        : m_columns(std::move(columnNames))
        , m_rows(std::move(rows)) {}

    int Rows() const { return static_cast<int>(m_rows.size()); }
    int Columns() const { return static_cast<int>(m_columns.size()); }
    QString ColumnName(int column) const { return m_columns.value(column - 1); }
    qint64 GetColumnLong(int row, int column) const;
    QString GetColumnString(int row, int column) const;
    QVariant GetColumn(int row, int column) const;

    const QList<QVariantList>& rows() const { return m_rows; }
    const QStringList& columnNames() const { return m_columns; }
    void appendRow(QVariantList row) { m_rows.append(std::move(row)); }

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
};

} // namespace vorn

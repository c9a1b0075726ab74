#include "server/QueryResults.h"

#include "core/Errors.h"

namespace vorn {

QVariant QueryResults::GetColumn(int row, int column) const {
    if (row < 1 || row > Rows())
        throw EOleException(
            QStringLiteral("Row %1 is outside the result (1 to %2).").arg(row).arg(Rows()),
            OleCode::OutOfRange);
    const QVariantList& values = m_rows.at(row - 1);
    // A result without column names (built from rows alone) is as wide as its rows.
    const qsizetype width = m_columns.isEmpty() ? values.size() : m_columns.size();
    if (column < 1 || column > width)
        throw EOleException(
            QStringLiteral("Column %1 is outside the result (1 to %2).").arg(column).arg(width),
            OleCode::OutOfRange);
    return values.value(column - 1);
}

qint64 QueryResults::GetColumnLong(int row, int column) const {
    const QVariant value = GetColumn(row, column);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

QString QueryResults::GetColumnString(int row, int column) const {
    const QVariant value = GetColumn(row, column);
    return value.isNull() ? QString() : value.toString();
}

} // namespace vorn

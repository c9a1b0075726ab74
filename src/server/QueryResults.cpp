#include "server/QueryResults.h"

namespace vorn {

QVariant QueryResults::GetColumn(int row, int column) const {
    if (row < 1 || row > Rows())
        return {};
    return m_rows.at(row - 1).value(column - 1);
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

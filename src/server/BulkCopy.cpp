#include "server/BulkCopy.h"

#include "core/Errors.h"

namespace vorn {

namespace {
qint64 CheckedRow(qint64 row) {
    if (row < 0)
        throw EOleException(
            QStringLiteral("The row number %1 of a bulk copy is out of range.").arg(row),
            OleCode::Generic);
    return row;
}
} // namespace

void BulkCopy::SetDataFileType(int type) {
    if (type != DataFileType::CommaDelimited && type != DataFileType::TabDelimited &&
        type != DataFileType::SpecialDelimited)
        throw EOleException(
            QStringLiteral("The data file type %1 of a bulk copy is not valid.").arg(type),
            OleCode::Generic);
    m_def.dataFileType = type;
}

void BulkCopy::SetFirstRow(qint64 row) {
    m_def.firstRow = CheckedRow(row);
}

void BulkCopy::SetLastRow(qint64 row) {
    m_def.lastRow = CheckedRow(row);
}

} // namespace vorn

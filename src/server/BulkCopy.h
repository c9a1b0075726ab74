#pragma once

#include "server/ProviderTypes.h"

#include <QString>

namespace vorn {

// How a table's or view's rows are written to a data file: the file, its type (1 commas, 2 tabs,
// 3 the column and row delimiters given here), its format (char, unicode or native) and the range
// of rows (1-based, inclusive; 0 = from the first / to the last). Built client-side and handed
// to ExportData.
class BulkCopy {
public:
    BulkCopy() = default;

    QString DataFilePath() const { return m_def.dataFilePath; }
    void SetDataFilePath(const QString& path) { m_def.dataFilePath = path; }
    int DataFileType() const { return m_def.dataFileType; }
    // Raises EOleException for a type other than 1, 2 or 3.
    void SetDataFileType(int type);
    ExportFormat Format() const { return m_def.format; }
    void SetFormat(ExportFormat format) { m_def.format = format; }
    QString ColumnDelimiter() const { return m_def.columnDelimiter; }
    void SetColumnDelimiter(const QString& delimiter) { m_def.columnDelimiter = delimiter; }
    QString RowDelimiter() const { return m_def.rowDelimiter; }
    void SetRowDelimiter(const QString& delimiter) { m_def.rowDelimiter = delimiter; }
    qint64 FirstRow() const { return m_def.firstRow; }
    // Raises EOleException for a negative row number.
    void SetFirstRow(qint64 row);
    qint64 LastRow() const { return m_def.lastRow; }
    void SetLastRow(qint64 row);

    const BulkCopyDef& Def() const { return m_def; }

private:
    BulkCopyDef m_def;
};

} // namespace vorn

#pragma once

#include <QList>
#include <QString>
#include <array>
#include <memory>

namespace vorn {

class UserDefinedDatatype;

// The base datatypes of SQL Server, in a fixed order: the index is the key of the per-type limit
// tables of the column dialog and of the user datatype dialog's classification. Index 0 stands
// for any name that is not a base type (a user datatype or an unknown name).
inline constexpr std::array<const char*, 27> DatatypeNames{
    "<user defined>", "BIGINT",        "BINARY",    "BIT",        "CHAR",
    "DATETIME",       "DECIMAL",       "FLOAT",     "IMAGE",      "INT",
    "MONEY",          "NCHAR",         "NTEXT",     "NUMERIC",    "NVARCHAR",
    "REAL",           "SMALLDATETIME", "SMALLINT",  "SMALLMONEY", "SQL_VARIANT",
    "SYSNAME",        "TEXT",          "TIMESTAMP", "TINYINT",    "UNIQUEIDENTIFIER",
    "VARBINARY",      "VARCHAR"};

// Position of the name, upper-cased with the user's locale rules, in DatatypeNames; 0 when absent.
int DatatypeIndex(const QString& name);
// Position of the name compared exactly (case-sensitive); 0 when absent.
int DatatypeIndexExact(const QString& name);

// The base type's position (DatatypeIndex) of the user datatype named exactly `name` in the list
// (e.g. a database's UserDefinedDatatypes().items()); 0 when none has the name. A column dialog
// gives a column of a user datatype the limits of its base type this way.
int UserDatatypeBaseIndex(const QList<std::shared_ptr<UserDefinedDatatype>>& userDatatypes,
                          const QString& name);

// "varchar(30)", "numeric(18,2)", "int": a length for the binary and character types, precision
// and scale for decimal and numeric, nothing otherwise. The name keeps the case it was given in.
QString FormatDatatype(const QString& typeName, int length, int precision, int scale);

// Display text of an object type code as the object model reports it ("Table", "Stored proc");
// empty for codes without a text.
QString ObjectTypeName(qint32 code);

// The file the n-th exported object goes to: the path's extension (from the last '.', when the
// file name has one) is taken off the end, "_n" appended, and the extension put back:
// out.txt -> out_1.txt; out -> out_1. Only the end of the path changes, so a folder whose name
// contains the same text is left alone.
QString NumberedFileName(const QString& path, int n);

} // namespace vorn

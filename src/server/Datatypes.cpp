/*
 * Maps type names to their positions in DatatypeNames, formats a type with its length or its
 * precision and scale, turns object type codes into display text and numbers export file names.
 * All lookups are linear scans over small fixed tables, and every miss returns 0 or an empty
 * string rather than raising.
 */
#include "server/Datatypes.h"

#include "server/UserDefinedDatatype.h"

#include <QLocale>
#include <utility>

namespace vorn {

namespace {

// Position 0 is also what a miss returns, so a miss and the first entry look the same to callers.
int indexOf(const QString& name) {
    for (int i = 0; i < static_cast<int>(DatatypeNames.size()); ++i)
        if (name == QLatin1String(DatatypeNames[i]))
            return i;
    return 0;
}

} // namespace

int DatatypeIndex(const QString& name) {
    // Upper-cases with the default QLocale, so "varchar" finds VARCHAR at 26.
    return indexOf(QLocale().toUpper(name));
}

int DatatypeIndexExact(const QString& name) {
    return indexOf(name);
}

int UserDatatypeBaseIndex(const QList<std::shared_ptr<UserDefinedDatatype>>& userDatatypes,
                          const QString& name) {
    // Null entries are skipped and the first exact-case name match wins; its base type is then
    // looked up case-insensitively.
    for (const auto& type : userDatatypes)
        if (type && type->Name() == name)
            return DatatypeIndex(type->BaseType());
    return 0;
}

QString FormatDatatype(const QString& typeName, int length, int precision, int scale) {
    // The switch uses the index but the output keeps typeName as given: ("nvarchar", -1) gives
    // "nvarchar(max)", ("numeric", 0, 18, 2) gives "numeric(18,2)", ("int", 4) gives "int".
    switch (DatatypeIndex(typeName)) {
    case 2:  // BINARY
    case 4:  // CHAR
    case 11: // NCHAR
    case 14: // NVARCHAR
    case 25: // VARBINARY
    case 26: // VARCHAR
        // A length of -1 is the declared "max" of the large value types.
        if (length < 0)
            return QStringLiteral("%1(max)").arg(typeName);
        // A length of 0 is printed as given, e.g. "char(0)".
        return QStringLiteral("%1(%2)").arg(typeName).arg(length);
    case 6:  // DECIMAL
    case 13: // NUMERIC
        return QStringLiteral("%1(%2,%3)").arg(typeName).arg(precision).arg(scale);
    default:
        return typeName;
    }
}

QString ObjectTypeName(qint32 code) {
    static const std::pair<qint32, const char*> names[] = {
        {0x0, "Application"},
        {0x1, "User datatype"},
        {0x2, "System table"},
        {0x4, "View"},
        {0x8, "Table"},
        {0x10, "Stored proc"},
        {0x40, "Default"},
        {0x80, "Rule"},
        {0x100, "Trigger"},
        {0x1000, "Sys datatype"},
        {0x11FD, "All db user objects"},
        {0x11FF, "All db objects"},
        {0x13FF, "All but sys objects"},
        {0x2000, "User"},
        {0x3000, "Group"},
        {0x4000, "Index"},
        {0x5000, "Key"},
        {0x6000, "Column"},
        {0x7000, "DB Object"},
        {0x8000, "DB Option"},
        {0x9000, "Proc param"},
        {0xA000, "Permission"},
        {0xB000, "Integrated security"},
        {0xC000, "Check"},
        {0xD000, "DRI default"},
        {0x20000, "SQL Server"},
        {0x21000, "Database"},
        {0x22000, "backup device"},
        {0x23000, "Login"},
        {0x24000, "Language"},
        {0x25000, "Remote server"},
        {0x26000, "Remote login"},
        {0x27000, "Configuration"},
        {0x28000, "Config value"},
        {0x29000, "Query results"},
        {0x2A000, "Transaction log"},
        {0x2B000, "Registry"},
        {0x2C000, "Transfer"},
        {0x2D000, "Backup"},
        {0x2E000, "Auto property"},
        {0x2F000, "Server group"},
        {0x31000, "Registered server"},
        {0x32000, "Bulk copy"},
        {0x33000, "File group"},
        {0x34000, "DB File"},
        {0x35000, "Log File"},
        {0x36000, "Server role"},
        {0x37000, "Database role"},
        {0x38000, "Restore"},
        {0x39000, "Linked server"},
        {0x40000, "Linked server login"},
        {0x41000, "Full text catalog"},
        {0x42000, "Full text service"},
        {0x101000, "Trans publication"},
        {0x102000, "Trans article"},
        {0x205000, "Job"},
        {0x206000, "Job step"},
    };
    // Only exact codes match: a code combining two entries, such as 0x8 | 0x4, has no text and
    // returns empty.
    for (const auto& [value, text] : names)
        if (value == code)
            return QString::fromLatin1(text);
    return {};
}

QString NumberedFileName(const QString& path, int n) {
    // lastIndexOf gives -1 when absent, and only '/' counts as a folder separator. For
    // "/data/v1.2/out" with n = 3 the dot lies before the slash, giving "/data/v1.2/out_3"; for
    // "a.tar.gz" only ".gz" is moved, giving "a.tar_3.gz".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A '.' before the last '/' belongs to a folder, not to the file's extension.
    const qsizetype extensionStart = dot > slash ? dot : path.size();
    return path.left(extensionStart) + QLatin1Char('_') + QString::number(n) +
           path.mid(extensionStart);
}

} // namespace vorn

#include "server/sandbox/SandboxCodeCatalog.h"

#include <QDateTime>
#include <array>

namespace vorn::sandbox::code {

namespace {

// name, nulls, numeric, variable, max chars, max length, identity, takes length, storage,
// precision, scale
constexpr std::array<SystemTypeInfo, 26> systemTypes{{
    {"bigint", true, false, false, 0, 8, true, false, 8, 19, 0},
    {"binary", true, false, false, 0, 8000, false, true, 1, 0, 0},
    {"bit", true, false, false, 0, 1, false, false, 1, 1, 0},
    {"char", true, false, false, 8000, 8000, false, true, 1, 0, 0},
    {"datetime", true, false, false, 0, 8, false, false, 8, 23, 3},
    {"decimal", true, true, false, 0, 17, true, false, 17, 38, 0},
    {"float", true, false, false, 0, 8, false, false, 8, 53, 0},
    {"image", true, false, false, 0, 2147483647, false, false, 16, 0, 0},
    {"int", true, false, false, 0, 4, true, false, 4, 10, 0},
    {"money", true, false, false, 0, 8, false, false, 8, 19, 4},
    {"nchar", true, false, false, 4000, 8000, false, true, 2, 0, 0},
    {"ntext", true, false, false, 1073741823, 2147483646, false, false, 16, 0, 0},
    {"numeric", true, true, false, 0, 17, true, false, 17, 38, 0},
    {"nvarchar", true, false, true, 4000, 8000, false, true, 2, 0, 0},
    {"real", true, false, false, 0, 4, false, false, 4, 24, 0},
    {"smalldatetime", true, false, false, 0, 4, false, false, 4, 16, 0},
    {"smallint", true, false, false, 0, 2, true, false, 2, 5, 0},
    {"smallmoney", true, false, false, 0, 4, false, false, 4, 10, 4},
    {"sql_variant", true, false, false, 0, 8016, false, false, 8016, 0, 0},
    {"sysname", false, false, true, 128, 256, false, false, 256, 0, 0},
    {"text", true, false, false, 2147483647, 2147483647, false, false, 16, 0, 0},
    {"timestamp", false, false, false, 0, 8, false, false, 8, 0, 0},
    {"tinyint", true, false, false, 0, 1, true, false, 1, 3, 0},
    {"uniqueidentifier", true, false, false, 0, 16, false, false, 16, 0, 0},
    {"varbinary", true, false, true, 0, 8000, false, true, 1, 0, 0},
    {"varchar", true, false, true, 8000, 8000, false, true, 1, 0, 0},
}};

// Bytes a decimal or numeric of this precision takes.
int DecimalLength(int precision) {
    if (precision <= 9)
        return 5;
    if (precision <= 19)
        return 9;
    if (precision <= 28)
        return 13;
    return 17;
}

} // namespace

std::span<const SystemTypeInfo> SystemTypes() {
    return systemTypes;
}

const SystemTypeInfo* FindSystemType(const QString& name) {
    for (const SystemTypeInfo& type : systemTypes)
        if (name.compare(QLatin1StringView(type.name), Qt::CaseInsensitive) == 0)
            return &type;
    return nullptr;
}

std::optional<ResolvedType> ResolveType(SqliteDb& db, const TypeDecl& type) {
    ResolvedType resolved;
    if (const SystemTypeInfo* info = FindSystemType(type.name)) {
        resolved.name = QString::fromLatin1(info->name);
        if (info->takesLength) {
            // A length left out is 1, as in a declaration; max is kept as -1.
            const int characters = type.length == -1 ? 1 : type.length;
            resolved.length = characters == -2 ? -1 : characters * info->storageLength;
        } else if (info->isNumeric) {
            resolved.precision = type.precision > 0 ? type.precision : 18;
            resolved.scale = type.scale > 0 ? type.scale : 0;
            resolved.length = DecimalLength(resolved.precision);
        } else {
            resolved.length = info->storageLength;
            resolved.precision = info->precision;
            resolved.scale = info->scale;
        }
        return resolved;
    }
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT name, base_type, length, precision, scale, nullable FROM sb_types "
                       "WHERE name = ?"),
        {type.name});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = rows.first();
    resolved.name = row.at(0).toString();
    resolved.isUserType = true;
    resolved.allowNulls = row.at(5).toBool();
    const SystemTypeInfo* base = FindSystemType(row.at(1).toString());
    const int length = row.at(2).toInt();
    resolved.length = base && base->takesLength ? length * base->storageLength : length;
    resolved.precision = row.at(3).toInt();
    resolved.scale = row.at(4).toInt();
    return resolved;
}

std::optional<ObjectRow> FindObject(SqliteDb& db, const QString& owner, const QString& name,
                                    const QStringList& types, const QString& preferredOwner) {
    QStringList marks;
    QVariantList values{name};
    for (const QString& type : types) {
        marks.append(QStringLiteral("?"));
        values.append(type);
    }
    const QString sql =
        QStringLiteral("SELECT id, name, owner, type FROM sb_objects WHERE name = ? "
                       "AND type IN (%1) ORDER BY owner")
            .arg(marks.join(QLatin1Char(',')));
    const QList<QVariantList> rows = db.rows(sql, values);
    auto toRow = [](const QVariantList& row) {
        return ObjectRow{row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toString(),
                         row.at(3).toString()};
    };
    const QStringList owners =
        owner.isEmpty() ? QStringList{preferredOwner, QStringLiteral("dbo")} : QStringList{owner};
    for (const QString& wanted : owners)
        for (const QVariantList& row : rows)
            if (row.at(2).toString().compare(wanted, Qt::CaseInsensitive) == 0)
                return toRow(row);
    if (owner.isEmpty() && rows.size() == 1)
        return toRow(rows.first());
    return std::nullopt;
}

int ObjectTypeCode(const QString& type) {
    if (type == QLatin1String("U"))
        return 0x8;
    if (type == QLatin1String("S"))
        return 0x2;
    if (type == QLatin1String("V"))
        return 0x4;
    if (type == QLatin1String("P") || type == QLatin1String("X"))
        return 0x10;
    if (type == QLatin1String("TR"))
        return 0x100;
    if (type == QLatin1String("D"))
        return 0x40;
    if (type == QLatin1String("R"))
        return 0x80;
    return 0;
}

QString NowText() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace vorn::sandbox::code

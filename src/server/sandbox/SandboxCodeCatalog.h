#pragma once

#include "core/CodeText.h"
#include "server/sandbox/SqliteDb.h"

#include <QString>
#include <optional>
#include <span>

// Catalog helpers shared by the sandbox's code area (views, procedures, defaults, rules,
// datatypes, bindings and the system procedures that work on them).
namespace vorn::sandbox::code {

// A base datatype as the server reports it.
struct SystemTypeInfo {
    const char* name;
    bool allowNulls;
    bool isNumeric;
    bool isVariableLength;
    int maximumChar;
    int maximumLength;
    bool allowIdentity;
    bool takesLength;
    int storageLength; // bytes of a fixed-size value; per character for takesLength types
    int precision;
    int scale;
};

std::span<const SystemTypeInfo> SystemTypes();
// The base type of that name (any letter case); null for other names.
const SystemTypeInfo* FindSystemType(const QString& name);

// A declared type made concrete: base or user datatype name, storage length in bytes,
// precision, scale, and (user datatypes) whether it allows nulls.
struct ResolvedType {
    QString name;
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool allowNulls = true;
    bool isUserType = false;
};
std::optional<ResolvedType> ResolveType(SqliteDb& db, const TypeDecl& type);

struct ObjectRow {
    qint64 id = 0;
    QString name;
    QString owner;
    QString type; // sysobjects letters: U, S, V, P, X, D, R, TR, ...
};

// The object of one of `types` named `name` with `owner`; an empty owner finds the one of
// `preferredOwner`, then of dbo, then the only one of that name.
std::optional<ObjectRow> FindObject(SqliteDb& db, const QString& owner, const QString& name,
                                    const QStringList& types,
                                    const QString& preferredOwner = QStringLiteral("dbo"));

// The object type code the model reports for a sysobjects type (8 table, 4 view, ...).
int ObjectTypeCode(const QString& type);

// The creation time stamp the catalog keeps.
QString NowText();

} // namespace vorn::sandbox::code

namespace vorn::sandbox::code {

// A view's rows as SQLite can read them: a SQLite view named like a data table
// (DataTableName(owner, name)) over the data tables and views the body names, with the few
// T-SQL spellings SQLite does not know rewritten. A body SQLite cannot run gets no such view
// (its definition and catalog are kept all the same).
void CreateDataView(SqliteDb& db, const QString& owner, const QString& name,
                    const QList<CodeToken>& tokens, int bodyToken);
void DropDataView(SqliteDb& db, const QString& owner, const QString& name);

} // namespace vorn::sandbox::code

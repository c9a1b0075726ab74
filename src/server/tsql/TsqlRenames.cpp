// Renaming objects: sp_rename inside the object's database for what lives in a schema or a
// table, the statements of their own for databases, logins, users, roles, file groups and files.
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

const QString kMaster = QStringLiteral("master");

// sp_rename parses its @objname: each part bracket-quoted, so a part holding dots or brackets
// stays one part.
QString Parts(const QStringList& parts) {
    QStringList quoted;
    for (const QString& part : parts)
        if (!part.isEmpty())
            quoted.append(QuoteName(part));
    return quoted.join(QLatin1Char('.'));
}

// A Unicode string literal with its quotes doubled (ALTER DATABASE takes file names as
// literals, never as variables).
QString Literal(const QString& text) {
    return QStringLiteral("N'%1'").arg(
        QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
}

} // namespace

void TsqlProvider::rename(ObjectKind kind, const ObjectRef& ref, const QString& newName) {
    const auto spRename = [&](const QString& objectName, const char* objectType) {
        changeIn(ref.database, Stmt::Rename, {},
                 {{"@objname", objectName},
                  {"@newname", newName},
                  {"@objtype", QLatin1String(objectType)}});
    };
    const QString tableOwner = ref.parentOwner;
    switch (kind) {
    case ObjectKind::Table:
    case ObjectKind::View:
    case ObjectKind::StoredProcedure:
    case ObjectKind::Default:
    case ObjectKind::Rule:
        spRename(Parts({ref.owner, ref.name}), "OBJECT");
        return;
    case ObjectKind::Trigger:
    case ObjectKind::Check:
    case ObjectKind::ForeignKey:
        // Triggers and constraints live in their table's schema.
        spRename(Parts({ref.owner.isEmpty() ? tableOwner : ref.owner, ref.name}), "OBJECT");
        return;
    case ObjectKind::Index:
        // An index behind a PRIMARY KEY or UNIQUE constraint takes the constraint along.
        spRename(Parts({tableOwner, ref.parentName, ref.name}), "INDEX");
        return;
    case ObjectKind::Column:
        spRename(Parts({tableOwner, ref.parentName, ref.name}), "COLUMN");
        return;
    case ObjectKind::UserDatatype:
        spRename(Parts({ref.owner, ref.name}), "USERDATATYPE");
        return;
    case ObjectKind::Database:
        forgetDatabaseSession(ref.name);
        changeIn(kMaster, Stmt::RenameDatabase, {QuoteName(ref.name), QuoteName(newName)},
                 {{"@name", ref.name}, {"@newname", newName}});
        return;
    case ObjectKind::Login:
        changeIn(kMaster, Stmt::RenameLogin, {QuoteName(ref.name), QuoteName(newName)});
        return;
    case ObjectKind::User:
        changeIn(ref.database, Stmt::RenameUser, {QuoteName(ref.name), QuoteName(newName)});
        return;
    case ObjectKind::DatabaseRole:
        changeIn(ref.database, Stmt::RenameDatabaseRole, {QuoteName(ref.name), QuoteName(newName)},
                 {{"@name", ref.name}});
        return;
    case ObjectKind::FileGroup:
        require(Feature::FileGroupChanges, QStringLiteral("Renaming file groups"));
        changeIn(kMaster, Stmt::RenameFileGroup,
                 {QuoteName(ref.database), QuoteName(ref.name), QuoteName(newName)});
        return;
    case ObjectKind::DBFile:
    case ObjectKind::LogFile:
        require(kind == ObjectKind::LogFile ? Feature::LogFileChanges : Feature::DataFileChanges,
                QStringLiteral("Renaming files"));
        changeIn(kMaster, Stmt::RenameFile,
                 {QuoteName(ref.database), Literal(ref.name), Literal(newName)});
        return;
    default:
        break;
    }
    // Full-text catalogs, fixed server roles and system datatypes have no statement that renames
    // them on any version.
    throw EOleException(QStringLiteral("'%1' cannot be renamed on SQL Server.").arg(ref.name),
                        OleCode::NotImplemented);
}

} // namespace vorn::tsql

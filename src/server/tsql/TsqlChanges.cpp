// Dropping objects, changing their properties and creating code objects from their text.
#include "core/CodeText.h"
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/tsql/TsqlProvider.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql {

namespace {

QString TwoPart(const QString& owner, const QString& name) {
    return owner.isEmpty() ? QuoteName(name)
                           : QuoteName(owner) + QLatin1Char('.') + QuoteName(name);
}

QString TableOf(const ObjectRef& ref) {
    return TwoPart(ref.parentOwner, ref.parentName);
}

const QString kMaster = QStringLiteral("master");

} // namespace

void TsqlProvider::drop(ObjectKind kind, const ObjectRef& ref) {
    const Values name{{"@name", ref.name}};
    const QString object = TwoPart(ref.owner, ref.name);
    switch (kind) {
    case ObjectKind::Table:
        changeIn(ref.database, Stmt::DropTable, {object});
        return;
    case ObjectKind::View:
        changeIn(ref.database, Stmt::DropView, {object});
        return;
    case ObjectKind::StoredProcedure:
        changeIn(ref.database, Stmt::DropProcedure, {object});
        return;
    case ObjectKind::Default:
        changeIn(ref.database, Stmt::DropDefault, {object});
        return;
    case ObjectKind::Rule:
        changeIn(ref.database, Stmt::DropRule, {object});
        return;
    case ObjectKind::Trigger:
        // A trigger lives in its table's schema.
        changeIn(ref.database, Stmt::DropTrigger,
                 {TwoPart(ref.owner.isEmpty() ? ref.parentOwner : ref.owner, ref.name)});
        return;
    case ObjectKind::Index:
        changeIn(ref.database, Stmt::DropIndex, {TableOf(ref), QuoteName(ref.name)},
                 {{"@name", ref.name}, {"@table", TableOf(ref)}});
        return;
    case ObjectKind::Check:
    case ObjectKind::ForeignKey:
        changeIn(ref.database, Stmt::DropConstraint, {TableOf(ref), QuoteName(ref.name)});
        return;
    case ObjectKind::Column:
        changeIn(ref.database, Stmt::DropColumn, {TableOf(ref), QuoteName(ref.name)});
        return;
    case ObjectKind::UserDatatype:
        changeIn(ref.database, Stmt::DropUserDatatype, {object}, name);
        return;
    case ObjectKind::User:
        changeIn(ref.database, Stmt::DropUser, {QuoteName(ref.name)}, name);
        return;
    case ObjectKind::DatabaseRole:
        changeIn(ref.database, Stmt::DropDatabaseRole, {QuoteName(ref.name)}, name);
        return;
    case ObjectKind::FullTextCatalog:
        changeIn(ref.database, Stmt::DropFullTextCatalog, {QuoteName(ref.name)}, name);
        return;
    case ObjectKind::Login:
        changeIn(kMaster, Stmt::DropLogin, {QuoteName(ref.name)}, name);
        return;
    case ObjectKind::Database:
        forgetDatabaseSession(ref.name);
        changeIn(kMaster, Stmt::DropDatabase, {QuoteName(ref.name)});
        return;
    case ObjectKind::FileGroup:
        require(Feature::FileGroupChanges, QStringLiteral("Dropping file groups"));
        changeIn(kMaster, Stmt::DropFileGroup, {QuoteName(ref.database), QuoteName(ref.name)});
        return;
    case ObjectKind::DBFile:
    case ObjectKind::LogFile:
        require(kind == ObjectKind::LogFile ? Feature::LogFileChanges : Feature::DataFileChanges,
                kind == ObjectKind::LogFile ? QStringLiteral("Removing log files")
                                            : QStringLiteral("Removing data files"));
        changeIn(kMaster, Stmt::DropFile, {QuoteName(ref.database), QuoteName(ref.name)});
        return;
    default:
        throw EOleException(QStringLiteral("This object cannot be dropped."),
                            OleCode::NotImplemented);
    }
}

void TsqlProvider::createCodeObject(ObjectKind, const ObjectRef& ref, const QString& text) {
    // The statement must start its batch; run by the database's sp_executesql it is one.
    executeTextIn(ref.database, text, {});
}

void TsqlProvider::setProperty(ObjectKind kind, const ObjectRef& ref, Property property,
                               const QVariant& value) {
    const Values name{{"@name", ref.name}};
    switch (property) {
    case Property::CompatibilityLevel: {
        bool ok = false;
        const int level = value.toInt(&ok);
        if (!ok || level <= 0)
            throw EOleException(
                QStringLiteral("'%1' is not a compatibility level.").arg(value.toString()),
                OleCode::Generic);
        changeIn(kMaster, Stmt::SetCompatibilityLevel,
                 {QuoteName(ref.name), QString::number(level)},
                 {{"@name", ref.name}, {"@level", level}});
        return;
    }
    case Property::CheckEnforced:
    case Property::ForeignKeyEnabled:
        // Re-enabling checks new rows only, as for a check constraint.
        changeIn(ref.database, Stmt::SetCheckEnforced,
                 {TableOf(ref), QuoteName(ref.name),
                  value.toBool() ? QStringLiteral("CHECK") : QStringLiteral("NOCHECK")});
        return;
    case Property::TriggerEnabled:
        changeIn(ref.database, Stmt::SetTriggerEnabled,
                 {TableOf(ref), QuoteName(ref.name),
                  value.toBool() ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")});
        return;
    case Property::FileGroupDefault:
        require(Feature::FileGroupChanges, QStringLiteral("Changing file groups"));
        // A file group stops being the default only when another becomes it.
        if (value.toBool())
            changeIn(kMaster, Stmt::SetFileGroupDefault,
                     {QuoteName(ref.database), QuoteName(ref.name)});
        return;
    case Property::FileGroupReadOnly: {
        require(Feature::FileGroupChanges, QStringLiteral("Changing file groups"));
        const bool modern = dialectVersion() >= 9;
        const QString option =
            value.toBool() ? (modern ? QStringLiteral("READ_ONLY") : QStringLiteral("READONLY"))
                           : (modern ? QStringLiteral("READ_WRITE") : QStringLiteral("READWRITE"));
        changeIn(kMaster, Stmt::SetFileGroupReadOnly,
                 {QuoteName(ref.database), QuoteName(ref.name), option});
        return;
    }
    case Property::DefaultDatabase:
        changeIn(kMaster, Stmt::SetDefaultDatabase,
                 {QuoteName(ref.name), QuoteName(value.toString())},
                 {{"@name", ref.name}, {"@value", value.toString()}});
        return;
    case Property::Language:
        changeIn(kMaster, Stmt::SetLanguage, {QuoteName(ref.name), QuoteName(value.toString())},
                 {{"@name", ref.name}, {"@value", value.toString()}});
        return;
    case Property::DenyNTLogin:
        require(Feature::WindowsLogins);
        changeIn(kMaster, value.toBool() ? Stmt::DenyLogin : Stmt::GrantLogin,
                 {QuoteName(ref.name)}, name);
        return;
    case Property::ObjectText: {
        // The new text replaces the object's: a CREATE statement is run as the ALTER of the
        // same object, so permissions and dependants stay.
        QString text = value.toString();
        const QList<CodeToken> tokens = CodeTokens(text);
        if (!tokens.isEmpty() && tokens.first().isWord(QLatin1StringView("CREATE")))
            text.replace(tokens.first().start, tokens.first().end - tokens.first().start,
                         QStringLiteral("ALTER"));
        executeTextIn(ref.database, text, {});
        return;
    }
    case Property::DeclaredDefault: {
        const QStringList parts = value.toStringList();
        changeIn(ref.database, Stmt::SetDeclaredDefault, {},
                 {{"@table", TableOf(ref)},
                  {"@tablename", TableOf(ref)},
                  {"@column", ref.name},
                  {"@constraint", parts.value(0)},
                  {"@expression", parts.value(1).trimmed()}});
        return;
    }
    }
    Q_UNUSED(kind);
    throw EOleException(QStringLiteral("This property cannot be changed."),
                        OleCode::PropertyReadOnly);
}

} // namespace vorn::tsql

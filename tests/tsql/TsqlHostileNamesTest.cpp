// Names holding ], ', ; and -- through every kind of statement the T-SQL provider sends: each
// name reaches the server bracket-quoted (] doubled), as a literal with ' doubled where the
// syntax takes only a literal, or as a parameter value; never as text of its own.
#include "TsqlFixture.h"
#include "core/Errors.h"
#include "core/QuoteName.h"

#include <functional>

namespace vorn::tsql::test {
namespace {

// Holds a closing bracket, a quote, a semicolon, a statement and a comment marker. The checks
// below search for its DROP TABLE t part left over after every allowed quoted form has been cut
// out.
const QString kHostile = QStringLiteral("x]'; DROP TABLE t; --");

// `text` with every legitimate form of the hostile name taken out: bracket-quoted, and as a
// Unicode literal with its quotes doubled. What is left must not hold the name's payload.
QString WithoutQuotedForms(QString text) {
    // Removes four forms: the bracket-quoted name, N'...' with quotes doubled, that literal with
    // its quotes doubled again, and the bracket-quoted form with quotes doubled, as a name quoted
    // inside the sp_executesql literal appears. A name sent in brackets with its ] left single
    // matches none of these, so the payload survives the removal and the check fails.
    const QString literal = QStringLiteral("N'%1'").arg(
        QString(kHostile).replace(QLatin1Char('\''), QStringLiteral("''")));
    // Inside the sp_executesql literal the quotes of a literal are doubled once more.
    const QString literalInLiteral =
        QString(literal).replace(QLatin1Char('\''), QStringLiteral("''"));
    return text.remove(QuoteName(kHostile))
        .remove(literalInLiteral)
        .remove(literal)
        .remove(QString(QuoteName(kHostile)).replace(QLatin1Char('\''), QStringLiteral("''")));
}

// Uses the fixture's scripted session. expectQuoted compares the session's call list before and
// after one operation.
class TsqlHostileNamesTest : public TsqlFixture {
protected:
    // Runs `operation`, then checks every statement it sent: the payload appears only quoted,
    // and the packed or plain values travel as parameters.
    void expectQuoted(const char* what, const std::function<void()>& operation) {
        SCOPED_TRACE(what);
        const qsizetype before = script->calls.size();
        // Only NotImplemented counts as a refusal. Other EOleException codes are treated as having
        // sent something, and any other exception type is not caught here.
        bool refused = false;
        try {
            operation();
        } catch (const EOleException& e) {
            // What a version or kind cannot do is refused before anything is sent; an empty
            // answer may be refused after the statement went out.
            refused = e.errorCode() == OleCode::NotImplemented;
        }
        // A refusal must send nothing at all, so no half-built statement goes out. Any other
        // outcome must have sent at least one statement for the scan to examine.
        if (refused)
            EXPECT_EQ(script->calls.size(), before);
        else
            EXPECT_GT(script->calls.size(), before);
        // Scans every statement the operation sent, not just the last, so a payload in any one of
        // several statements is caught.
        for (const SessionScript::Call& call : script->calls.mid(before))
            EXPECT_FALSE(WithoutQuotedForms(call.text).contains(QLatin1String("DROP TABLE t")))
                << call.text.toStdString();
    }
};

// Runs every listed operation, plus a drop and a rename of every kind, on versions 8, 10 and 16,
// with all names set to kHostile.
TEST_F(TsqlHostileNamesTest, EveryKindOfStatementQuotesNamesOrPassesThemAsValues) {
    // object fills the first three fields; child fills the first, third, fourth and fifth;
    // principal the first and third; server only the third.
    const ObjectRef object{kHostile, kHostile, kHostile, {}, {}};
    const ObjectRef child{kHostile, {}, kHostile, kHostile, kHostile};
    const ObjectRef principal{kHostile, {}, kHostile, {}, {}};
    const ObjectRef server{{}, {}, kHostile, {}, {}};
    // The definitions carry kHostile in their name, owner, type, file and file-group fields.
    // Default text, check text and the base type stay plain, so only names carry the payload.
    ColumnDef column;
    column.name = kHostile;
    column.datatype = kHostile;
    column.declaredDefaultName = kHostile;
    column.declaredDefaultText = QStringLiteral("(0)");
    column.inPrimaryKey = true;
    IndexDef index;
    index.name = kHostile;
    index.columns = {kHostile};
    index.fileGroup = kHostile;
    IndexDef key = index;
    key.type = IndexType::PrimaryKey;
    CheckDef check;
    check.name = kHostile;
    check.text = QStringLiteral("(1 = 1)");
    check.checked = false;
    ForeignKeyDef foreignKey;
    foreignKey.name = kHostile;
    foreignKey.referencedOwner = kHostile;
    foreignKey.referencedTable = kHostile;
    foreignKey.columns = {kHostile};
    foreignKey.referencedColumns = {kHostile};
    foreignKey.enabled = false;
    TableDef table;
    table.owner = kHostile;
    table.name = kHostile;
    table.fileGroup = kHostile;
    table.textFileGroup = kHostile;
    UserDatatypeDef type;
    type.owner = kHostile;
    type.name = kHostile;
    type.baseType = QStringLiteral("nvarchar");
    type.length = 10;
    UserDef user{kHostile, kHostile, true, false, kHostile};
    DatabaseRoleDef role{kHostile, false, false, {}};
    DatabaseRoleDef appRole{kHostile, true, false, kHostile};
    LoginDef login;
    login.name = kHostile;
    login.password = kHostile;
    login.defaultDatabase = kHostile;
    login.language = kHostile;
    DBFileDef file;
    file.name = kHostile;
    file.physicalName = kHostile;
    file.fileGroup = kHostile;
    DatabaseDef database;
    database.name = kHostile;
    const NameFilter filter{kHostile, kHostile};

    // Each entry pairs a trace label with one provider call. An entry may throw, and expectQuoted
    // decides whether the outcome counts as a refusal.
    const std::pair<const char*, std::function<void()>> operations[] = {
        // Lists and reads.
        {"databases",
         [&] {
             provider.databases({{}, kHostile});
         }},
        {"logins",
         [&] {
             provider.logins({{}, kHostile});
         }},
        {"tables", [&] { provider.tables(kHostile, filter); }},
        {"views", [&] { provider.views(kHostile, filter); }},
        {"procedures", [&] { provider.storedProcedures(kHostile, filter); }},
        {"user datatypes", [&] { provider.userDatatypes(kHostile, filter); }},
        {"users", [&] { provider.users(kHostile, filter); }},
        {"roles", [&] { provider.databaseRoles(kHostile, filter); }},
        {"data files", [&] { provider.dataFiles(kHostile, kHostile); }},
        {"space", [&] { provider.databaseSpace(kHostile); }},
        {"columns", [&] { provider.columns(object); }},
        {"indexes", [&] { provider.indexes(object); }},
        {"foreign keys", [&] { provider.foreignKeys(object); }},
        {"several tables",
         [&] {
             // Two hostile table references in one call, so a statement covering several tables
             // must quote each one.
             provider.tableChildren(kHostile, {object, object});
         }},
        {"login's user", [&] { provider.loginUserName(kHostile, kHostile); }},
        // Creates.
        {"create database", [&] { provider.createDatabase(database, {file}, {file}); }},
        {"create login", [&] { provider.createLogin(login); }},
        {"create table", [&] { provider.createTable(kHostile, table, {column}); }},
        {"add column", [&] { provider.addColumn(object, column); }},
        {"create index", [&] { provider.createIndex(object, index); }},
        {"add key", [&] { provider.createIndex(object, key); }},
        {"add check", [&] { provider.addCheck(object, check); }},
        {"add foreign key", [&] { provider.addForeignKey(object, foreignKey); }},
        {"create type", [&] { provider.createUserDatatype(kHostile, type); }},
        {"create user", [&] { provider.createUser(kHostile, user); }},
        {"create role", [&] { provider.createDatabaseRole(kHostile, role); }},
        {"create application role", [&] { provider.createDatabaseRole(kHostile, appRole); }},
        {"create file group", [&] { provider.createFileGroup(kHostile, {kHostile}); }},
        {"add data file", [&] { provider.addDataFile(kHostile, file); }},
        {"add log file", [&] { provider.addLogFile(kHostile, file); }},
        // Alters.
        {"compatibility",
         [&] {
             provider.setProperty(ObjectKind::Database, server, Property::CompatibilityLevel, 90);
         }},
        {"check enforced",
         [&] { provider.setProperty(ObjectKind::Check, child, Property::CheckEnforced, false); }},
        {"trigger enabled",
         [&] { provider.setProperty(ObjectKind::Trigger, child, Property::TriggerEnabled, true); }},
        {"default file group",
         [&] {
             provider.setProperty(ObjectKind::FileGroup, principal, Property::FileGroupDefault,
                                  true);
         }},
        {"read-only file group",
         [&] {
             provider.setProperty(ObjectKind::FileGroup, principal, Property::FileGroupReadOnly,
                                  true);
         }},
        {"default database",
         [&] {
             provider.setProperty(ObjectKind::Login, server, Property::DefaultDatabase, kHostile);
         }},
        {"language",
         [&] { provider.setProperty(ObjectKind::Login, server, Property::Language, kHostile); }},
        {"deny login",
         [&] { provider.setProperty(ObjectKind::Login, server, Property::DenyNTLogin, true); }},
        {"declared default",
         [&] {
             // The first element, a name, is hostile; the text (0) is plain.
             provider.setProperty(ObjectKind::Column, child, Property::DeclaredDefault,
                                  QStringList{kHostile, QStringLiteral("(0)")});
         }},
        {"password", [&] { provider.setLoginPassword(kHostile, kHostile, kHostile); }},
        // Membership.
        {"add role member",
         [&] { provider.addRoleMember(ObjectKind::DatabaseRole, principal, kHostile); }},
        {"drop role member",
         [&] { provider.dropRoleMember(ObjectKind::DatabaseRole, principal, kHostile); }},
        {"add server role member",
         [&] { provider.addRoleMember(ObjectKind::ServerRole, server, kHostile); }},
        {"drop server role member",
         [&] { provider.dropRoleMember(ObjectKind::ServerRole, server, kHostile); }},
        // Bindings.
        {"bind default",
         [&] { provider.bindToColumn(ObjectKind::Default, object, object, kHostile); }},
        {"bind rule", [&] { provider.bindToColumn(ObjectKind::Rule, object, object, kHostile); }},
        {"unbind default",
         [&] { provider.unbindFromColumn(ObjectKind::Default, object, kHostile); }},
        {"bind rule to type",
         [&] { provider.bindToDatatype(ObjectKind::Rule, object, kHostile, true); }},
        {"unbind rule from type",
         [&] { provider.unbindFromDatatype(ObjectKind::Rule, kHostile, kHostile, false); }},
        // Maintenance and procedures.
        {"rebuild indexes",
         [&] {
             provider.maintain(ObjectKind::Table, object, Maintenance::RebuildIndexes, {0, 80});
         }},
        {"rebuild index",
         [&] { provider.maintain(ObjectKind::Index, child, Maintenance::RebuildIndex); }},
        {"statistics",
         [&] { provider.maintain(ObjectKind::Index, child, Maintenance::UpdateStatistics); }},
        {"check table",
         [&] { provider.maintain(ObjectKind::Table, object, Maintenance::CheckTable); }},
        {"check index",
         [&] { provider.maintain(ObjectKind::Index, child, Maintenance::CheckIndex); }},
        {"check file group",
         [&] {
             provider.maintain(ObjectKind::FileGroup, principal, Maintenance::CheckFileGroup,
                               {true});
         }},
        {"recompile",
         [&] { provider.maintain(ObjectKind::Table, object, Maintenance::Recompile); }},
        {"truncate", [&] { provider.maintain(ObjectKind::Table, object, Maintenance::Truncate); }},
        {"shrink",
         [&] {
             provider.maintain(ObjectKind::LogFile, principal, Maintenance::ShrinkLogFile, {1, 0});
         }},
        {"stored procedure",
         [&] {
             // The procedure name is fixed plain text. The database and both argument values are
             // hostile.
             provider.execStoredProc(kHostile, QStringLiteral("dbo.sp_x"), {kHostile, kHostile});
         }},
        // Enumerations.
        {"dependencies",
         [&] { provider.enumerate(ObjectKind::Table, object, Enumeration::Dependencies, {0}); }},
        {"permissions",
         [&] {
             provider.enumerate(ObjectKind::Table, object, Enumeration::Permissions,
                                {63, kHostile});
         }},
        {"role members",
         [&] {
             provider.enumerate(ObjectKind::DatabaseRole, principal, Enumeration::RoleMembers);
         }},
        {"database logins",
         [&] { provider.enumerate(ObjectKind::Database, server, Enumeration::DatabaseLogins); }},
        {"nt groups",
         [&] {
             provider.enumerate(ObjectKind::Database, server, Enumeration::DatabaseNTGroups,
                                {kHostile});
         }},
        {"bound columns",
         [&] { provider.enumerate(ObjectKind::UserDatatype, object, Enumeration::BoundColumns); }},
        {"login's roles",
         [&] { provider.enumerate(ObjectKind::Login, server, Enumeration::LoginDatabaseRoles); }},
        {"login's server roles",
         [&] { provider.enumerate(ObjectKind::Login, server, Enumeration::LoginServerRoles); }},
    };
    // Each of these kinds is dropped, and then renamed to kHostile, on every version.
    const ObjectKind drops[] = {
        ObjectKind::Table,        ObjectKind::View,         ObjectKind::StoredProcedure,
        ObjectKind::Default,      ObjectKind::Rule,         ObjectKind::Trigger,
        ObjectKind::Index,        ObjectKind::Check,        ObjectKind::ForeignKey,
        ObjectKind::Column,       ObjectKind::UserDatatype, ObjectKind::User,
        ObjectKind::DatabaseRole, ObjectKind::Login,        ObjectKind::Database,
        ObjectKind::FileGroup,    ObjectKind::DBFile,       ObjectKind::FullTextCatalog,
    };
    for (const int major : {8, 10, 16}) {
        SCOPED_TRACE(major);
        connect(major);
        // Scripts an answer with no result sets before the operations run, so reads and
        // enumerations meet empty answers. expectQuoted allows for refusals that follow such an
        // answer.
        script->answer(QString(), QList<SessionScript::Result>{});
        for (const auto& [what, operation] : operations)
            expectQuoted(what, operation);
        for (const ObjectKind kind : drops) {
            // Trigger, index, check, foreign key and column take child, with its fourth and fifth
            // fields set. Every other kind takes object.
            const ObjectRef& ref = kind == ObjectKind::Trigger || kind == ObjectKind::Index ||
                                           kind == ObjectKind::Check ||
                                           kind == ObjectKind::ForeignKey ||
                                           kind == ObjectKind::Column
                                       ? child
                                       : object;
            // drop and rename go through expectQuoted like the listed operations; rename also
            // passes kHostile as the new name.
            expectQuoted("drop", [&] { provider.drop(kind, ref); });
            expectQuoted("rename", [&] { provider.rename(kind, ref, kHostile); });
        }
        // The payload never reached a statement other than quoted: it is in the statements
        // sent, so the check above had something to look at.
        EXPECT_FALSE(script->callsWith(QuoteName(kHostile)).isEmpty());
    }
}

} // namespace
} // namespace vorn::tsql::test

// Enumerations through the T-SQL provider: which statement each sends, inside which database,
// with which values, and how the answer becomes the layout the panes read.
#include "TsqlFixture.h"
#include "core/Errors.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql::test {
namespace {

// Adds nothing to TsqlFixture. Each test gets a fresh scripted session and provider, and must call
// connect with a major version before it enumerates, because the statement text and the
// sp_executesql prefix depend on that version.
class TsqlEnumerationsTest : public TsqlFixture {};

// Shared table reference. The cases expect the provider to run inside [Sales] and to send
// "[dbo].[Orders]" for it, so its first three fields act as database, owner and name.
const ObjectRef kOrders{
    QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Orders"), {}, {}};

// The statement of `name` for a version, as it travels inside the sp_executesql literal.
QString Doubled(const char* name, int major) {
    // Resolves the registry text for this major version, then doubles every quote. A statement
    // holding 'U' is searched for as ''U'', the form it takes between the opening N' and the
    // closing quote of the EXEC.
    return StatementRegistry::instance()
        .resolve(name, major)
        .replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Table-driven: every case runs on versions 8, 9 and 16 against one shared scripted answer. Only
// the EXEC prefix, the embedded statement and the parameter list tell the cases apart.
TEST_F(TsqlEnumerationsTest, EachEnumerationSendsItsStatementInsideTheRightDatabase) {
    // A database is named by the third field alone, and its cases still run inside [Sales].
    const ObjectRef database{{}, {}, QStringLiteral("Sales"), {}, {}};
    const ObjectRef user{QStringLiteral("Sales"), {}, QStringLiteral("clerk"), {}, {}};
    const ObjectRef group{QStringLiteral("Sales"), {}, QStringLiteral("ARCHIVE"), {}, {}};
    // The login has no database field, and the server-role and login cases expect [master] in the
    // EXEC prefix.
    const ObjectRef login{{}, {}, QStringLiteral("CORP\\ann"), {}, {}};
    const ObjectRef phone{
        QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Phone"), {}, {}};
    // One row per enumeration. kind, ref, what and args go to enumerate; statement is the registry
    // name expected inside the literal; database is the bracketed name in the prefix; values is
    // the exact parameter list. Some rows check how arguments are mapped: DatabaseLocks sends -1
    // with no args and 57 with {57}. Dependencies sends 0 for an argument of 0 and 1 for 0x40000.
    // BoundColumns sends the qualified name plus an empty string for a rule, but an empty string
    // plus the bare name for a user datatype.
    const struct {
        ObjectKind kind;
        ObjectRef ref;
        Enumeration what;
        QVariantList args;
        const char* statement;
        const char* database;
        QVariantList values;
    } cases[] = {
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseFileGroups,
         {},
         Stmt::DatabaseFileGroups,
         "[Sales]",
         {}},
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseFiles,
         {},
         Stmt::DatabaseFiles,
         "[Sales]",
         {}},
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseLocks,
         {},
         Stmt::DatabaseLocks,
         "[Sales]",
         {-1}},
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseLocks,
         {57},
         Stmt::DatabaseLocks,
         "[Sales]",
         {57}},
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseLogins,
         {},
         Stmt::DatabaseLogins,
         "[Sales]",
         {}},
        {ObjectKind::Database,
         database,
         Enumeration::DatabaseNTGroups,
         {QString("CORP\\dba")},
         Stmt::DatabaseNTGroups,
         "[Sales]",
         {QString("CORP\\dba")}},
        {ObjectKind::Table,
         kOrders,
         Enumeration::Dependencies,
         {0},
         Stmt::Dependencies,
         "[Sales]",
         {QString("[dbo].[Orders]"), 0}},
        {ObjectKind::Table,
         kOrders,
         Enumeration::Dependencies,
         {0x40000},
         Stmt::Dependencies,
         "[Sales]",
         {QString("[dbo].[Orders]"), 1}},
        {ObjectKind::View,
         kOrders,
         Enumeration::ViewColumns,
         {},
         Stmt::ViewColumns,
         "[Sales]",
         {QString("[dbo].[Orders]")}},
        {ObjectKind::StoredProcedure,
         kOrders,
         Enumeration::ProcedureParameters,
         {},
         Stmt::ProcedureParameters,
         "[Sales]",
         {QString("[dbo].[Orders]")}},
        {ObjectKind::Rule,
         phone,
         Enumeration::BoundColumns,
         {},
         Stmt::BoundColumns,
         "[Sales]",
         {QString("[dbo].[Phone]"), QString("")}},
        {ObjectKind::UserDatatype,
         phone,
         Enumeration::BoundColumns,
         {},
         Stmt::BoundColumns,
         "[Sales]",
         {QString(""), QString("Phone")}},
        {ObjectKind::Default,
         phone,
         Enumeration::BoundDatatypes,
         {},
         Stmt::BoundDatatypes,
         "[Sales]",
         {QString("[dbo].[Phone]")}},
        {ObjectKind::User,
         user,
         Enumeration::UserRoles,
         {},
         Stmt::UserRoles,
         "[Sales]",
         {QString("clerk")}},
        {ObjectKind::DatabaseRole,
         user,
         Enumeration::RoleMembers,
         {},
         Stmt::RoleMembers,
         "[Sales]",
         {QString("clerk")}},
        {ObjectKind::ServerRole,
         login,
         Enumeration::ServerRoleMembers,
         {},
         Stmt::ServerRoleMembers,
         "[master]",
         {QString("CORP\\ann")}},
        {ObjectKind::Login,
         login,
         Enumeration::LoginServerRoles,
         {},
         Stmt::LoginServerRoles,
         "[master]",
         {QString("CORP\\ann")}},
        {ObjectKind::FileGroup,
         group,
         Enumeration::FileGroupFiles,
         {},
         Stmt::FileGroupFiles,
         "[Sales]",
         {QString("ARCHIVE")}},
        {ObjectKind::FileGroup,
         group,
         Enumeration::FileGroupObjects,
         {},
         Stmt::FileGroupObjects,
         "[Sales]",
         {QString("ARCHIVE")}},
    };
    // Version 8 is expected to call dbo.sp_executesql, and 9 and 16 to call sys.sp_executesql.
    // Connecting again on the same provider switches the version that the following enumerations
    // see.
    for (const int major : {8, 9, 16}) {
        connect(major);
        // Every statement holding sp_executesql gets this one-row answer, so each case must pass
        // row 1 through unchanged. GetColumnString(1, 1) then reads "x", with rows and columns
        // counted from 1.
        script->answer(QStringLiteral("sp_executesql"), QStringList{"a", "b"},
                       QList<Row>{{"x", 1}});
        for (const auto& c : cases) {
            // Names the statement and the version in any failure, since all cases share one loop.
            SCOPED_TRACE(QStringLiteral("%1 on %2")
                             .arg(QLatin1String(c.statement))
                             .arg(major)
                             .toStdString());
            const QueryResults results = provider.enumerate(c.kind, c.ref, c.what, c.args);
            // One row back shows the provider returned the scripted answer and did not drop or add
            // rows for this enumeration.
            EXPECT_EQ(results.Rows(), 1);
            EXPECT_EQ(results.GetColumnString(1, 1), "x");
            const SessionScript::Call call = script->lastCall();
            // For Sales on version 9 the text must start with EXEC [Sales].sys.sp_executesql N'.
            // On failure the first 60 characters of what was sent are printed.
            EXPECT_TRUE(call.text.startsWith(
                QStringLiteral("EXEC %1.%2.sp_executesql N'")
                    .arg(QLatin1String(c.database), major == 8 ? "dbo" : "sys")))
                << call.text.left(60).toStdString();
            // The statement is matched in its doubled-quote form, so a statement placed undoubled
            // inside the literal fails here.
            EXPECT_TRUE(call.text.contains(Doubled(c.statement, major)));
            // Names and flags must travel as parameter values, compared element by element in
            // order, rather than being spliced into the text.
            EXPECT_EQ(call.parameters, c.values);
        }
    }
}

// Rows of the scripted permission answer are grouped by grantee and privilege. The column names
// within a group are joined with commas, and a null column_name leaves the column empty.
TEST_F(TsqlEnumerationsTest, ObjectPermissionsJoinColumnsPerGranteeAndPrivilege) {
    connect(15);
    // Six rows: two for clerk, three for public (two of them SELECT on different columns), and one
    // ALTER for webshop.
    script->answer(QStringLiteral("FROM sys.database_permissions AS pe"),
                   {"grantee", "privilege", "column_name"},
                   {{"clerk", "DELETE", QVariant()},
                    {"clerk", "SELECT", QVariant()},
                    {"public", "SELECT", "id"},
                    {"public", "SELECT", "total"},
                    {"public", "UPDATE", "total"},
                    {"webshop", "ALTER", QVariant()}});
    // AllObject asks for every privilege that has a bit. The layout is grantee, privilege, joined
    // columns, privilege bit. The six answer rows become four: public's two SELECT rows merge into
    // "id,total", and webshop's ALTER is dropped.
    QueryResults all = provider.enumerate(ObjectKind::Table, kOrders, Enumeration::Permissions,
                                          {Privilege::AllObject});
    ASSERT_EQ(all.Rows(), 4);
    EXPECT_EQ(all.GetColumnString(1, 1), "clerk");
    EXPECT_EQ(all.GetColumnString(1, 2), "DELETE");
    EXPECT_TRUE(all.GetColumnString(1, 3).isEmpty());
    // Column 4 carries the privilege bit, here Privilege::Delete for the DELETE row.
    EXPECT_EQ(all.GetColumnLong(1, 4), Privilege::Delete);
    EXPECT_EQ(all.GetColumnString(3, 1), "public");
    EXPECT_EQ(all.GetColumnString(3, 3), "id,total");
    EXPECT_EQ(all.GetColumnLong(3, 4), Privilege::Select);
    EXPECT_EQ(all.GetColumnString(4, 2), "UPDATE");
    // A privilege without a bit (ALTER) is not listed; the mask keeps what was asked for.
    const QueryResults selects =
        provider.enumerate(ObjectKind::Table, kOrders, Enumeration::Permissions,
                           {Privilege::Select, QStringLiteral("public")});
    // The session answers the same six rows again, so these two are clerk's SELECT and public's
    // merged SELECT. The grantee only travels as the second parameter value, while the Select mask
    // filters the rows that come back.
    ASSERT_EQ(selects.Rows(), 2);
    EXPECT_EQ(script->lastCall().parameters,
              (QVariantList{QStringLiteral("[dbo].[Orders]"), QStringLiteral("public")}));
}

// Runs the same checks on versions 8 and 11. Each answer is keyed to a fragment that only that
// version's statement holds.
TEST_F(TsqlEnumerationsTest, PrincipalPermissionsCarryTheirBitsAndTypeNames) {
    for (const int major : {8, 11}) {
        connect(major);
        const ObjectRef clerk{QStringLiteral("Sales"), {}, QStringLiteral("clerk"), {}, {}};
        script->answer(
            major == 8 ? QStringLiteral("WHERE p.id = 0") : QStringLiteral("WHERE pe.class = 0"),
            {"grantee", "privilege"},
            {{"clerk", "CREATE TABLE"}, {"clerk", "BACKUP LOG"}, {"clerk", "CREATE VIEW"}});
        // The mask CreateTable | DumpTransaction keeps CREATE TABLE and BACKUP LOG and drops
        // CREATE VIEW. BACKUP LOG maps to the DumpTransaction bit in column 3.
        const QueryResults statements =
            provider.enumerate(ObjectKind::User, clerk, Enumeration::DatabasePermissions,
                               {Privilege::CreateTable | Privilege::DumpTransaction});
        ASSERT_EQ(statements.Rows(), 2);
        EXPECT_EQ(statements.GetColumnString(2, 2), "BACKUP LOG");
        EXPECT_EQ(statements.GetColumnLong(2, 3), Privilege::DumpTransaction);

        script->answer(major == 8
                           ? QStringLiteral("JOIN dbo.sysobjects AS o ON o.id = p.id")
                           : QStringLiteral("JOIN sys.objects AS o ON o.object_id = pe.major_id"),
                       {"owner", "name", "type_code", "privilege"},
                       {{"dbo", "Orders", 8, "SELECT"},
                        {"dbo", "PlaceOrder", 16, "EXECUTE"},
                        {"dbo", "TotalOf", 0, "EXECUTE"}});
        // With no arguments, all three rows are listed. type_code becomes a type name in column 3
        // (8 gives Table, 16 Stored proc, 0 DB Object), followed by the privilege and its bit.
        const QueryResults objects =
            provider.enumerate(ObjectKind::User, clerk, Enumeration::ObjectPermissions, {});
        ASSERT_EQ(objects.Rows(), 3);
        EXPECT_EQ(objects.GetColumnString(1, 3), "Table");
        EXPECT_EQ(objects.GetColumnString(1, 4), "SELECT");
        EXPECT_EQ(objects.GetColumnLong(1, 5), Privilege::Select);
        EXPECT_EQ(objects.GetColumnString(2, 3), "Stored proc");
        EXPECT_EQ(objects.GetColumnString(3, 3), "DB Object");
    }
}

// Role privilege statements come from sp_dbfixedrolepermission. The three answer rows collapse
// into one row whose single column joins the permissions with a comma and a space.
TEST_F(TsqlEnumerationsTest, FixedRolesListTheirStatementsAndOtherRolesSaySo) {
    connect(16);
    const ObjectRef role{QStringLiteral("Sales"), {}, QStringLiteral("db_backupoperator"), {}, {}};
    script->answer(QStringLiteral("sp_dbfixedrolepermission"), {"DbFixedRole", "Permission"},
                   {{"db_backupoperator", "BACKUP DATABASE"},
                    {"db_backupoperator", "BACKUP LOG"},
                    {"db_backupoperator", "CHECKPOINT"}});
    const QueryResults results =
        provider.enumerate(ObjectKind::DatabaseRole, role, Enumeration::RolePrivilegeStatements);
    ASSERT_EQ(results.Rows(), 1);
    EXPECT_EQ(results.GetColumnString(1, 1), "BACKUP DATABASE, BACKUP LOG, CHECKPOINT");

    // Not a fixed role: the statement answers nothing at all.
    script->answer(QStringLiteral("sp_dbfixedrolepermission"), QList<SessionScript::Result>{});
    // With no result sets at all, the enumeration must throw EOleException with NotApplicable
    // instead of returning an empty list. Any other exception type leaves the test uncaught.
    try {
        provider.enumerate(ObjectKind::DatabaseRole, role, Enumeration::RolePrivilegeStatements);
        ADD_FAILURE() << "listed statements of a role that has none";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::NotApplicable);
    }
}

// A lock list costs one statement whether one or fifty processes hold locks.
TEST_F(TsqlEnumerationsTest, LocksCostOneStatementForOneOrFiftyRows) {
    connect(16);
    const ObjectRef database{{}, {}, QStringLiteral("Sales"), {}, {}};
    // Each pass rescripts the lock answer with count rows, whose spid starts at 51 and rises.
    for (const int count : {1, 50}) {
        QList<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.append({51 + i, "TAB", "Orders", "", "Sales", "IX", "GRANT"});
        script->answer(QStringLiteral("sys.dm_tran_locks"),
                       {"spid", "type", "table_name", "index_name", "dbname", "mode", "status"},
                       rows);
        // Counting from here excludes the connect call and earlier passes, so the difference below
        // is the calls made by this one enumeration.
        const qsizetype before = script->calls.size();
        const QueryResults locks =
            provider.enumerate(ObjectKind::Database, database, Enumeration::DatabaseLocks);
        EXPECT_EQ(locks.Rows(), count);
        // Row count, which is the last row, must still carry mode IX in column 6, so all 50 rows
        // reach the layout.
        EXPECT_EQ(locks.GetColumnString(count, 6), "IX");
        EXPECT_EQ(script->calls.size() - before, 1);
    }
}

// Every login's database roles across the databases: one statement at server level whatever the
// number of logins and databases, the login asked for as a value.
TEST_F(TsqlEnumerationsTest, LoginDatabaseRolesComeInOneStatementAcrossDatabases) {
    // Versions 8 and 13 are keyed by the membership catalog their statement joins. The answer
    // carries two result sets: a login_exists check of 1, followed by the memberships, and only
    // the second becomes the layout.
    for (const auto& [major, catalog] :
         {std::pair{8, "dbo.sysmembers AS m"}, std::pair{13, "sys.database_role_members AS m"}}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(
            QLatin1String(catalog),
            {Result({"login_exists"}, {{1}}), Result({"login", "database", "user_name", "role"},
                                                     {{"ann", "Sales", "dbo", "db_owner"},
                                                      {"ann", "Stock", "ann", "clerks"},
                                                      {"bob", "Sales", "bob", "db_datareader"}})});
        const qsizetype before = script->calls.size();
        // With an empty ref at server level, the provider must send the registry statement exactly
        // as resolved, not wrapped in sp_executesql, in a single call.
        const QueryResults all =
            provider.enumerate(ObjectKind::Server, {}, Enumeration::LoginDatabaseRoles);
        EXPECT_EQ(script->calls.size() - before, 1);
        EXPECT_EQ(script->lastCall().text,
                  StatementRegistry::instance().resolve(Stmt::LoginDatabaseRoles, major));
        // With no login named, the single parameter value is an empty string.
        EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("")});
        // Three memberships across two databases and two logins, in four columns: login, database,
        // user name, role.
        ASSERT_EQ(all.Rows(), 3);
        EXPECT_EQ(all.Columns(), 4);
        EXPECT_EQ(all.GetColumnString(2, 2), "Stock");
        EXPECT_EQ(all.GetColumnString(2, 3), "ann");
        EXPECT_EQ(all.GetColumnString(2, 4), "clerks");

        // A login name holding a quote and a closing bracket must be passed on unchanged as the
        // value, neither doubled nor bracketed.
        provider.enumerate(ObjectKind::Login, {{}, {}, QStringLiteral("o'brien]"), {}, {}},
                           Enumeration::LoginDatabaseRoles);
        EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("o'brien]")});
    }
}

// A login_exists of 0 must become an error even though a second result set follows it.
TEST_F(TsqlEnumerationsTest, LoginDatabaseRolesOfAnUnknownLoginFailAsTheServerWould) {
    connect(16);
    script->answer(QStringLiteral("sys.database_role_members"),
                   {Result({"login_exists"}, {{0}}), Result({"login"}, {})});
    try {
        provider.enumerate(ObjectKind::Login, {{}, {}, QStringLiteral("nobody"), {}, {}},
                           Enumeration::LoginDatabaseRoles);
        ADD_FAILURE() << "listed an unknown login";
    } catch (const ESessionError& e) {
        // The provider raises ESessionError carrying native error 15007 and the message shown,
        // which names the login asked for.
        EXPECT_EQ(e.nativeError(), 15007);
        EXPECT_EQ(e.message(), "'nobody' is not a valid login or you do not have permission.");
    }
}

} // namespace
} // namespace vorn::tsql::test

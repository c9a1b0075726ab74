// Changes through the T-SQL provider: the statement each sends for each dialect, names quoted,
// values (passwords above all) as parameters.
#include "TsqlFixture.h"
#include "core/Errors.h"

namespace vorn::tsql::test {
namespace {

// Adds nothing to TsqlFixture; it only groups these tests under their own name.
class TsqlChangesTest : public TsqlFixture {};

const ObjectRef kOrders{
    QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Orders"), {}, {}};
// A child has no owner of its own; the fourth and fifth fields name its parent table. The expected
// texts show the parent's owner used where the child needs one, as in DROP TRIGGER
// [dbo].[trAudit].
ObjectRef ChildOfOrders(const char* name) {
    return {QStringLiteral("Sales"),
            {},
            QLatin1String(name),
            QStringLiteral("dbo"),
            QStringLiteral("Orders")};
}

// Each kind is dropped under major version 8 and major version 15. Every call must run through the
// listed database's "EXEC [db]." prefix: logins, databases and filegroups go to master, and
// everything else goes to Sales. Where the legacy form calls a system procedure, the name travels
// as @name instead of in the text.
TEST_F(TsqlChangesTest, DropsEachKindWithItsStatement) {
    const ObjectRef user{QStringLiteral("Sales"), {}, QStringLiteral("clerk"), {}, {}};
    // The backslash of a domain login stays inside the brackets unchanged.
    const ObjectRef login{{}, {}, QStringLiteral("CORP\\ann"), {}, {}};
    const ObjectRef group{QStringLiteral("Sales"), {}, QStringLiteral("ARCHIVE"), {}, {}};
    const ObjectRef type{
        QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Phone"), {}, {}};
    const struct {
        ObjectKind kind;
        ObjectRef ref;
        const char* database;
        const char* legacy; // 2000
        const char* modern; // 2019
    } cases[] = {
        {ObjectKind::Table, kOrders, "Sales", "DROP TABLE [dbo].[Orders];",
         "DROP TABLE [dbo].[Orders];"},
        {ObjectKind::View, kOrders, "Sales", "DROP VIEW [dbo].[Orders];",
         "DROP VIEW [dbo].[Orders];"},
        {ObjectKind::StoredProcedure, kOrders, "Sales", "DROP PROCEDURE [dbo].[Orders];",
         "DROP PROCEDURE [dbo].[Orders];"},
        {ObjectKind::Trigger, ChildOfOrders("trAudit"), "Sales", "DROP TRIGGER [dbo].[trAudit];",
         "DROP TRIGGER [dbo].[trAudit];"},
        {ObjectKind::Check, ChildOfOrders("CK_total"), "Sales",
         "ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [CK_total];",
         "ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [CK_total];"},
        {ObjectKind::Column, ChildOfOrders("note"), "Sales",
         "ALTER TABLE [dbo].[Orders] DROP COLUMN [note];",
         "ALTER TABLE [dbo].[Orders] DROP COLUMN [note];"},
        {ObjectKind::Index, ChildOfOrders("IX_customer"), "Sales",
         "DROP INDEX [dbo].[Orders].[IX_customer];", "DROP INDEX [IX_customer] ON [dbo].[Orders];"},
        {ObjectKind::UserDatatype, type, "Sales", "EXEC sp_droptype @name;",
         "DROP TYPE [dbo].[Phone];"},
        {ObjectKind::User, user, "Sales", "EXEC sp_revokedbaccess @name;", "DROP USER [clerk];"},
        {ObjectKind::DatabaseRole, user, "Sales", "EXEC sp_droprole @name;", "DROP ROLE [clerk];"},
        {ObjectKind::Login, login, "master", "EXEC sp_droplogin @name;", "DROP LOGIN [CORP\\ann];"},
        {ObjectKind::Database,
         {QStringLiteral("Sales"), {}, QStringLiteral("Sales"), {}, {}},
         "master",
         "DROP DATABASE [Sales];",
         "DROP DATABASE [Sales];"},
        {ObjectKind::FileGroup, group, "master",
         "ALTER DATABASE [Sales] REMOVE FILEGROUP [ARCHIVE];",
         "ALTER DATABASE [Sales] REMOVE FILEGROUP [ARCHIVE];"},
        {ObjectKind::FullTextCatalog, user, "Sales", "EXEC sp_fulltext_catalog @name, N'drop';",
         "DROP FULLTEXT CATALOG [clerk];"},
    };
    // An answer to every wrapped statement is scripted after each connect, with no result sets, so
    // each drop finds an answer.
    for (const int major : {8, 15}) {
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        for (const auto& c : cases) {
            provider.drop(c.kind, c.ref);
            const SessionScript::Call call = script->lastCall();
            EXPECT_TRUE(
                call.text.startsWith(QStringLiteral("EXEC [%1].").arg(QLatin1String(c.database))))
                << call.text.toStdString();
            // InnerStatement gives the statement carried in the call's literal, and contains pins
            // only the dialect's key text inside it.
            EXPECT_TRUE(
                InnerStatement(call.text).contains(QLatin1String(major == 8 ? c.legacy : c.modern)))
                << InnerStatement(call.text).toStdString();
        }
    }
}

// Names holding ], ', ; and -- stay one quoted name inside the statement, and the statement
// stays one literal inside the call.
TEST_F(TsqlChangesTest, HostileNamesStayQuotedInEveryKindOfStatement) {
    connect(16);
    script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
    // The ] doubles to ]], while the quote, semicolon and dashes stay inside the brackets as
    // ordinary characters.
    const QString hostile = QStringLiteral("x]'; DROP TABLE t; --");
    const QString quoted = QStringLiteral("[x]]'; DROP TABLE t; --]");
    const ObjectRef table{QStringLiteral("Sales"), hostile, hostile, {}, {}};
    // The hostile text fills the child's name and both parent fields, so every quoted position in
    // each statement is exercised.
    const ObjectRef child{QStringLiteral("Sales"), {}, hostile, hostile, hostile};
    const ObjectRef principal{QStringLiteral("Sales"), {}, hostile, {}, {}};
    // Each action is paired with text its inner statement must contain. arg fills every %1, so one
    // quoted form stands for each name in the statement.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { provider.drop(ObjectKind::Table, table); },
         QStringLiteral("DROP TABLE %1.%1;").arg(quoted)},
        {[&] { provider.drop(ObjectKind::Index, child); },
         QStringLiteral("DROP INDEX %1 ON %1.%1;").arg(quoted)},
        {[&] { provider.setProperty(ObjectKind::Trigger, child, Property::TriggerEnabled, false); },
         QStringLiteral("ALTER TABLE %1.%1 DISABLE TRIGGER %1;").arg(quoted)},
        {[&] { provider.addRoleMember(ObjectKind::DatabaseRole, principal, hostile); },
         QStringLiteral("ALTER ROLE %1 ADD MEMBER %1;").arg(quoted)},
        {[&] {
             provider.setProperty(ObjectKind::Login, principal, Property::DefaultDatabase, hostile);
         },
         QStringLiteral("ALTER LOGIN %1 WITH DEFAULT_DATABASE = %1;").arg(quoted)},
    };
    for (const auto& [run, expected] : cases) {
        run();
        const SessionScript::Call call = script->lastCall();
        EXPECT_TRUE(InnerStatement(call.text).contains(expected)) << call.text.toStdString();
        // After the literal only the declarations and markers follow.
        const QString after = call.text.mid(call.text.indexOf(QLatin1String("sp_executesql N'")) +
                                            16 + InnerStatement(call.text).size() +
                                            InnerStatement(call.text).count(QLatin1Char('\'')));
        EXPECT_FALSE(after.contains(QLatin1String("DROP"))) << after.toStdString();
    }
}

// Versions 8 and 10 are expected to use the membership procedures, and 11 and 16 the ALTER ROLE
// forms. Database roles run in their database, and server roles run in master.
TEST_F(TsqlChangesTest, MembershipUsesAlterRoleFrom2012AndTheProceduresBefore) {
    const ObjectRef role{QStringLiteral("Sales"), {}, QStringLiteral("auditors"), {}, {}};
    const ObjectRef serverRole{{}, {}, QStringLiteral("dbcreator"), {}, {}};
    for (const int major : {8, 10, 11, 16}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        provider.addRoleMember(ObjectKind::DatabaseRole, role, QStringLiteral("clerk"));
        const SessionScript::Call add = script->lastCall();
        provider.dropRoleMember(ObjectKind::DatabaseRole, role, QStringLiteral("clerk"));
        const SessionScript::Call drop = script->lastCall();
        provider.addRoleMember(ObjectKind::ServerRole, serverRole, QStringLiteral("CORP\\ann"));
        const SessionScript::Call server = script->lastCall();
        EXPECT_TRUE(add.text.startsWith("EXEC [Sales]."));
        EXPECT_TRUE(server.text.startsWith("EXEC [master]."));
        if (major >= 11) {
            EXPECT_EQ(InnerStatement(add.text), "ALTER ROLE [auditors] ADD MEMBER [clerk];");
            EXPECT_EQ(InnerStatement(drop.text), "ALTER ROLE [auditors] DROP MEMBER [clerk];");
            EXPECT_EQ(InnerStatement(server.text),
                      "ALTER SERVER ROLE [dbcreator] ADD MEMBER [CORP\\ann];");
        } else {
            EXPECT_EQ(InnerStatement(add.text), "EXEC sp_addrolemember @role, @member;");
            EXPECT_EQ(InnerStatement(drop.text), "EXEC sp_droprolemember @role, @member;");
            // The server role procedure takes the login first.
            EXPECT_EQ(InnerStatement(server.text), "EXEC sp_addsrvrolemember @member, @role;");
        }
        // Role and member are sent as values in that order for every version, so even the ALTER
        // ROLE forms carry the two declarations and markers.
        EXPECT_EQ(add.parameters,
                  (QVariantList{QStringLiteral("auditors"), QStringLiteral("clerk")}));
        EXPECT_TRUE(add.text.endsWith("N'@role nvarchar(4000), @member nvarchar(4000)', ?, ?;"));
    }
}

TEST_F(TsqlChangesTest, PasswordsTravelAsParametersOnly) {
    // The password holds a quote, a bracket, a semicolon and a comment start; it must never appear
    // in the call text.
    const QString password = QStringLiteral("p'w]; --");
    for (const int major : {8, 14}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        LoginDef login;
        login.name = QStringLiteral("web");
        login.password = password;
        login.defaultDatabase = QStringLiteral("Sales");
        provider.createLogin(login);
        SessionScript::Call call = script->lastCall();
        EXPECT_FALSE(call.text.contains(password));
        EXPECT_TRUE(call.parameters.contains(password));
        EXPECT_TRUE(call.text.startsWith("EXEC [master]."));
        // On 8 the login is made with sp_addlogin. Later versions build the password literal on
        // the server with QUOTENAME from the @password value.
        EXPECT_TRUE(InnerStatement(call.text).contains(major == 8 ? "sp_addlogin"
                                                                  : "QUOTENAME(@password, N'''')"));

        provider.setLoginPassword(QStringLiteral("web"), QString(), password);
        call = script->lastCall();
        EXPECT_FALSE(call.text.contains(password));
        // No old password: an administrator's reset, NULL to the server.
        EXPECT_EQ(call.parameters, (QVariantList{QStringLiteral("web"), QVariant(), password}));

        DatabaseRoleDef role;
        role.name = QStringLiteral("ReportApp");
        role.isAppRole = true;
        role.password = password;
        provider.createDatabaseRole(QStringLiteral("Sales"), role);
        call = script->lastCall();
        EXPECT_FALSE(call.text.contains(password));
        // An application role's password also travels only as a value, third after the role name
        // and the integer 1.
        EXPECT_EQ(call.parameters, (QVariantList{QStringLiteral("ReportApp"), 1, password}));
    }
}

// Versions 8 and 9 are expected to set the compatibility level through sp_dbcmptlevel, and 10
// through ALTER DATABASE. Only 8 spells READONLY without the underscore. Disabling a check
// constraint reads the same in all three versions.
TEST_F(TsqlChangesTest, ChangesPropertiesByVersion) {
    const ObjectRef sales{QStringLiteral("Sales"), {}, QStringLiteral("Sales"), {}, {}};
    const ObjectRef group{QStringLiteral("Sales"), {}, QStringLiteral("ARCHIVE"), {}, {}};
    for (const int major : {8, 9, 10}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        provider.setProperty(ObjectKind::Database, sales, Property::CompatibilityLevel, 90);
        EXPECT_EQ(InnerStatement(script->lastCall().text),
                  major < 10 ? "EXEC sp_dbcmptlevel @name, @level;"
                             : "ALTER DATABASE [Sales] SET COMPATIBILITY_LEVEL = 90;");
        provider.setProperty(ObjectKind::FileGroup, group, Property::FileGroupReadOnly, true);
        EXPECT_EQ(InnerStatement(script->lastCall().text),
                  major == 8 ? "ALTER DATABASE [Sales] MODIFY FILEGROUP [ARCHIVE] READONLY;"
                             : "ALTER DATABASE [Sales] MODIFY FILEGROUP [ARCHIVE] READ_ONLY;");
        provider.setProperty(ObjectKind::Check, ChildOfOrders("CK_total"), Property::CheckEnforced,
                             false);
        EXPECT_EQ(InnerStatement(script->lastCall().text),
                  "ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [CK_total];");
    }
    // In the ALTER DATABASE form the level is written into the text as-is, so a value that is not
    // a number must be refused with EOleException.
    EXPECT_THROW(provider.setProperty(ObjectKind::Database, sales, Property::CompatibilityLevel,
                                      QStringLiteral("90; DROP")),
                 EOleException);
}

// A view's or procedure's new text runs as the ALTER of the object, in its own batch.
TEST_F(TsqlChangesTest, NewObjectTextRunsAsAlterInsideTheDatabase) {
    // The view's text is resent with only its first CREATE keyword turned into ALTER. The leading
    // comment, the lower-case "view" and the doubled quote inside the string are kept.
    connect(16);
    script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
    const QString text = QStringLiteral("-- totals\ncreate view dbo.Totals AS SELECT 'a''b' AS x");
    provider.setProperty(ObjectKind::View, kOrders, Property::ObjectText, text);
    EXPECT_EQ(InnerStatement(script->lastCall().text),
              "-- totals\nALTER view dbo.Totals AS SELECT 'a''b' AS x");
    // The literal starts with the comment line, so the text is not trimmed, and it runs through
    // the object's database's sp_executesql.
    EXPECT_TRUE(script->lastCall().text.startsWith("EXEC [Sales].sys.sp_executesql N'-- totals"));
    provider.createCodeObject(ObjectKind::View, kOrders, text);
    // Creating a code object sends the text unchanged, with no keyword rewritten.
    EXPECT_EQ(InnerStatement(script->lastCall().text), text);
}

} // namespace
} // namespace vorn::tsql::test

// Renames through the T-SQL provider: sp_rename inside the object's database with the object
// type it needs, the statements of their own for databases, principals, file groups and files.
#include "TsqlFixture.h"
#include "core/Errors.h"

namespace vorn::tsql::test {
namespace {

class TsqlRenamesTest : public TsqlFixture {};

ObjectRef Child(const char* name) {
    return {QStringLiteral("Sales"),
            {},
            QLatin1String(name),
            QStringLiteral("sales"),
            QStringLiteral("Orders")};
}

TEST_F(TsqlRenamesTest, ObjectsAndTheirPartsGoThroughSpRenameWithTheirType) {
    const ObjectRef table{
        QStringLiteral("Sales"), QStringLiteral("sales"), QStringLiteral("Orders"), {}, {}};
    const struct {
        ObjectKind kind;
        ObjectRef ref;
        const char* objectName;
        const char* objectType;
    } cases[] = {
        {ObjectKind::Table, table, "[sales].[Orders]", "OBJECT"},
        {ObjectKind::View, table, "[sales].[Orders]", "OBJECT"},
        {ObjectKind::StoredProcedure, table, "[sales].[Orders]", "OBJECT"},
        {ObjectKind::Default, table, "[sales].[Orders]", "OBJECT"},
        {ObjectKind::Rule, table, "[sales].[Orders]", "OBJECT"},
        // Triggers and constraints are named in their table's schema.
        {ObjectKind::Trigger, Child("trAudit"), "[sales].[trAudit]", "OBJECT"},
        {ObjectKind::Check, Child("CK_total"), "[sales].[CK_total]", "OBJECT"},
        {ObjectKind::ForeignKey, Child("FK_cust"), "[sales].[FK_cust]", "OBJECT"},
        {ObjectKind::Index, Child("IX_a.b"), "[sales].[Orders].[IX_a.b]", "INDEX"},
        {ObjectKind::Column, Child("note"), "[sales].[Orders].[note]", "COLUMN"},
        {ObjectKind::UserDatatype, table, "[sales].[Orders]", "USERDATATYPE"},
    };
    for (const int major : {8, 16}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        for (const auto& c : cases) {
            provider.rename(c.kind, c.ref, QStringLiteral("Bills"));
            const SessionScript::Call call = script->lastCall();
            EXPECT_TRUE(call.text.startsWith(major == 8 ? "EXEC [Sales].dbo.sp_executesql N'"
                                                        : "EXEC [Sales].sys.sp_executesql N'"));
            EXPECT_EQ(InnerStatement(call.text), "EXEC sp_rename @objname, @newname, @objtype;");
            EXPECT_EQ(call.parameters,
                      (QVariantList{QLatin1String(c.objectName), QStringLiteral("Bills"),
                                    QLatin1String(c.objectType)}))
                << c.objectName;
        }
    }
}

TEST_F(TsqlRenamesTest, ServerObjectsAndPrincipalsUseTheirOwnStatements) {
    const ObjectRef database{QStringLiteral("Sales"), {}, QStringLiteral("Sales"), {}, {}};
    const ObjectRef login{{}, {}, QStringLiteral("ann"), {}, {}};
    const ObjectRef user{QStringLiteral("Sales"), {}, QStringLiteral("clerk"), {}, {}};
    const ObjectRef group{QStringLiteral("Sales"), {}, QStringLiteral("ARCHIVE"), {}, {}};
    const ObjectRef file{QStringLiteral("Sales"), {}, QStringLiteral("Sales_1"), {}, {}};
    const struct {
        ObjectKind kind;
        ObjectRef ref;
        const char* database;
        const char* legacy; // nullptr: 2000 cannot
        const char* modern;
    } cases[] = {
        {ObjectKind::Database, database, "master", "EXEC sp_renamedb @name, @newname;",
         "ALTER DATABASE [Sales] MODIFY NAME = [New];"},
        {ObjectKind::Login, login, "master", nullptr, "ALTER LOGIN [ann] WITH NAME = [New];"},
        {ObjectKind::User, user, "Sales", nullptr, "ALTER USER [clerk] WITH NAME = [New];"},
        {ObjectKind::DatabaseRole, user, "Sales", nullptr, "ALTER ROLE [clerk] WITH NAME = [New];"},
        {ObjectKind::FileGroup, group, "master",
         "ALTER DATABASE [Sales] MODIFY FILEGROUP [ARCHIVE] NAME = [New];",
         "ALTER DATABASE [Sales] MODIFY FILEGROUP [ARCHIVE] NAME = [New];"},
        {ObjectKind::DBFile, file, "master",
         "ALTER DATABASE [Sales] MODIFY FILE (NAME = N'Sales_1', NEWNAME = N'New');",
         "ALTER DATABASE [Sales] MODIFY FILE (NAME = N'Sales_1', NEWNAME = N'New');"},
    };
    for (const int major : {8, 11}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
        for (const auto& c : cases) {
            const char* expected = major == 8 ? c.legacy : c.modern;
            const qsizetype before = script->calls.size();
            if (!expected) {
                try {
                    provider.rename(c.kind, c.ref, QStringLiteral("New"));
                    ADD_FAILURE() << c.modern << " ran on 2000";
                } catch (const EOleException& e) {
                    EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
                    EXPECT_TRUE(e.message().contains("is not available on SQL Server 2000 (8.0)."))
                        << e.message().toStdString();
                }
                EXPECT_EQ(script->calls.size(), before); // nothing sent
                continue;
            }
            provider.rename(c.kind, c.ref, QStringLiteral("New"));
            const SessionScript::Call call = script->lastCall();
            EXPECT_TRUE(
                call.text.startsWith(QStringLiteral("EXEC [%1].").arg(QLatin1String(c.database))));
            EXPECT_TRUE(InnerStatement(call.text).contains(QLatin1String(expected)))
                << InnerStatement(call.text).toStdString();
        }
    }
}

TEST_F(TsqlRenamesTest, KindsNoServerRenamesAreRefusedWithoutAStatement) {
    connect(16);
    for (const ObjectKind kind :
         {ObjectKind::FullTextCatalog, ObjectKind::ServerRole, ObjectKind::SystemDatatype}) {
        const qsizetype before = script->calls.size();
        try {
            provider.rename(kind, {QStringLiteral("Sales"), {}, QStringLiteral("x"), {}, {}},
                            QStringLiteral("y"));
            ADD_FAILURE() << "renamed";
        } catch (const EOleException& e) {
            EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
            EXPECT_EQ(e.message(), "'x' cannot be renamed on SQL Server.");
        }
        EXPECT_EQ(script->calls.size(), before);
    }
}

} // namespace
} // namespace vorn::tsql::test

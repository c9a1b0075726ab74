#include "server/BulkRoutines.h"
#include "sandbox/SecurityFixture.h"
#include "server/Index.h"
#include "server/Rule.h"
#include "server/Table.h"

using namespace vorn;
using vorn::test::ErrorNumber;
using vorn::test::Names;
using vorn::test::OleCodeOf;

namespace {

class BulkRoutinesTest : public test::SecurityFixture {
protected:
    ObjectSelection users(const QStringList& names) {
        ObjectSelection selection;
        for (const QString& name : names)
            selection << shop->Users().Item(name);
        return selection;
    }
    ObjectSelection tables(const QStringList& names) {
        ObjectSelection selection;
        for (const QString& name : names)
            selection << shop->Tables().Item(name, QStringLiteral("dbo"));
        return selection;
    }
};

TEST_F(BulkRoutinesTest, DropObjectsGoesInOrderAndStopsAtTheFirstError) {
    for (const char* name : {"first", "last"}) {
        addLogin(QLatin1String(name));
        addUser(QLatin1String(name), QLatin1String(name));
    }
    // dbo cannot be dropped: "first" before it is gone, "last" after it stays.
    const ObjectSelection selection = users({"first", "dbo", "last"});
    EXPECT_EQ(ErrorNumber([&] { DropObjects(dnUser, selection); }), 15150);
    shop->Users().Refresh();
    EXPECT_FALSE(shop->Users().Find(QStringLiteral("first")));
    EXPECT_TRUE(shop->Users().Find(QStringLiteral("last")));

    // Kinds without a drop leave the selection alone.
    for (const TDBNodeType kind : {dnUnknown, dnSystemDatatype, dnLogFile, dnFullText, dnColumn})
        DropObjects(kind, users({"last"}));
    shop->Users().Refresh();
    EXPECT_TRUE(shop->Users().Find(QStringLiteral("last")));

    // Roles go through their own Remove.
    addRole(QStringLiteral("Temp1"));
    addRole(QStringLiteral("Temp2"));
    shop->DatabaseRoles().Refresh();
    DropObjects(dnRole, {shop->DatabaseRoles().Item("Temp2"), shop->DatabaseRoles().Item("Temp1")});
    shop->DatabaseRoles().Refresh();
    EXPECT_FALSE(shop->DatabaseRoles().Find(QStringLiteral("Temp1")));
    EXPECT_FALSE(shop->DatabaseRoles().Find(QStringLiteral("Temp2")));

    // An object of another kind than the one named is refused, not dropped.
    EXPECT_EQ(OleCodeOf([&] { DropObjects(dnRole, users({"last"})); }), OleCode::WrongKind);
    shop->Users().Refresh();
    EXPECT_TRUE(shop->Users().Find(QStringLiteral("last")));
}

TEST_F(BulkRoutinesTest, ScriptObjectsOnlyForKindsThatScript) {
    const ObjectSelection roles{shop->DatabaseRoles().Item("db_owner")};
    EXPECT_TRUE(ScriptObjects(dnRole, {}).isEmpty());
    // File groups add no entry under their own kind.
    EXPECT_TRUE(ScriptObjects(dnFileGroup, roles).isEmpty());
    // Rules script under their own kind, with the text they get when handed over as defaults.
    const ObjectSelection rule{
        shop->Rules().Item(QStringLiteral("RatingRange"), QStringLiteral("dbo"))};
    const QStringList asRules = ScriptObjects(dnRule, rule);
    ASSERT_EQ(asRules.size(), 1);
    EXPECT_TRUE(asRules.first().contains(QLatin1String("CREATE RULE")))
        << asRules.first().toStdString();
    EXPECT_EQ(asRules, ScriptObjects(dnDefault, rule));
    // A fixed role's refusal reaches the caller.
    EXPECT_EQ(OleCodeOf([&] { ScriptObjects(dnRole, roles); }), OleCode::NotApplicable);
}

TEST_F(BulkRoutinesTest, RebuildIndexesAndCheckTablesVisitEachTable) {
    const ObjectSelection selection = tables({"Books", "Stores"});
    RebuildIndexes(selection, 80);
    for (const auto& table :
         {shop->Tables().Item("Books", "dbo"), shop->Tables().Item("Stores", "dbo")})
        for (const auto& index : table->Indexes())
            EXPECT_EQ(index->Def().fillFactor, 80) << index->Name().toStdString();

    const QStringList reports = CheckTables(selection);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports.at(0).contains(QStringLiteral("Books")));
    EXPECT_TRUE(reports.at(1).contains(QStringLiteral("Stores")));
    EXPECT_TRUE(CheckTables({}).isEmpty());
}

TEST_F(BulkRoutinesTest, ListRoleMembers) {
    QStringList strings{QStringLiteral("left over")};
    ListRoleMembers(*shop->DatabaseRoles().Item("Sales"), strings);
    EXPECT_EQ(strings, (QStringList{"clerk", "webshop"}));
    // An application role has no member list to read: the list is just emptied.
    ListRoleMembers(*shop->DatabaseRoles().Item("ShopApp"), strings);
    EXPECT_TRUE(strings.isEmpty());
}

TEST_F(BulkRoutinesTest, PasswordChangeOnlyForStandardLogins) {
    EXPECT_EQ(ChangeLoginPasswordRefusal(),
              QStringLiteral("Password can only be changed for SQL Server Authentication account"));
    for (const auto& [type, allowed] : {std::pair{0, false}, {1, false}, {2, true}}) {
        Login login;
        login.SetType(type);
        EXPECT_EQ(ChangeLoginPasswordAllowed(login), allowed) << type;
    }
    EXPECT_TRUE(ChangeLoginPasswordAllowed(*server->Logins().Item("clerk")));
    EXPECT_FALSE(ChangeLoginPasswordAllowed(*server->Logins().Item("READER")));
}

TEST_F(BulkRoutinesTest, LanguageForAlias) {
    EXPECT_EQ(LanguageForAlias(*server, QStringLiteral("German"), QStringLiteral("us_english")),
              QStringLiteral("Deutsch"));
    // An unknown alias, one with a quote among them, leaves the language as it was.
    for (const char* alias : {"Klingon", "O'Brien", "' OR 1=1 --", ""})
        EXPECT_EQ(LanguageForAlias(*server, QLatin1String(alias), QStringLiteral("Deutsch")),
                  QStringLiteral("Deutsch"))
            << alias;
}

} // namespace

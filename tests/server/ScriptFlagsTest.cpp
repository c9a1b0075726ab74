#include "ScripterFixtures.h"

#include "core/Errors.h"
#include "core/RemoveBracketTokens.h"
#include "server/script/ScriptFlags.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

TEST(ScriptFlags, BoxesAddUpToTheStoredValues) {
    EXPECT_EQ(FlagsFromBoxes({}), 4);
    EXPECT_EQ(ScriptFlag::Indexes, 73736);
    EXPECT_EQ(ScriptFlag::Constraints, 520093696);

    const struct {
        ScriptOptionBoxes boxes;
        int flags;
    } cases[] = {
        {{.headers = true}, 4 + 131072},
        {{.existenceCheck = true, .drops = true}, 4 + 4096 + 1},
        {{.ownerQualify = true, .indexes = true, .triggers = true}, 4 + 262144 + 73736 + 16},
        {{.primaryKeys = true}, 4 + 268435456},
        {{.checkConstraints = true,
          .columnDefaults = true,
          .foreignKeys = true,
          .uniqueKeys = true},
         4 + 16777216 + 33554432 + 134217728 + 67108864},
        {{.bindings = true, .noIdentity = true, .noCommandTerminator = true, .appendToFile = true},
         4 + 128 + 1073741824 + 32768 + 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlagsFromBoxes(c.boxes), c.flags);
}

TEST(ScriptFlags, TheCombinedConstraintBoxOverridesItsSubBoxes) {
    ScriptOptionBoxes boxes;
    boxes.constraints = true;
    boxes.primaryKeys = true; // whatever the sub-boxes show
    EXPECT_EQ(FlagsFromBoxes(boxes), 4 + 520093696);
    EXPECT_EQ(ConstraintFlags(true, false, false, false, false, false), 520093696);
    EXPECT_EQ(ConstraintFlags(false, false, false, false, true, true), 268435456 + 67108864);
    // All five sub-boxes on their own are the same as the combined box.
    EXPECT_TRUE(AllConstraints(ConstraintFlags(false, true, true, true, true, true)));
    EXPECT_FALSE(AllConstraints(ConstraintFlags(false, true, true, true, true, false)));
}

TEST(ScriptFlags, StoredFlagsShowTheirBoxes) {
    // Only the primary keys of the constraints: the combined box stays clear.
    const ScriptOptionBoxes keys = BoxesFromFlags(4 + 268435456);
    EXPECT_TRUE(keys.primaryKeys);
    EXPECT_FALSE(keys.constraints);
    EXPECT_FALSE(keys.uniqueKeys);
    // Any one index bit shows the Indexes box.
    EXPECT_TRUE(BoxesFromFlags(4 + ScriptFlag::ClusteredIndexes).indexes);
    EXPECT_FALSE(BoxesFromFlags(4).indexes);
    // Every box round-trips.
    ScriptOptionBoxes all{true, true, true, true, true, true, true, true,
                          true, true, true, true, true, true, true, true};
    EXPECT_EQ(BoxesFromFlags(FlagsFromBoxes(all)), all);
}

TEST(Scripter, AFixedRoleCannotBeScripted) {
    DatabaseRoleDef role;
    role.name = QStringLiteral("db_owner");
    role.isFixed = true;
    try {
        ScriptDatabaseRole(role, ScriptOptions{});
        FAIL() << "a fixed role was scripted";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.errorCode(), 0x80045048u);
        EXPECT_EQ(error.message(), QStringLiteral("[db_owner] is a fixed role: it comes with every "
                                                  "database and cannot be scripted."));
    }
}

TEST(Scripter, NoPasswordEverReachesAScript) {
    LoginDef login;
    login.name = QStringLiteral("clerk");
    login.password = QStringLiteral("S3cret!pw");
    DatabaseRoleDef role;
    role.name = QStringLiteral("app");
    role.isAppRole = true;
    role.password = QStringLiteral("S3cret!pw");
    for (const ScriptDialect dialect : {ScriptDialect::Sql2005, ScriptDialect::Sql2000}) {
        ScriptOptions options;
        options.dialect = dialect;
        options.flags = -1; // every flag at once
        EXPECT_FALSE(ScriptLogin(login, options).contains(login.password));
        EXPECT_FALSE(ScriptDatabaseRole(role, options).contains(role.password));
    }
}

TEST(Scripter, ExcludedBracketsLeaveNamesInStringsAlone) {
    ScriptOptions options;
    options.flags = ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::ExistenceCheck |
                    ScriptFlag::OwnerQualify;
    options.excludeBrackets = true;
    TableDefinition table;
    table.table.owner = QStringLiteral("dbo");
    table.table.name = QStringLiteral("Shelf");
    table.columns = {ScriptColumn_(QStringLiteral("Id"), QStringLiteral("int"))};
    const QString text = ScriptTable(table, options);
    EXPECT_TRUE(text.contains(QStringLiteral("DROP TABLE dbo.Shelf\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("OBJECT_ID(N'[dbo].[Shelf]')")));
    options.excludeBrackets = false;
    EXPECT_EQ(RemoveBracketTokens(ScriptTable(table, options)), text);
}

TEST(Scripter, EncryptedCodeIsRefusedRatherThanLeftOut) {
    CodeObjectDef view;
    view.owner = QStringLiteral("dbo");
    view.name = QStringLiteral("Hidden");
    EXPECT_THROW(ScriptCodeObject(ObjectKind::View, view, ScriptOptions{}), EOleException);
    // A DROP alone needs no text.
    ScriptOptions drops;
    drops.flags = ScriptFlag::Drops;
    EXPECT_EQ(ScriptCodeObject(ObjectKind::View, view, drops),
              QStringLiteral("DROP VIEW [Hidden]\nGO\n"));
}

} // namespace
} // namespace vorn::test

#include "server/sandbox/SandboxSecurity.h"
#include "sandbox/SecurityFixture.h"
#include "server/ServerRole.h"
#include "server/Table.h"

using namespace vorn;
using vorn::test::ColumnValues;
using vorn::test::ErrorNumber;
using vorn::test::Names;
using vorn::test::OleCodeOf;

namespace {

class SandboxSecurityTest : public test::SecurityFixture {};

TEST_F(SandboxSecurityTest, SampleHoldsUsersRolesAndMembers) {
    auto& users = shop->Users();
    for (const char* name : {"bookkeeper", "clerk", "webshop", "READER", "dbo", "guest"})
        EXPECT_TRUE(users.Find(QLatin1String(name))) << name;
    EXPECT_TRUE(users.Item("dbo")->SystemObject());
    EXPECT_TRUE(users.Item("guest")->SystemObject());
    EXPECT_FALSE(users.Item("guest")->HasDBAccess());
    EXPECT_FALSE(users.Item("clerk")->SystemObject());
    EXPECT_EQ(users.Item("READER")->Login(), QStringLiteral("READER"));
    EXPECT_EQ(users.Item("clerk")->ListMembers(), (QStringList{"public", "Sales", "Warehouse"}));

    // public first, then the fixed roles, then the database's own.
    const QStringList roles = Names(shop->DatabaseRoles());
    ASSERT_EQ(roles.size(), 13);
    EXPECT_EQ(roles.first(), QStringLiteral("public"));
    EXPECT_EQ(roles.mid(10), (QStringList{"Sales", "ShopApp", "Warehouse"}));
    EXPECT_TRUE(shop->DatabaseRoles().Item("public")->IsFixedRole());
    EXPECT_TRUE(shop->DatabaseRoles().Item("db_owner")->IsFixedRole());
    EXPECT_TRUE(shop->DatabaseRoles().Item("ShopApp")->AppRole());
    EXPECT_FALSE(shop->DatabaseRoles().Item("Sales")->AppRole());

    EXPECT_EQ(ColumnValues(shop->DatabaseRoles().Item("Sales")->EnumDatabaseRoleMember(), 1),
              (QStringList{"clerk", "webshop"}));
    EXPECT_EQ(ColumnValues(shop->DatabaseRoles().Item("db_owner")->EnumDatabaseRoleMember(), 1),
              QStringList{"dbo"});
    // Grants reach tables, views and procedures alike.
    const auto webshop = shop->Users().Item("webshop")->ListObjectPermissions();
    EXPECT_EQ(ColumnValues(webshop, 2), (QStringList{"AddOrder", "AuthorTitles", "BookList"}));
    EXPECT_EQ(ColumnValues(webshop, 3), (QStringList{"Stored proc", "View", "View"}));
    EXPECT_EQ(ColumnValues(webshop, 4), (QStringList{"EXECUTE", "SELECT", "SELECT"}));
    const auto salesStatements = shop->DatabaseRoles().Item("Sales")->ListDatabasePermissions();
    EXPECT_EQ(ColumnValues(salesStatements, 2), QStringList{"CREATE VIEW"});
    EXPECT_EQ(salesStatements.GetColumnLong(1, 3), Privilege::CreateView);
}

TEST_F(SandboxSecurityTest, NewDatabaseStartsWithTheSystemUsersAndFixedRoles) {
    auto database = std::make_shared<Database>();
    database->SetName(QStringLiteral("Ledger"));
    database->NewDataFiles() << DBFileDef{QStringLiteral("Ledger"), {}, {}, 2, -1, 10, 1, false};
    database->NewLogFiles() << DBFileDef{QStringLiteral("Ledger_log"), {}, {}, 1, -1, 10, 1, false};
    server->Databases().Add(database);

    EXPECT_EQ(Names(database->Users()), (QStringList{"dbo", "guest", "INFORMATION_SCHEMA", "sys"}));
    for (const auto& user : database->Users())
        EXPECT_TRUE(user->SystemObject()) << user->Name().toStdString();
    EXPECT_EQ(database->Users().Item("dbo")->Login(), QStringLiteral("sa"));
    EXPECT_EQ(Names(database->DatabaseRoles()), QStringList{"public"} + FixedDatabaseRoles());
    for (const auto& role : database->DatabaseRoles())
        EXPECT_TRUE(role->IsFixedRole()) << role->Name().toStdString();
    EXPECT_TRUE(database->Users().Item("dbo")->IsMember(QStringLiteral("db_owner")));
}

TEST_F(SandboxSecurityTest, CreateUserMapsALoginAndJoinsItsInitialRole) {
    addLogin(QStringLiteral("auditor"));
    const auto user =
        addUser(QStringLiteral("audit"), QStringLiteral("auditor"), QStringLiteral("Warehouse"));
    shop->Users().Refresh();
    const auto listed = shop->Users().Item("audit");
    EXPECT_EQ(listed->Login(), QStringLiteral("auditor"));
    EXPECT_TRUE(listed->HasDBAccess());
    EXPECT_FALSE(listed->SystemObject());
    EXPECT_EQ(ColumnValues(listed->EnumRoles(), 1), (QStringList{"public", "Warehouse"}));
    EXPECT_TRUE(listed->IsMember(QStringLiteral("warehouse")));
    EXPECT_FALSE(listed->IsMember(QStringLiteral("Sales")));
    EXPECT_EQ(sandbox->userNameOf(QStringLiteral("Bookshop"), QStringLiteral("auditor")),
              QStringLiteral("audit"));
}

TEST_F(SandboxSecurityTest, CreateUserErrors) {
    addLogin(QStringLiteral("auditor"));
    const struct {
        const char* name;
        const char* login;
        const char* role;
        int error;
    } cases[] = {
        {"ghost", "nobody", "", 15007},        // no such login
        {"clerk", "auditor", "", 15023},       // the name is taken
        {"Sales", "auditor", "", 15023},       // ... by a role too
        {"clerk2", "clerk", "", 15063},        // the login has a user here already
        {"owner", "sa", "", 15063},            // sa is the database owner, dbo
        {"audit", "auditor", "Nowhere", 15014} // no such role
    };
    for (const auto& each : cases) {
        UserDef def{QLatin1String(each.name), QLatin1String(each.login), true, false,
                    QLatin1String(each.role)};
        EXPECT_EQ(ErrorNumber([&] { sandbox->createUser(QStringLiteral("Bookshop"), def); }),
                  each.error)
            << each.name;
    }
    // A failing initial role leaves no user behind.
    shop->Users().Refresh();
    EXPECT_FALSE(shop->Users().Find(QStringLiteral("audit")));
}

TEST_F(SandboxSecurityTest, RolesAndApplicationRoles) {
    addRole(QStringLiteral("Auditors"));
    addRole(QStringLiteral("Till"), true, QStringLiteral("open sesame"));
    shop->DatabaseRoles().Refresh();
    EXPECT_FALSE(shop->DatabaseRoles().Item("Auditors")->AppRole());
    EXPECT_FALSE(shop->DatabaseRoles().Item("Auditors")->IsFixedRole());
    EXPECT_TRUE(shop->DatabaseRoles().Item("Till")->AppRole());

    // The application role's password is kept only as a salted hash.
    const QVariantList stored =
        sandbox->databaseDb(QStringLiteral("Bookshop"))
            .rows(QStringLiteral("SELECT password_hash, password_salt FROM sb_principals "
                                 "WHERE name = 'Till'"))
            .value(0);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored.at(0).toString().contains(QStringLiteral("sesame")));
    EXPECT_FALSE(stored.at(1).toString().isEmpty());
    EXPECT_TRUE(sandbox::PasswordMatches(QStringLiteral("open sesame"), stored.at(0).toString(),
                                         stored.at(1).toString()));
    EXPECT_FALSE(sandbox::PasswordMatches(QStringLiteral("open sesame!"), stored.at(0).toString(),
                                          stored.at(1).toString()));

    EXPECT_EQ(ErrorNumber([&] { addRole(QStringLiteral("sales")); }), 15023);
    EXPECT_EQ(ErrorNumber([&] { addRole(QStringLiteral("clerk")); }), 15023);
    // An existing role keeps its kind.
    EXPECT_NE(OleCodeOf([&] { shop->DatabaseRoles().Item("Sales")->SetAppRole(true); }), 0u);
}

TEST_F(SandboxSecurityTest, DropRulesForUsersAndRoles) {
    addLogin(QStringLiteral("auditor"));
    addUser(QStringLiteral("audit"), QStringLiteral("auditor"));
    sandbox->databaseDb(QStringLiteral("Bookshop"))
        .run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, created) "
                            "VALUES ('Notes', 'audit', 'U', '2026-01-01')"));
    const struct {
        ObjectKind kind;
        const char* name;
        int error;
    } cases[] = {
        {ObjectKind::User, "audit", 15138},         // owns a table
        {ObjectKind::User, "dbo", 15150},           // system users stay
        {ObjectKind::User, "guest", 15150},         //
        {ObjectKind::User, "nobody", 15151},        //
        {ObjectKind::User, "Sales", 15151},         // a role is no user
        {ObjectKind::DatabaseRole, "Sales", 15144}, // has members
        {ObjectKind::DatabaseRole, "db_owner", 15142},
        {ObjectKind::DatabaseRole, "public", 15142},
        {ObjectKind::DatabaseRole, "nobody", 15151},
    };
    for (const auto& each : cases)
        EXPECT_EQ(
            ErrorNumber([&] {
                sandbox->drop(
                    each.kind,
                    ObjectRef{QStringLiteral("Bookshop"), {}, QLatin1String(each.name), {}, {}});
            }),
            each.error)
            << each.name;

    // Dropping a user takes its memberships and permissions with it.
    shop->Users().Item("webshop")->Remove();
    EXPECT_EQ(ColumnValues(shop->DatabaseRoles().Item("Sales")->EnumDatabaseRoleMember(), 1),
              QStringList{"clerk"});
    EXPECT_EQ(sandbox->databaseDb(QStringLiteral("Bookshop"))
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM sb_permissions "
                                         "WHERE grantee = 'webshop'"))
                  .toInt(),
              0);
    // An emptied role can go.
    const auto sales = shop->DatabaseRoles().Item("Sales");
    sales->DropMember(QStringLiteral("clerk"));
    sales->Remove();
    shop->DatabaseRoles().Refresh();
    EXPECT_FALSE(shop->DatabaseRoles().Find(QStringLiteral("Sales")));
}

TEST_F(SandboxSecurityTest, DatabaseRoleMembership) {
    const auto warehouse = shop->DatabaseRoles().Item("Warehouse");
    const auto sales = shop->DatabaseRoles().Item("Sales");
    warehouse->AddMember(QStringLiteral("webshop"));
    warehouse->AddMember(QStringLiteral("Sales")); // a role may hold a role
    EXPECT_EQ(ColumnValues(warehouse->EnumDatabaseRoleMember(), 1),
              (QStringList{"bookkeeper", "clerk", "Sales", "webshop"}));
    EXPECT_TRUE(sales->IsMember(QStringLiteral("Warehouse")));
    // Membership reaches through roles: webshop reads everything once Sales is a data reader.
    EXPECT_EQ(sandbox->fixedRoleMaskOf("Bookshop", "webshop"), 0);
    shop->DatabaseRoles().Item("db_datareader")->AddMember(QStringLiteral("Sales"));
    EXPECT_EQ(sandbox->fixedRoleMaskOf("Bookshop", "webshop"), 1 << 2);
    warehouse->DropMember(QStringLiteral("webshop"));
    EXPECT_FALSE(ColumnValues(warehouse->EnumDatabaseRoleMember(), 1).contains("webshop"));

    const struct {
        const char* role;
        const char* member;
        int error;
    } cases[] = {
        {"ShopApp", "clerk", 15014},   // an application role takes no members
        {"Nowhere", "clerk", 15014},   //
        {"Sales", "nobody", 15410},    //
        {"Sales", "ShopApp", 15410},   // nor is it a member
        {"Sales", "dbo", 15405},       //
        {"Sales", "db_owner", 15405},  // fixed roles are no members
        {"public", "clerk", 15405},    // everybody is in public already
        {"Sales", "Sales", 15413},     // itself
        {"Sales", "Warehouse", 15413}, // Sales is in Warehouse: a circle
    };
    for (const auto& each : cases)
        EXPECT_EQ(
            ErrorNumber([&] {
                sandbox->addRoleMember(
                    ObjectKind::DatabaseRole,
                    ObjectRef{QStringLiteral("Bookshop"), {}, QLatin1String(each.role), {}, {}},
                    QLatin1String(each.member));
            }),
            each.error)
            << each.role << " " << each.member;
    EXPECT_EQ(ErrorNumber([&] { shop->DatabaseRoles().Item("db_owner")->DropMember("dbo"); }),
              15405);

    // An application role's member list cannot be read; public lists every user with access.
    EXPECT_EQ(OleCodeOf([&] { shop->DatabaseRoles().Item("ShopApp")->EnumDatabaseRoleMember(); }),
              OleCode::ObjectModel);
    const QStringList everybody =
        ColumnValues(shop->DatabaseRoles().Item("public")->EnumDatabaseRoleMember(), 1);
    EXPECT_TRUE(everybody.contains("clerk"));
    EXPECT_FALSE(everybody.contains("guest"));
}

TEST_F(SandboxSecurityTest, ServerRoleMembership) {
    const auto dbcreator = server->ServerRoles().Item("dbcreator");
    dbcreator->AddMember(QStringLiteral("clerk"));
    EXPECT_EQ(ColumnValues(dbcreator->EnumServerRoleMember(), 1), QStringList{"clerk"});
    EXPECT_EQ(ColumnValues(sandbox->enumerate(ObjectKind::Login, ObjectRef{{}, {}, "clerk", {}, {}},
                                              Enumeration::LoginServerRoles),
                           1),
              QStringList{"dbcreator"});
    dbcreator->DropMember(QStringLiteral("clerk"));
    EXPECT_EQ(dbcreator->EnumServerRoleMember().Rows(), 0);

    EXPECT_EQ(ErrorNumber([&] { dbcreator->AddMember(QStringLiteral("nobody")); }), 15007);
    EXPECT_EQ(ErrorNumber([&] {
                  sandbox->addRoleMember(ObjectKind::ServerRole,
                                         ObjectRef{{}, {}, "superusers", {}, {}}, "clerk");
              }),
              15412);
    EXPECT_EQ(ErrorNumber([&] { server->ServerRoles().Item("sysadmin")->DropMember("sa"); }),
              15405);
}

TEST_F(SandboxSecurityTest, PrivilegeStatementsAndScriptsOfRoles) {
    const auto ddl = shop->DatabaseRoles().Item("db_ddladmin")->EnumFixedDatabaseRolePermission();
    ASSERT_EQ(ddl.Rows(), 1);
    EXPECT_TRUE(ddl.GetColumnString(1, 1).startsWith(QStringLiteral("CREATE TABLE, CREATE VIEW")));
    for (const char* name : {"db_owner", "db_datareader", "db_denydatawriter"})
        EXPECT_EQ(shop->DatabaseRoles().Item(name)->EnumFixedDatabaseRolePermission().Rows(), 1)
            << name;

    for (const char* name : {"public", "Sales", "ShopApp"}) {
        QString message;
        EXPECT_EQ(
            OleCodeOf([&] { shop->DatabaseRoles().Item(name)->EnumFixedDatabaseRolePermission(); },
                      &message),
            OleCode::NotApplicable)
            << name;
        EXPECT_EQ(message, QStringLiteral("Cannot enumerate privilege statements for this role "
                                          "type"));
    }
    EXPECT_EQ(OleCodeOf([&] { shop->DatabaseRoles().Item("db_owner")->Script(); }),
              OleCode::NotApplicable);
}

TEST_F(SandboxSecurityTest, PermissionListsWithTheirColumns) {
    const QString db = QStringLiteral("Bookshop");
    sandbox->grantPermission(db, "clerk", "UPDATE", "dbo", "Books", false, {"Price", "Notes"});
    sandbox->grantPermission(db, "clerk", "SELECT", "dbo", "Books", true); // denies are not listed

    // A table's grants: 1 grantee, 2 privilege, 3 columns, 4 bit.
    const auto books = shop->Tables().Item("Books", "dbo");
    const auto grants = books->ListPermissions(Privilege::AllObject);
    EXPECT_EQ(ColumnValues(grants, 1), (QStringList{"clerk", "Sales", "Warehouse", "Warehouse"}));
    EXPECT_EQ(ColumnValues(grants, 2), (QStringList{"UPDATE", "SELECT", "SELECT", "REFERENCES"}));
    EXPECT_EQ(ColumnValues(grants, 3), (QStringList{"Price,Notes", "", "", ""}));
    EXPECT_EQ(grants.GetColumnLong(4, 4), Privilege::References);
    // A mask and a grantee narrow the list.
    EXPECT_EQ(ColumnValues(books->ListPermissions(Privilege::References), 1),
              QStringList{"Warehouse"});
    const auto forSales = sandbox->enumerate(ObjectKind::Table, books->Ref(),
                                             Enumeration::Permissions, {63, "sales"});
    EXPECT_EQ(ColumnValues(forSales, 2), QStringList{"SELECT"});

    // A user's object permissions: 1 owner, 2 name, 3 type, 4 privilege, 5 bit.
    const auto clerk = shop->Users().Item("clerk");
    const auto objects = clerk->ListObjectPermissions(Privilege::AllObject);
    ASSERT_EQ(objects.Rows(), 1);
    EXPECT_EQ(objects.GetColumnString(1, 1), QStringLiteral("dbo"));
    EXPECT_EQ(objects.GetColumnString(1, 2), QStringLiteral("Books"));
    EXPECT_EQ(objects.GetColumnString(1, 3), QStringLiteral("Table"));
    EXPECT_EQ(objects.GetColumnString(1, 4), QStringLiteral("UPDATE"));
    EXPECT_EQ(objects.GetColumnLong(1, 5), Privilege::Update);
    EXPECT_EQ(clerk->ListObjectPermissions(Privilege::Select).Rows(), 0);

    // Statement permissions: 1 grantee, 2 privilege, 3 bit; objects never show there.
    sandbox->grantPermission(db, "clerk", "CREATE TABLE");
    EXPECT_EQ(ColumnValues(clerk->ListDatabasePermissions(0x1FF80), 2),
              QStringList{"CREATE TABLE"});
    EXPECT_EQ(clerk->ListDatabasePermissions(Privilege::CreateView).Rows(), 0);

    EXPECT_EQ(
        ErrorNumber([&] { sandbox->grantPermission(db, "clerk", "CREATE TABLE", "dbo", "Books"); }),
        102);
    EXPECT_EQ(
        ErrorNumber([&] { sandbox->grantPermission(db, "nobody", "SELECT", "dbo", "Books"); }),
        15151);
}

// What a login may do in a database follows its user, its roles, grants and denies.
TEST_F(SandboxSecurityTest, PermissionChecksFollowUsersRolesGrantsAndDenies) {
    const QString db = QStringLiteral("Bookshop");
    EXPECT_EQ(sandbox->fixedRoleMaskOf(db, "bookkeeper"), (1 << 1) | (1 << 2));
    EXPECT_EQ(sandbox->fixedRoleMaskOf(db, "sa"), 1 << 7);
    EXPECT_EQ(sandbox->userNameOf(db, "BUILTIN\\Administrators"), QStringLiteral("dbo"));
    EXPECT_EQ(sandbox->privilegeMaskOf(db, "sa"), 0x1FFBF);
    const int clerkMask = sandbox->privilegeMaskOf(db, "clerk");
    EXPECT_EQ(clerkMask & (Privilege::CreateView | Privilege::CreateTable), Privilege::CreateView);
    EXPECT_NE(clerkMask & Privilege::Select, 0);

    connectAsClerk();
    EXPECT_EQ(shop->UserName(), QStringLiteral("clerk"));
    const int denied = ErrorNumber([&] { sandbox->requirePermission(db, "CREATE TABLE"); });
    EXPECT_EQ(denied, 262);
    try {
        sandbox->requirePermission(db, "CREATE TABLE");
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("CREATE TABLE permission denied in database "
                                              "'Bookshop'."));
        EXPECT_EQ(e.errorCode(), OleCode::PermissionDenied);
    }
    // Creating a table through the model is refused the same way.
    auto table = std::make_shared<Table>();
    table->SetName(QStringLiteral("Scratch"));
    table->SetOwner(QStringLiteral("clerk"));
    ColumnDef id;
    id.name = QStringLiteral("Id");
    id.datatype = QStringLiteral("int");
    id.length = 4;
    EXPECT_EQ(ErrorNumber([&] { sandbox->createTable(db, table->Def(), {id}); }), 262);
    EXPECT_EQ(ErrorNumber([&] { sandbox->requirePermission(db, "CREATE VIEW"); }), 0);

    const struct {
        const char* object;
        const char* privilege;
        int error;
    } objects[] = {
        {"Books", "SELECT", 0},       // through Sales
        {"Stock", "SELECT", 0},       // through Warehouse
        {"Orders", "INSERT", 0},      //
        {"Orders", "DELETE", 229},    // denied to clerk
        {"Employees", "SELECT", 229}, // never granted
        {"Categories", "SELECT", 0},  // granted to public
        {"Missing", "SELECT", 208},
    };
    for (const auto& each : objects)
        EXPECT_EQ(ErrorNumber([&] {
                      sandbox->requireObjectPermission(db, "dbo", QLatin1String(each.object),
                                                       QLatin1String(each.privilege));
                  }),
                  each.error)
            << each.object << " " << each.privilege;

    // A clerk changes no principals.
    EXPECT_EQ(ErrorNumber([&] { addRole(QStringLiteral("Mine")); }), 15247);
    EXPECT_EQ(ErrorNumber([&] { shop->DatabaseRoles().Item("Sales")->AddMember("bookkeeper"); }),
              15247);
    EXPECT_EQ(ErrorNumber([&] { server->ServerRoles().Item("sysadmin")->AddMember("clerk"); }),
              15247);

    // A db_owner member may change every role.
    connect(QStringLiteral("sa"), TvnStorage().Read(Settings::SandboxSaPassword));
    shop->DatabaseRoles().Item("db_owner")->AddMember(QStringLiteral("clerk"));
    connectAsClerk();
    shop->DatabaseRoles().Item("db_datareader")->AddMember(QStringLiteral("webshop"));
    shop->DatabaseRoles().Item("db_owner")->DropMember(QStringLiteral("clerk"));
    EXPECT_EQ(ErrorNumber([&] { shop->DatabaseRoles().Item("Sales")->AddMember("bookkeeper"); }),
              15247);

    // Once granted, the same login may create a table.
    connect(QStringLiteral("sa"), TvnStorage().Read(Settings::SandboxSaPassword));
    sandbox->grantPermission(db, "Warehouse", "CREATE TABLE");
    connectAsClerk();
    EXPECT_EQ(ErrorNumber([&] { sandbox->requirePermission(db, "CREATE TABLE"); }), 0);
    // A deny on the user outweighs the role's grant.
    connect(QStringLiteral("sa"), TvnStorage().Read(Settings::SandboxSaPassword));
    sandbox->grantPermission(db, "clerk", "CREATE TABLE", {}, {}, true);
    connectAsClerk();
    EXPECT_EQ(ErrorNumber([&] { sandbox->requirePermission(db, "CREATE TABLE"); }), 262);
}

TEST_F(SandboxSecurityTest, PrincipalsAndGrantsPersist) {
    addLogin(QStringLiteral("auditor"));
    addUser(QStringLiteral("audit"), QStringLiteral("auditor"));
    addRole(QStringLiteral("Auditors"))->AddMember(QStringLiteral("audit"));
    sandbox->grantPermission("Bookshop", "Auditors", "SELECT", "dbo", "Orders");
    server->DisConnect();
    server.reset();
    sandbox.reset();

    connect(QStringLiteral("sa"), TvnStorage().Read(Settings::SandboxSaPassword));
    EXPECT_EQ(shop->Users().Item("audit")->Login(), QStringLiteral("auditor"));
    EXPECT_EQ(ColumnValues(shop->DatabaseRoles().Item("Auditors")->EnumDatabaseRoleMember(), 1),
              QStringList{"audit"});
    EXPECT_EQ(ColumnValues(shop->DatabaseRoles().Item("Auditors")->ListObjectPermissions(), 2),
              QStringList{"Orders"});
}

} // namespace

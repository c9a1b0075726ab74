// What the panes read costs a fixed number of provider calls, whatever the number of selected
// objects: counted through a provider that counts every call it forwards.
#include "SandboxTablesFixture.h"

#include "support/CountingProvider.h"

#include "server/BulkRoutines.h"
#include "server/Check.h"
#include "server/Column.h"
#include "server/ForeignKey.h"
#include "server/Index.h"
#include "server/Login.h"
#include "server/ObjectKinds.h"
#include "server/Trigger.h"
#include "server/View.h"
#include "server/script/ScriptFlags.h"

namespace vorn::test {

class RoundTripTest : public SandboxTablesTest {
protected:
    void SetUp() override {
        SandboxTablesTest::SetUp();
        m_counting = std::make_shared<CountingProvider>(m_sandbox);
        m_counted = std::make_shared<SQLServer>(m_counting);
        m_counted->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
        m_bookshop = m_counted->Databases().Item(Bookshop());
    }

    // The provider calls `action` makes.
    qint64 CallsOf(const std::function<void()>& action) {
        m_counting->reset();
        action();
        return m_counting->calls();
    }

    // Every child of a table by kind, as names: what a table pane shows.
    static QStringList ChildrenOf(Table& table) {
        QStringList names;
        for (const auto& column : table.Columns())
            names << QStringLiteral("column ") + column->Name();
        for (const auto& index : table.Indexes())
            names << QStringLiteral("index ") + index->Name() + QLatin1Char(' ') +
                         index->IndexedColumns().join(QLatin1Char(','));
        for (const auto& check : table.Checks())
            names << QStringLiteral("check ") + check->Name() + QLatin1Char(' ') + check->Text();
        for (const auto& trigger : table.Triggers())
            names << QStringLiteral("trigger ") + trigger->Name();
        for (const auto& key : table.ForeignKeys())
            names << QStringLiteral("key ") + key->Name() + QLatin1Char(' ') +
                         key->ReferencedTable();
        return names;
    }

    std::shared_ptr<CountingProvider> m_counting;
    std::shared_ptr<SQLServer> m_counted;
    std::shared_ptr<Database> m_bookshop;
};

TEST_F(RoundTripTest, TablePaneReadsTheChildrenOfAnySelectionInOneCall) {
    QList<std::shared_ptr<Table>> all;
    for (const auto& table : m_bookshop->Tables())
        if (!table->SystemObject())
            all << table;
    ASSERT_GE(all.size(), 12);

    for (const auto& selection : {all.mid(0, 1), all}) {
        SCOPED_TRACE(selection.size());
        for (const auto& table : selection)
            table->Refresh(); // forget what an earlier round primed (one call each, not counted)
        EXPECT_EQ(CallsOf([&] { Table::LoadChildren(selection); }), 1);
        EXPECT_EQ(CallsOf([&] {
                      for (const auto& table : selection)
                          ChildrenOf(*table);
                  }),
                  0);
    }
    // Read in one go, the children are the ones each table reads for itself.
    for (const auto& table : all) {
        SCOPED_TRACE(table->Name().toStdString());
        const auto alone = m_db->Tables().Item(table->Name(), table->Owner());
        EXPECT_EQ(ChildrenOf(*table), ChildrenOf(*alone));
    }
    const auto orders = m_bookshop->Tables().Item(QStringLiteral("Orders"), QStringLiteral("dbo"));
    EXPECT_EQ(orders->ForeignKeys().Count(), 3);
    // A table missing from the server fails the call as the server does.
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_sandbox->tableChildren(Bookshop(), {ObjectRef{{}, "dbo", "Nowhere", {}, {}}});
              }),
              208);
}

TEST_F(RoundTripTest, LoginPaneReadsRolesAndUsersOfAllLoginsInOneCallEach) {
    LoginDef ann;
    ann.name = QStringLiteral("ann");
    ann.password = QStringLiteral("Secret#1");
    m_sandbox->createLogin(ann);
    UserDef user;
    user.name = QStringLiteral("ann_books"); // a user not named after its login
    user.login = QStringLiteral("ann");
    m_sandbox->createUser(Bookshop(), user);
    m_sandbox->addRoleMember(ObjectKind::DatabaseRole, {Bookshop(), {}, "Warehouse", {}, {}},
                             QStringLiteral("ann_books"));
    m_counted->Logins().Refresh();

    QueryResults roles;
    EXPECT_EQ(CallsOf([&] { roles = m_counted->EnumLoginDatabaseRoles(); }), 1);
    QStringList rows;
    for (int row = 1; row <= roles.Rows(); ++row)
        if (roles.GetColumnString(row, 2) == Bookshop())
            rows << roles.GetColumnString(row, 1) + QLatin1Char('/') +
                        roles.GetColumnString(row, 3) + QLatin1Char('/') +
                        roles.GetColumnString(row, 4);
    EXPECT_TRUE(rows.contains(QStringLiteral("ann/ann_books/Warehouse")))
        << rows.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("bookkeeper/bookkeeper/db_backupoperator")));
    EXPECT_TRUE(rows.contains(QStringLiteral("webshop/webshop/Sales")));
    // Application roles have no members and are never listed.
    EXPECT_FALSE(rows.join(QLatin1Char(' ')).contains(QStringLiteral("ShopApp")));

    const auto login = m_counted->Logins().Item(QStringLiteral("ann"));
    QueryResults own;
    EXPECT_EQ(CallsOf([&] { own = login->EnumDatabaseRoles(); }), 1);
    ASSERT_EQ(own.Rows(), 1);
    EXPECT_EQ(own.GetColumnString(1, 1), QStringLiteral("ann"));
    EXPECT_EQ(own.GetColumnString(1, 2), Bookshop());
    EXPECT_EQ(own.GetColumnString(1, 3), QStringLiteral("ann_books"));
    EXPECT_EQ(own.GetColumnString(1, 4), QStringLiteral("Warehouse"));

    QHash<QString, QString> users;
    EXPECT_EQ(CallsOf([&] { users = m_bookshop->LoginUsers(); }), 1);
    EXPECT_EQ(users.value(QStringLiteral("ann")), QStringLiteral("ann_books"));
    EXPECT_EQ(users.value(QStringLiteral("bookkeeper")), QStringLiteral("bookkeeper"));
    EXPECT_FALSE(users.contains(QStringLiteral("nobody")));
}

TEST_F(RoundTripTest, DatabaseSpaceIsReadOncePerRefresh) {
    EXPECT_EQ(CallsOf([&] {
                  m_bookshop->Size();
                  m_bookshop->DataSpaceUsage();
                  m_bookshop->IndexSpaceUsage();
                  m_bookshop->SpaceAvailableInMB();
              }),
              1);
    EXPECT_EQ(CallsOf([&] { m_bookshop->Refresh(); }), 1);
    EXPECT_EQ(CallsOf([&] { m_bookshop->Size(); }), 1);
}

TEST_F(RoundTripTest, ModuleTextIsReadOnDemandNotWithTheList) {
    const auto views = m_sandbox->views(Bookshop());
    ASSERT_FALSE(views.isEmpty());
    for (const CodeObjectDef& def : views)
        EXPECT_FALSE(def.hasText) << def.name.toStdString();
    for (const CodeObjectDef& def : m_sandbox->storedProcedures(Bookshop()))
        EXPECT_FALSE(def.hasText) << def.name.toStdString();
    const auto one =
        m_sandbox->views(Bookshop(), NameFilter{views.first().owner, views.first().name});
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one.first().hasText);
    EXPECT_TRUE(one.first().text.startsWith(QStringLiteral("CREATE VIEW"), Qt::CaseInsensitive));

    const auto view = m_bookshop->Views().Item(views.first().name, views.first().owner);
    QString text;
    EXPECT_EQ(CallsOf([&] { text = view->Text(); }), 1);
    EXPECT_EQ(text, one.first().text);
    EXPECT_EQ(CallsOf([&] { text = view->Text(); }), 0);
}

TEST_F(RoundTripTest, TablePermissionsForOneGranteeOrEveryoneInOneCall) {
    // The sample grants on Books to several principals; one call lists them all.
    const auto books = m_bookshop->Tables().Item(QStringLiteral("Books"), QStringLiteral("dbo"));
    QueryResults all;
    EXPECT_EQ(CallsOf([&] { all = books->ListPermissions(); }), 1);
    QSet<QString> grantees;
    for (int row = 1; row <= all.Rows(); ++row)
        grantees.insert(all.GetColumnString(row, 1));
    ASSERT_GE(grantees.size(), 2);
    const QString one = *grantees.begin();
    const QueryResults filtered = books->ListPermissions(Privilege::AllObject, one);
    ASSERT_GT(filtered.Rows(), 0);
    for (int row = 1; row <= filtered.Rows(); ++row)
        EXPECT_EQ(filtered.GetColumnString(row, 1), one);
}

} // namespace vorn::test

namespace vorn::test {

// "Copy scripts to clipboard" on many tables reads them all together: the same scripts as one
// table at a time, for the same number of calls whether two tables are selected or all.
TEST_F(RoundTripTest, ScriptingSeveralTablesCostsTheSameForTwoAsForAll) {
    ObjectSelection all;
    for (const auto& table : m_bookshop->Tables())
        if (!table->SystemObject())
            all.append(table);
    ASSERT_GT(all.size(), 5);
    const ObjectSelection two = all.mid(0, 2);
    const int flags = 4 | ScriptFlag::Indexes | ScriptFlag::Triggers | ScriptFlag::Constraints |
                      ScriptFlag::Bindings;

    QStringList separately;
    for (const auto& table : all)
        separately.append(table->Script(flags, QString(), 4));
    QStringList together;
    const qint64 callsForAll =
        CallsOf([&] { together = KindInfo(ObjectKind::Table).scriptTogether(all, flags); });
    EXPECT_EQ(together, separately);
    const qint64 callsForTwo =
        CallsOf([&] { KindInfo(ObjectKind::Table).scriptTogether(two, flags); });
    EXPECT_EQ(callsForAll, callsForTwo);
    EXPECT_LE(callsForAll, 4); // the tables, their children, the user datatypes, the collation

    // The bulk routine goes the same way.
    EXPECT_EQ(CallsOf([&] { EXPECT_EQ(ScriptObjects(dnTable, all).size(), all.size()); }),
              CallsOf([&] { ScriptObjects(dnTable, two); }));
}

} // namespace vorn::test

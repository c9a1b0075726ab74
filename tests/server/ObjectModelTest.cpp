#include "server/Column.h"
#include "server/Database.h"
#include "server/ObjectKinds.h"
#include "server/QueryResults.h"
#include "server/SQLServer.h"
#include "server/ServerRoutines.h"
#include "server/Table.h"
#include "support/FakeProvider.h"
#include "support/PreparedSandbox.h"

#include <gtest/gtest.h>

using namespace vorn;
using test::FakeProvider;

namespace {

quint32 CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EOleException& e) {
        return e.errorCode();
    }
    return 0;
}

// A member that counts how often its name is read, to tell a hash look-up from a walk.
class CountedTable : public Table {
public:
    CountedTable(TableDef def, int* reads)
        : Table(std::move(def))
        , m_reads(reads) {}
    QString Name() const override {
        ++*m_reads;
        return Table::Name();
    }

private:
    int* m_reads;
};

TEST(CollectionIndex, FindsAmongTwentyThousandWithoutWalkingThem) {
    int reads = 0;
    const int count = 20000;
    Collection<Table> tables(
        [&] {
            QList<std::shared_ptr<Table>> list;
            for (int i = 0; i < count; ++i) {
                TableDef def;
                def.name = QStringLiteral("T%1").arg(i);
                def.owner = i % 2 ? QStringLiteral("dbo") : QStringLiteral("sales");
                list.append(std::make_shared<CountedTable>(def, &reads));
            }
            // The same name under a second owner.
            TableDef twin;
            twin.name = QStringLiteral("t1");
            twin.owner = QStringLiteral("sales");
            list.append(std::make_shared<CountedTable>(twin, &reads));
            return list;
        },
        {});
    ASSERT_EQ(tables.Count(), count + 1);
    ASSERT_TRUE(tables.Find(QStringLiteral("T0")));
    const int afterIndex = reads;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("t%1").arg(i * 19);
        const auto found = tables.Find(name, i * 19 % 2 ? QStringLiteral("DBO") : "SALES");
        ASSERT_TRUE(found) << name.toStdString();
    }
    // One name read per look-up at most (for the owner check none): never a walk.
    EXPECT_LE(reads - afterIndex, 1000);
    EXPECT_EQ(tables.Find(QStringLiteral("T1"))->Owner(), QStringLiteral("dbo")); // list order
    EXPECT_EQ(tables.Find(QStringLiteral("T1"), QStringLiteral("sales"))->Owner(),
              QStringLiteral("sales"));
    EXPECT_FALSE(tables.Find(QStringLiteral("T1"), QStringLiteral("guest")));
}

class ObjectModelFake : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            FakeProvider::TableEntry entry;
            entry.database = QStringLiteral("master");
            entry.def.name = QLatin1String(name);
            entry.def.owner = QStringLiteral("dbo");
            fake->tableEntries.append(entry);
        }
        server->Connect(QStringLiteral("FAKE"), QStringLiteral("sa"));
        master = server->Databases().Item(1);
    }

    std::shared_ptr<FakeProvider> fake = std::make_shared<FakeProvider>();
    std::shared_ptr<SQLServer> server = std::make_shared<SQLServer>(fake);
    std::shared_ptr<Database> master;
};

TEST_F(ObjectModelFake, RemovingWhileIteratingAndAddingKeepTheCacheTrue) {
    Collection<Table>& tables = master->Tables();
    QStringList walked;
    for (const auto& table : tables) {
        walked << table->Name();
        table->Remove();
    }
    EXPECT_EQ(walked, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_TRUE(fake->tableEntries.isEmpty());

    auto table = std::make_shared<Table>();
    table->SetName(QStringLiteral("d"));
    auto id = std::make_shared<Column>();
    id->SetName(QStringLiteral("id"));
    id->SetDatatype(QStringLiteral("int"));
    table->Columns().Add(id);
    tables.Add(table);
    EXPECT_EQ(tables.Find(QStringLiteral("D"), QStringLiteral("dbo")), table);
    EXPECT_EQ(fake->callCount("tables"), 2); // the first fill and the read-back of the new one
}

TEST_F(ObjectModelFake, ARenameGoesThroughTheProviderAndTheIndexFollows) {
    Collection<Table>& tables = master->Tables();
    const auto b = tables.Item(QStringLiteral("b"), QStringLiteral("dbo"));
    b->SetName(QStringLiteral("bee"));
    EXPECT_TRUE(fake->log.contains(QStringLiteral("rename:master.b")));
    EXPECT_EQ(fake->tableEntries.at(1).def.name, QStringLiteral("bee"));
    EXPECT_EQ(tables.Find(QStringLiteral("bee")), b);
    EXPECT_FALSE(tables.Find(QStringLiteral("b")));
    b->Remove();
    EXPECT_TRUE(fake->log.contains(QStringLiteral("drop:master.bee")));
    EXPECT_EQ(test::Names(tables), (QStringList{"a", "c"}));
}

TEST_F(ObjectModelFake, DatabasesAreFoundByTheirExactName) {
    EXPECT_EQ(FindDatabase(server, QStringLiteral("master")), master);
    EXPECT_FALSE(FindDatabase(server, QStringLiteral("MASTER")));
    EXPECT_FALSE(FindDatabase(nullptr, QStringLiteral("master")));
}

TEST(QueryResultsRange, ReadsOutsideTheResultRaise) {
    const QueryResults results({QStringLiteral("name"), QStringLiteral("size")},
                               {{QStringLiteral("x"), 5}, {QVariant(), QVariant()}});
    EXPECT_EQ(results.GetColumnString(1, 1), QStringLiteral("x"));
    EXPECT_EQ(results.GetColumnLong(1, 2), 5);
    // NULL reads as nothing, not as an error.
    EXPECT_EQ(results.GetColumnString(2, 1), QString());
    EXPECT_EQ(results.GetColumnLong(2, 2), 0);
    const std::pair<int, int> outside[] = {{0, 1}, {3, 1}, {1, 0}, {1, 3}, {-1, -1}};
    for (const auto& [row, column] : outside) {
        EXPECT_EQ(CodeOf([&] { results.GetColumnString(row, column); }), OleCode::OutOfRange)
            << row << "," << column;
        EXPECT_EQ(CodeOf([&] { results.GetColumnLong(row, column); }), OleCode::OutOfRange)
            << row << "," << column;
    }
}

TEST(ObjectKindTable, EveryKindHasOneRowAndListKindsMapBothWays) {
    for (int i = 0; i <= static_cast<int>(ObjectKind::ForeignKey); ++i) {
        const auto kind = static_cast<ObjectKind>(i);
        EXPECT_EQ(KindInfo(kind).kind, kind) << i;
    }
    EXPECT_EQ(BrowserKinds().size(), 14);
    for (const TDBNodeType node : BrowserKinds()) {
        const ObjectKindInfo* info = KindInfoOfNode(node);
        ASSERT_TRUE(info) << int(node);
        EXPECT_EQ(info->node, node);
        EXPECT_TRUE(info->members && info->member);
        EXPECT_NE(QLatin1String(info->tabCaption), QLatin1String(""));
    }
    for (const TDBNodeType node : {dnUnknown, dnTableCap, dnColumn, dnIndex})
        EXPECT_FALSE(KindInfoOfNode(node)) << int(node);
    // Rules are scripted when the rule list hands them over as defaults.
    EXPECT_TRUE(ListedAs(ObjectKind::Rule, dnDefault));
    EXPECT_FALSE(ListedAs(ObjectKind::Default, dnRule));
    EXPECT_FALSE(ListedAs(ObjectKind::ForeignKey, dnTable));
}

} // namespace

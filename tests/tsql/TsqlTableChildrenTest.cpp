// A table's children through the T-SQL provider: the table named by a value inside its
// database, and the rows read into columns, indexes, checks, triggers and foreign keys.
#include "TsqlFixture.h"

namespace vorn::tsql::test {
namespace {

class TsqlTableChildrenTest : public TsqlFixture {
protected:
    ObjectRef orders{
        QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Orders"), {}, {}};
};

TEST_F(TsqlTableChildrenTest, ReadsColumnsWithIdentityBindingsAndDeclaredDefaults) {
    for (const auto& [major, catalog] :
         {std::pair{8, "FROM dbo.syscolumns AS c"}, std::pair{14, "FROM sys.columns AS c"}}) {
        SCOPED_TRACE(major);
        connect(major);
        // Identity values arrive as decimals (text); a NULL seed on a plain column.
        script->answer(QLatin1String(catalog), kColumnColumns,
                       {{1, "id", "int", 4, 10, 0, 0, 1, 1, "1000", "5", "", "", "", "", "", ""},
                        {2, "customer", "nvarchar", 80, 0, 0, 1, 0, 0, QVariant(), QVariant(), "",
                         "", "", "", "", ""},
                        {3, "phone", "Phone", 40, 0, 0, 1, 0, 0, "1", "1", "NoPhone", "dbo",
                         "PhoneRule", "sales", "", ""},
                        {4, "placed", "datetime", 8, 23, 3, 0, 0, 0, "1", "1", "", "", "", "",
                         "DF_Orders_placed", "(getdate())"}});
        const QList<ColumnDef> columns = provider.columns(orders);
        ASSERT_EQ(columns.size(), 4);
        EXPECT_EQ(columns[0].position, 1);
        EXPECT_EQ(columns[0].datatype, "int");
        EXPECT_FALSE(columns[0].allowNulls);
        EXPECT_TRUE(columns[0].inPrimaryKey);
        EXPECT_TRUE(columns[0].identity);
        EXPECT_EQ(columns[0].seed, 1000);
        EXPECT_EQ(columns[0].increment, 5);
        EXPECT_EQ(columns[1].length, 80);
        EXPECT_FALSE(columns[1].identity);
        EXPECT_EQ(columns[1].seed, 1);
        EXPECT_EQ(columns[2].datatype, "Phone");
        EXPECT_EQ(columns[2].defaultName, "NoPhone");
        EXPECT_EQ(columns[2].defaultOwner, "dbo");
        EXPECT_EQ(columns[2].ruleName, "PhoneRule");
        EXPECT_EQ(columns[2].ruleOwner, "sales");
        EXPECT_TRUE(columns[2].declaredDefaultName.isEmpty());
        EXPECT_EQ(columns[3].precision, 23);
        EXPECT_EQ(columns[3].scale, 3);
        EXPECT_EQ(columns[3].declaredDefaultName, "DF_Orders_placed");
        EXPECT_EQ(columns[3].declaredDefaultText, "(getdate())");
        EXPECT_TRUE(columns[3].defaultName.isEmpty());

        const SessionScript::Call call = script->lastCall();
        EXPECT_TRUE(call.text.startsWith(major == 8 ? "EXEC [Sales].dbo.sp_executesql N'"
                                                    : "EXEC [Sales].sys.sp_executesql N'"));
        EXPECT_TRUE(call.text.endsWith("', N'@table nvarchar(4000)', ?;"));
        EXPECT_EQ(call.parameters, QVariantList{QStringLiteral("[dbo].[Orders]")});
    }
}

TEST_F(TsqlTableChildrenTest, HostileTableNamesTravelQuotedAsOneValue) {
    connect(16);
    script->answer(QStringLiteral("FROM sys.columns AS c"), kColumnColumns, {});
    const ObjectRef table{QStringLiteral("My]DB'--"),
                          QStringLiteral("o]'; --"),
                          QStringLiteral("t;]DROP TABLE x--"),
                          {},
                          {}};
    provider.columns(table);
    const SessionScript::Call call = script->lastCall();
    EXPECT_TRUE(call.text.startsWith("EXEC [My]]DB'--].sys.sp_executesql N'"));
    EXPECT_EQ(call.parameters, QVariantList{QStringLiteral("[o]]'; --].[t;]]DROP TABLE x--]")});
    EXPECT_FALSE(call.text.contains("DROP TABLE"));
}

TEST_F(TsqlTableChildrenTest, ReadsIndexesWithTheirKeyColumnsInOrder) {
    const QStringList indexColumns = {"index_id",       "name",           "is_clustered",
                                      "is_unique",      "is_primary_key", "is_unique_constraint",
                                      "ignore_dup_key", "pad_index",      "fill_factor",
                                      "no_recompute",   "filegroup"};
    for (const auto& [major, catalog] :
         {std::pair{8, "FROM dbo.sysindexes AS i"}, std::pair{10, "FROM sys.indexes AS i"}}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(
            QLatin1String(catalog),
            {Result(indexColumns, {{1, "PK_Orders", 1, 1, 1, 0, 0, 0, 0, 0, "PRIMARY"},
                                   {2, "IX_Orders_customer", 0, 0, 0, 0, 0, 1, 80, 1, "INDEXES"},
                                   {3, "UQ_Orders_number", 0, 1, 0, 1, 1, 0, 0, 0, "PRIMARY"}}),
             Result({"index_id", "name", "is_descending"},
                    {{1, "id", 0}, {2, "customer", 0}, {2, "placed", 1}, {3, "number", 0}})});
        const qsizetype before = script->calls.size();
        const QList<IndexDef> indexes = provider.indexes(orders);
        EXPECT_EQ(script->calls.size() - before, 1);
        ASSERT_EQ(indexes.size(), 3);
        EXPECT_EQ(indexes[0].name, "PK_Orders");
        EXPECT_EQ(indexes[0].type,
                  IndexType::Clustered | IndexType::Unique | IndexType::PrimaryKey);
        EXPECT_EQ(indexes[0].columns, QStringList{"id"});
        EXPECT_EQ(indexes[1].type, IndexType::PadIndex);
        EXPECT_EQ(indexes[1].fillFactor, 80);
        EXPECT_TRUE(indexes[1].noRecompute);
        EXPECT_EQ(indexes[1].fileGroup, "INDEXES");
        EXPECT_EQ(indexes[1].columns, (QStringList{"customer", "placed"}));
        EXPECT_EQ(indexes[1].descending, (QList<bool>{false, true}));
        EXPECT_EQ(indexes[2].type,
                  IndexType::Unique | IndexType::UniqueKey | IndexType::IgnoreDuplicateKeys);
        EXPECT_EQ(indexes[2].columns, QStringList{"number"});
    }
}

TEST_F(TsqlTableChildrenTest, ReadsChecksAndTriggers) {
    for (const auto& [major, checks, triggers] :
         {std::tuple{8, "o.xtype = ''C''", "o.xtype = ''TR''"},
          std::tuple{12, "FROM sys.check_constraints", "FROM sys.triggers"}}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(QLatin1String(checks),
                       {"name", "definition", "is_enforced", "not_for_replication"},
                       {{"CK_Orders_total", "([total]>=(0))", 1, 0},
                        {"CK_Orders_late", "([placed]<getdate())", 0, 1}});
        const QList<CheckDef> list = provider.checks(orders);
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0].text, "([total]>=(0))");
        EXPECT_TRUE(list[0].checked);
        EXPECT_FALSE(list[0].excludeReplication);
        EXPECT_FALSE(list[1].checked);
        EXPECT_TRUE(list[1].excludeReplication);

        script->answer(
            QLatin1String(triggers),
            {Result({"id", "name", "owner", "is_enabled", "on_insert", "on_update", "on_delete"},
                    {{501, "trOrdersAudit", "dbo", 1, 1, 1, 0},
                     {502, "trOrdersGone", "dbo", 0, 0, 0, 1}}),
             Result({"id", "text"},
                    {{501, "CREATE TRIGGER trOrdersAudit ON dbo.Orders "},
                     {501, "FOR INSERT, UPDATE AS RETURN"},
                     {502, "CREATE TRIGGER trOrdersGone ON dbo.Orders FOR DELETE AS RETURN"}})});
        const QList<TriggerDef> list2 = provider.triggers(orders);
        ASSERT_EQ(list2.size(), 2);
        EXPECT_EQ(list2[0].name, "trOrdersAudit");
        EXPECT_TRUE(list2[0].enabled);
        EXPECT_EQ(list2[0].type, TriggerType::Insert | TriggerType::Update);
        EXPECT_EQ(list2[0].text,
                  "CREATE TRIGGER trOrdersAudit ON dbo.Orders FOR INSERT, UPDATE AS RETURN");
        EXPECT_FALSE(list2[1].enabled);
        EXPECT_EQ(list2[1].type, TriggerType::Delete);
    }
}

TEST_F(TsqlTableChildrenTest, ReadsForeignKeysWithTheirColumnPairs) {
    for (const auto& [major, catalog] : {std::pair{8, "FROM dbo.sysforeignkeys AS fk"},
                                         std::pair{16, "FROM sys.foreign_keys AS fk"}}) {
        SCOPED_TRACE(major);
        connect(major);
        script->answer(
            QLatin1String(catalog),
            {Result({"id", "name", "referenced_owner", "referenced_table", "delete_action",
                     "update_action", "is_enabled", "not_for_replication"},
                    {{701, "FK_Orders_Customers", "sales", "Customers", 1, 0, 1, 0},
                     {702, "FK_Orders_Regions", "dbo", "Regions", major == 8 ? 0 : 2,
                      major == 8 ? 1 : 3, 0, 1}}),
             Result({"id", "column_name", "referenced_column"}, {{701, "customer_id", "id"},
                                                                 {702, "country", "country"},
                                                                 {702, "region", "code"}})});
        const QList<ForeignKeyDef> keys = provider.foreignKeys(orders);
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0].referencedOwner, "sales");
        EXPECT_EQ(keys[0].referencedTable, "Customers");
        EXPECT_EQ(keys[0].columns, QStringList{"customer_id"});
        EXPECT_EQ(keys[0].referencedColumns, QStringList{"id"});
        EXPECT_EQ(keys[0].onDelete, ReferentialAction::Cascade);
        EXPECT_EQ(keys[0].onUpdate, ReferentialAction::NoAction);
        EXPECT_TRUE(keys[0].enabled);
        EXPECT_EQ(keys[1].columns, (QStringList{"country", "region"}));
        EXPECT_EQ(keys[1].referencedColumns, (QStringList{"country", "code"}));
        EXPECT_FALSE(keys[1].enabled);
        EXPECT_TRUE(keys[1].notForReplication);
        if (major == 8) {
            EXPECT_EQ(keys[1].onUpdate, ReferentialAction::Cascade);
        } else {
            EXPECT_EQ(keys[1].onDelete, ReferentialAction::SetNull);
            EXPECT_EQ(keys[1].onUpdate, ReferentialAction::SetDefault);
        }
    }
}

// A pane's load costs the same statements for a table with one index or fifty.
TEST_F(TsqlTableChildrenTest, IndexesCostOneStatementForOneOrFifty) {
    connect(16);
    for (const int count : {1, 50}) {
        QList<Row> indexRows;
        QList<Row> keyRows;
        for (int i = 1; i <= count; ++i) {
            indexRows.append({i, QStringLiteral("IX%1").arg(i), 0, 0, 0, 0, 0, 0, 0, 0, "PRIMARY"});
            keyRows.append({i, QStringLiteral("c%1").arg(i), 0});
        }
        script->answer(
            QStringLiteral("FROM sys.indexes AS i"),
            {Result({"index_id", "name", "a", "b", "c", "d", "e", "f", "g", "h", "fg"}, indexRows),
             Result({"index_id", "name", "is_descending"}, keyRows)});
        const qsizetype before = script->calls.size();
        const QList<IndexDef> list = provider.indexes(orders);
        ASSERT_EQ(list.size(), count);
        EXPECT_EQ(list.last().columns, QStringList{QStringLiteral("c%1").arg(count)});
        EXPECT_EQ(script->calls.size() - before, 1);
    }
}

} // namespace
} // namespace vorn::tsql::test

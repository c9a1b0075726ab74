// The children of several tables through the T-SQL provider: one statement per kind of child
// whatever the number of tables, the tables as one packed value, rows sorted to their tables.
#include "TsqlFixture.h"
#include "core/Errors.h"

namespace vorn::tsql::test {
namespace {

const QStringList kMapColumns = {"ord", "id", "name"};
const QStringList kSetColumnColumns = QStringList{"table_id"} + kColumnColumns;
const QStringList kIndexColumns = {"table_id",
                                   "index_id",
                                   "name",
                                   "is_clustered",
                                   "is_unique",
                                   "is_primary_key",
                                   "is_unique_constraint",
                                   "ignore_dup_key",
                                   "pad_index",
                                   "fill_factor",
                                   "no_recompute",
                                   "filegroup"};

// The fragment that tells each statement of a dialect apart.
struct Fragments {
    const char* columns;
    const char* indexes;
    const char* checks;
    const char* triggers;
    const char* foreignKeys;
};
const Fragments kModern{"SELECT ord, id, name FROM @t", "JOIN sys.indexes AS i ON",
                        "JOIN sys.check_constraints AS cc ON", "JOIN sys.triggers AS tr ON",
                        "JOIN sys.foreign_keys AS fk ON"};
const Fragments kLegacy{"SELECT ord, id, name FROM @t", "JOIN dbo.sysindexes AS i ON",
                        "o.xtype = ''C''", "o.xtype = ''TR''", "o.xtype = ''F''"};

class TsqlTableSetTest : public TsqlFixture {
protected:
    static ObjectRef Table(const QString& name) {
        return {QStringLiteral("Sales"), QStringLiteral("dbo"), name, {}, {}};
    }

    // Answers every statement with nothing but the table map of `tables` (ids 1000, 1001, ...).
    void answerEmpty(const Fragments& f, const QList<ObjectRef>& tables) {
        QList<Row> map;
        for (qsizetype i = 0; i < tables.size(); ++i)
            map.append({static_cast<int>(i), static_cast<int>(1000 + i),
                        QStringLiteral("[dbo].[%1]").arg(tables.at(i).name)});
        script->answer(QLatin1String(f.columns),
                       {Result(kMapColumns, map), Result(kSetColumnColumns, {})});
        script->answer(QLatin1String(f.indexes),
                       {Result(kIndexColumns, {}), Result({"table_id", "index_id"}, {})});
        script->answer(QLatin1String(f.checks), QStringList{"table_id", "name"}, QList<Row>{});
        script->answer(QLatin1String(f.triggers),
                       {Result({"table_id", "id"}, {}), Result({"id", "text"}, {})});
        script->answer(QLatin1String(f.foreignKeys),
                       {Result({"table_id", "id"}, {}), Result({"id", "column_name"}, {})});
    }
};

TEST_F(TsqlTableSetTest, ReadsEveryKindOfChildOfSeveralTablesAndSortsThemToTheirTables) {
    for (const auto& [major, f] : {std::pair{8, kLegacy}, std::pair{15, kModern}}) {
        SCOPED_TRACE(major);
        connect(major);
        // Asked in the order Lines, Orders: the answer keeps that order whatever the ids.
        script->answer(
            QLatin1String(f.columns),
            {Result(kMapColumns, {{0, 202, "[dbo].[Lines]"}, {1, 101, "[dbo].[Orders]"}}),
             Result(kSetColumnColumns,
                    {{202, 1, "line", "int", 4, 10, 0, 0, 1, 0, QVariant(), QVariant(), "", "", "",
                      "", "", ""},
                     {101, 1, "id", "int", 4, 10, 0, 0, 1, 1, "1000", "5", "", "", "", "", "", ""},
                     {101, 2, "placed", "datetime", 8, 23, 3, 0, 0, 0, "1", "1", "", "", "", "",
                      "DF_placed", "(getdate())"}})});
        // Both tables have an index 1: the key columns go by table and index.
        script->answer(
            QLatin1String(f.indexes),
            {Result(kIndexColumns, {{101, 1, "PK_Orders", 1, 1, 1, 0, 0, 0, 0, 0, "PRIMARY"},
                                    {202, 1, "PK_Lines", 1, 1, 1, 0, 0, 0, 90, 0, "PRIMARY"}}),
             Result({"table_id", "index_id", "name", "is_descending"},
                    {{101, 1, "id", 0}, {202, 1, "order_id", 0}, {202, 1, "line", 1}})});
        script->answer(QLatin1String(f.checks),
                       {"table_id", "name", "definition", "is_enforced", "not_for_replication"},
                       {{202, "CK_qty", "([qty]>(0))", 0, 1}});
        script->answer(QLatin1String(f.triggers),
                       {Result({"table_id", "id", "name", "owner", "is_enabled", "on_insert",
                                "on_update", "on_delete"},
                               {{101, 7001, "trAudit", "dbo", 1, 1, 0, 1}}),
                        Result({"id", "text"}, {{7001, "CREATE TRIGGER trAudit "}, {7001, "AS"}})});
        script->answer(
            QLatin1String(f.foreignKeys),
            {Result({"table_id", "id", "name", "referenced_owner", "referenced_table",
                     "delete_action", "update_action", "is_enabled", "not_for_replication"},
                    {{202, 9001, "FK_Lines_Orders", "dbo", "Orders", 1, 0, 1, 0}}),
             Result({"id", "column_name", "referenced_column"}, {{9001, "order_id", "id"}})});

        const qsizetype before = script->calls.size();
        const QList<TableChildrenDef> read =
            provider.tableChildren(QStringLiteral("Sales"), {Table(QStringLiteral("Lines")),
                                                             Table(QStringLiteral("Orders"))});
        EXPECT_EQ(script->calls.size() - before, 5);
        ASSERT_EQ(read.size(), 2);
        const TableChildrenDef& lines = read[0];
        const TableChildrenDef& orders = read[1];
        EXPECT_EQ(lines.table, Table(QStringLiteral("Lines")));
        ASSERT_EQ(lines.columns.size(), 1);
        EXPECT_EQ(lines.columns[0].name, "line");
        ASSERT_EQ(orders.columns.size(), 2);
        EXPECT_TRUE(orders.columns[0].identity);
        EXPECT_EQ(orders.columns[0].seed, 1000);
        EXPECT_EQ(orders.columns[1].declaredDefaultText, "(getdate())");
        ASSERT_EQ(lines.indexes.size(), 1);
        EXPECT_EQ(lines.indexes[0].columns, (QStringList{"order_id", "line"}));
        EXPECT_EQ(lines.indexes[0].descending, (QList<bool>{false, true}));
        EXPECT_EQ(lines.indexes[0].fillFactor, 90);
        ASSERT_EQ(orders.indexes.size(), 1);
        EXPECT_EQ(orders.indexes[0].columns, QStringList{"id"});
        EXPECT_EQ(orders.indexes[0].type,
                  IndexType::Clustered | IndexType::Unique | IndexType::PrimaryKey);
        ASSERT_EQ(lines.checks.size(), 1);
        EXPECT_FALSE(lines.checks[0].checked);
        EXPECT_TRUE(lines.checks[0].excludeReplication);
        EXPECT_TRUE(orders.checks.isEmpty());
        ASSERT_EQ(orders.triggers.size(), 1);
        EXPECT_EQ(orders.triggers[0].text, "CREATE TRIGGER trAudit AS");
        EXPECT_EQ(orders.triggers[0].type, TriggerType::Insert | TriggerType::Delete);
        EXPECT_TRUE(lines.triggers.isEmpty());
        ASSERT_EQ(lines.foreignKeys.size(), 1);
        EXPECT_EQ(lines.foreignKeys[0].onDelete, ReferentialAction::Cascade);
        EXPECT_EQ(lines.foreignKeys[0].columns, QStringList{"order_id"});
        EXPECT_EQ(lines.foreignKeys[0].referencedColumns, QStringList{"id"});
        EXPECT_TRUE(orders.foreignKeys.isEmpty());

        // Every statement runs in the tables' database with the tables as one value.
        for (const SessionScript::Call& call : script->calls.mid(before)) {
            EXPECT_TRUE(call.text.startsWith(major == 8 ? "EXEC [Sales].dbo.sp_executesql N'"
                                                        : "EXEC [Sales].sys.sp_executesql N'"));
            EXPECT_TRUE(call.text.endsWith("', N'@tables nvarchar(4000)', ?;"));
            EXPECT_EQ(call.parameters,
                      QVariantList{QStringLiteral("0013[dbo].[Lines]0014[dbo].[Orders]")});
        }
    }
}

TEST_F(TsqlTableSetTest, AMissingTableFailsTheReadAsTheServerWould) {
    connect(16);
    script->answer(
        QLatin1String(kModern.columns),
        {Result(kMapColumns, {{0, 101, "[dbo].[Orders]"}, {1, QVariant(), "[dbo].[Gone]"}}),
         Result(kSetColumnColumns, {})});
    const qsizetype before = script->calls.size();
    try {
        provider.tableChildren(QStringLiteral("Sales"),
                               {Table(QStringLiteral("Orders")), Table(QStringLiteral("Gone"))});
        ADD_FAILURE() << "read a missing table";
    } catch (const ESessionError& e) {
        EXPECT_EQ(e.nativeError(), 208);
        EXPECT_EQ(e.message(), "Invalid object name '[dbo].[Gone]'.");
    }
    EXPECT_EQ(script->calls.size() - before, 1); // nothing read after
}

// The table pane with one table and with fifty: the same five statements; past 4000 characters
// the list travels as nvarchar(max) (ntext on 2000), never cut.
TEST_F(TsqlTableSetTest, TheNumberOfStatementsDoesNotGrowWithTheTables) {
    for (const auto& [major, f] : {std::pair{8, kLegacy}, std::pair{12, kModern}}) {
        SCOPED_TRACE(major);
        connect(major);
        for (const int count : {1, 50, 300}) {
            QList<ObjectRef> tables;
            for (int i = 0; i < count; ++i)
                tables.append(Table(QStringLiteral("Table with a long name number %1").arg(i)));
            answerEmpty(f, tables);
            const qsizetype before = script->calls.size();
            EXPECT_EQ(provider.tableChildren(QStringLiteral("Sales"), tables).size(), count);
            EXPECT_EQ(script->calls.size() - before, 5) << count;
            const SessionScript::Call call = script->lastCall();
            ASSERT_EQ(call.parameters.size(), 1);
            const QString packed = call.parameters.first().toString();
            EXPECT_TRUE(packed.startsWith("0039[dbo].[Table with a long name number 0]"));
            if (packed.size() > 4000) {
                EXPECT_TRUE(call.text.endsWith(major == 8 ? "N'@tables ntext', ?;"
                                                          : "N'@tables nvarchar(max)', ?;"));
            }
        }
    }
}

} // namespace
} // namespace vorn::tsql::test

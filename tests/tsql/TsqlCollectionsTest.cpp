// A database's collections through the T-SQL provider: the statement each list sends (inside
// its database, values as parameters) and how the answer's rows become definitions.
#include "TsqlFixture.h"
#include "server/tsql/TsqlStatements.h"

namespace vorn::tsql::test {
namespace {

// The scripted table rows below give their values in this column order.
const QStringList kTableColumns = {"id",        "owner",          "name",       "is_system",
                                   "filegroup", "text_filegroup", "create_date"};
const QStringList kCodeColumns = {"id",        "owner",       "name",
                                  "is_system", "create_date", "procedure_type"};

class TsqlCollectionsTest : public TsqlFixture {};

// The doubled-quote form the statement travels in, inside the sp_executesql literal.
QString Literal(const char* name, int major) {
    // Resolves the registry's statement text for a name and version, doubles every single quote,
    // and wraps the result in N'...'. For example, a text holding xtype = 'V' becomes N'... xtype
    // = ''V'' ...'. That is why fragments matched against call text in these tests carry doubled
    // quotes.
    return QStringLiteral("N'%1'").arg(StatementRegistry::instance()
                                           .resolve(name, major)
                                           .replace(QLatin1Char('\''), QStringLiteral("''")));
}

// Major 8 is expected to run through dbo.sp_executesql and read sysobjects, and major 15 through
// sys.sp_executesql and sys.tables. Both prefixes begin the literal with SET NOCOUNT ON.
TEST_F(TsqlCollectionsTest, ListsTablesInsideTheirDatabaseInEachDialect) {
    const struct {
        int major;
        const char* prefix;
        const char* catalog;
    } dialects[] = {{8, "EXEC [Sales].dbo.sp_executesql N'SET NOCOUNT ON;", "FROM dbo.sysobjects"},
                    {15, "EXEC [Sales].sys.sp_executesql N'SET NOCOUNT ON;", "FROM sys.tables"}};
    for (const auto& dialect : dialects) {
        SCOPED_TRACE(dialect.major);
        connect(dialect.major);
        // The answer is keyed by the dialect's catalog, so the query sent in the other dialect
        // would find no answer and fail the test.
        script->answer(QLatin1String(dialect.catalog), kTableColumns,
                       {{117575457, "dbo", "Orders", 0, "PRIMARY", "", "2024-01-02 03:04:05"},
                        {133575514, "sales", "Notes", 0, "DATA2", "TEXTS", "2024-02-03 04:05:06"},
                        {2, "dbo", "sysdiagrams", 1, "PRIMARY", "PRIMARY", "2024-01-01 00:00:00"}});
        const QList<TableDef> tables = provider.tables(QStringLiteral("Sales"));
        ASSERT_EQ(tables.size(), 3);
        EXPECT_EQ(tables[0].id, 117575457);
        EXPECT_EQ(tables[0].owner, "dbo");
        EXPECT_EQ(tables[0].name, "Orders");
        EXPECT_FALSE(tables[0].isSystem);
        EXPECT_EQ(tables[0].fileGroup, "PRIMARY");
        // An empty text_filegroup value becomes an empty textFileGroup.
        EXPECT_TRUE(tables[0].textFileGroup.isEmpty());
        EXPECT_EQ(tables[0].createDate, "2024-01-02 03:04:05");
        EXPECT_EQ(tables[1].owner, "sales");
        EXPECT_EQ(tables[1].textFileGroup, "TEXTS");
        EXPECT_TRUE(tables[2].isSystem);

        // One statement: the registry's text as a literal run by the database's own
        // sp_executesql, the filter as two values; nothing switches the database.
        const SessionScript::Call call = script->lastCall();
        EXPECT_TRUE(call.text.startsWith(QLatin1String(dialect.prefix))) << call.text.toStdString();
        EXPECT_TRUE(call.text.contains(Literal(Stmt::Tables, dialect.major)));
        EXPECT_TRUE(call.text.endsWith(
            QLatin1String("', N'@owner nvarchar(4000), @name nvarchar(4000)', ?, ?;")));
        EXPECT_FALSE(call.text.contains(QLatin1String("USE ")));
        // Without a filter, owner and name still travel, as two empty strings.
        EXPECT_EQ(call.parameters, (QVariantList{QString(""), QString("")}));
    }
}

TEST_F(TsqlCollectionsTest, HostileNamesAreQuotedOrTravelAsValues) {
    connect(16);
    script->answer(QStringLiteral("FROM sys.tables"), kTableColumns, {});
    // The database name can only be bracket-quoted into the EXEC prefix, with ] doubled. Owner and
    // name go only as values, so the DELETE FROM never reaches the text.
    const QString database = QStringLiteral("Sa]les'; DROP DATABASE x; --");
    const QString owner = QStringLiteral("o'--");
    const QString name = QStringLiteral("t]; DELETE FROM [Orders]; --");
    provider.tables(database, {owner, name});
    const SessionScript::Call call = script->lastCall();
    EXPECT_TRUE(call.text.startsWith(
        QLatin1String("EXEC [Sa]]les'; DROP DATABASE x; --].sys.sp_executesql N'")));
    EXPECT_EQ(call.parameters, (QVariantList{owner, name}));
    EXPECT_FALSE(call.text.contains(QLatin1String("DELETE FROM")));
    // Two markers means the quote and dashes inside the bracketed database name neither opened a
    // literal nor hid or added a marker.
    EXPECT_EQ(vorn::test::CountParameterMarkers(call.text), 2);
}

TEST_F(TsqlCollectionsTest, ListsCodeObjectsWithoutTextsAndReadsOnesTextInPieces) {
    // The view list is answered with two result sets: the objects, then their text pieces keyed by
    // id.
    connect(8);
    // The list: no definitions come back, however many objects.
    script->answer(
        QStringLiteral("xtype = ''V''"),
        {Result(kCodeColumns, {{1977058079, "dbo", "ActiveOrders", 0, "2003-04-05 06:07:08", 1},
                               {2, "dbo", "sysconstraints", 1, "2000-08-06 01:29:12", 1}}),
         Result({"id", "text"}, {})});
    const QList<CodeObjectDef> views = provider.views(QStringLiteral("Sales"));
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0].id, 1977058079);
    EXPECT_EQ(views[0].name, "ActiveOrders");
    EXPECT_EQ(views[0].createDate, "2003-04-05 06:07:08");
    EXPECT_TRUE(views[0].text.isEmpty());
    EXPECT_TRUE(views[1].isSystem);
    // The list without a filter sends empty owner and name values.
    EXPECT_EQ(script->lastCall().parameters, (QVariantList{QString(""), QString("")}));

    // One object by name: its text joined from syscomments' pieces exactly, even mid-word.
    script->answer(
        QStringLiteral("xtype = ''V''"),
        {Result(kCodeColumns, {{1977058079, "dbo", "ActiveOrders", 0, "2003-04-05 06:07:08", 1}}),
         Result({"id", "text"}, {{1977058079, "CREATE VIEW dbo.ActiveOrders AS SEL"},
                                 {1977058079, "ECT id\r\nFROM dbo.Orders"}})});
    // The pieces are joined in order with nothing between them, so "SEL" and "ECT id" rejoin into
    // SELECT, and the \r\n inside a piece is kept.
    const QList<CodeObjectDef> one = provider.views(
        QStringLiteral("Sales"), {QStringLiteral("dbo"), QStringLiteral("ActiveOrders")});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].text, "CREATE VIEW dbo.ActiveOrders AS SELECT id\r\nFROM dbo.Orders");
    EXPECT_EQ(script->lastCall().parameters,
              (QVariantList{QStringLiteral("dbo"), QStringLiteral("ActiveOrders")}));
}

// Four kinds are listed under versions 8 and 11. Each kind's filter must appear exactly twice in
// the call: once in the object query and once in the text query.
TEST_F(TsqlCollectionsTest, EachCodeObjectKindReadsItsOwnObjects) {
    const struct {
        std::function<QList<CodeObjectDef>(TsqlProvider&)> list;
        const char* modern;
        const char* legacy;
    } kinds[] = {
        {[](TsqlProvider& p) { return p.views(QStringLiteral("db")); }, "o.type = ''V''",
         "o.xtype = ''V''"},
        {[](TsqlProvider& p) { return p.storedProcedures(QStringLiteral("db")); },
         "o.type IN (''P'', ''X'', ''RF'', ''PC'')", "o.xtype IN (''P'', ''X'', ''RF'')"},
        {[](TsqlProvider& p) { return p.defaults(QStringLiteral("db")); },
         "o.type = ''D'' AND o.parent_object_id = 0", "o.xtype = ''D'' AND o.category & 2048 = 0"},
        {[](TsqlProvider& p) { return p.rules(QStringLiteral("db")); }, "o.type = ''R''",
         "o.xtype = ''R''"},
    };
    for (const int major : {8, 11}) {
        connect(major);
        for (const auto& kind : kinds) {
            const QString filter = QLatin1String(major == 8 ? kind.legacy : kind.modern);
            script->answer(filter, {Result(kCodeColumns, {{5, "dbo", "x", 0, "", 2}}),
                                    Result({"id", "text"}, {})});
            const QList<CodeObjectDef> list = kind.list(provider);
            ASSERT_EQ(list.size(), 1) << filter.toStdString();
            // The value 2 comes from the row's procedure_type column.
            EXPECT_EQ(list[0].procedureType, 2);
            // The filter appears in the list and in the text query, nowhere else.
            EXPECT_EQ(script->lastCall().text.count(filter), 2) << filter.toStdString();
        }
    }
}

TEST_F(TsqlCollectionsTest, ReadsDatatypesUsersRolesFilesAndCatalogs) {
    // Every collection below is read under one connection at version 13, and each answer is keyed
    // by a fragment of its own query.
    connect(13);
    script->answer(
        QStringLiteral("FROM sys.types AS st\nJOIN sys.schemas"),
        {"owner", "name", "base_type", "length", "precision", "scale", "allow_nulls",
         "default_name", "default_owner", "rule_name", "rule_owner"},
        {{"dbo", "Phone", "nvarchar", 20, 0, 0, 0, "NoPhone", "dbo", "PhoneRule", "sales"},
         {"dbo", "Price", "decimal", 9, 12, 2, 1, "", "", "", ""}});
    const QList<UserDatatypeDef> types = provider.userDatatypes(QStringLiteral("Sales"));
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].baseType, "nvarchar");
    EXPECT_EQ(types[0].length, 20);
    EXPECT_FALSE(types[0].allowNulls);
    EXPECT_EQ(types[0].defaultName, "NoPhone");
    EXPECT_EQ(types[0].ruleOwner, "sales");
    EXPECT_EQ(types[1].precision, 12);
    EXPECT_EQ(types[1].scale, 2);
    // Table types are not alias types, from 2008 on.
    EXPECT_TRUE(script->lastCall().text.contains("is_table_type = 0"));

    // System types are told apart by is_user_defined = 0 in this dialect.
    script->answer(QStringLiteral("WHERE st.is_user_defined = 0"),
                   {"name", "allow_nulls", "is_numeric", "is_variable_length", "maximum_char",
                    "maximum_length", "allow_identity", "takes_length"},
                   {{"decimal", 1, 1, 0, 0, 17, 1, 0}, {"nvarchar", 1, 0, 1, 4000, 8000, 0, 1}});
    const QList<SystemDatatypeDef> system = provider.systemDatatypes(QStringLiteral("Sales"));
    ASSERT_EQ(system.size(), 2);
    EXPECT_TRUE(system[0].isNumeric);
    EXPECT_TRUE(system[0].allowIdentity);
    EXPECT_TRUE(system[1].isVariableLength);
    EXPECT_EQ(system[1].maximumChar, 4000);
    EXPECT_EQ(system[1].maximumLength, 8000);
    EXPECT_TRUE(system[1].takesLength);

    script->answer(QStringLiteral("WHERE u.type IN"),
                   {"name", "login_name", "has_db_access", "is_system"},
                   {{"dbo", "sa", 1, 1}, {"clerk", "CORP\\clerk", 0, 0}});
    // Only the name part of the filter is given. Just that one value is sent, unlike tables, which
    // always send both owner and name.
    const QList<UserDef> users =
        provider.users(QStringLiteral("Sales"), {{}, QStringLiteral("clerk")});
    ASSERT_EQ(users.size(), 2);
    EXPECT_TRUE(users[0].isSystem);
    EXPECT_EQ(users[1].login, "CORP\\clerk");
    EXPECT_FALSE(users[1].hasDbAccess);
    EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("clerk")});

    script->answer(QStringLiteral("WHERE r.type IN"), {"name", "is_app_role", "is_fixed"},
                   {{"db_owner", 0, 1}, {"ReportApp", 1, 0}});
    const QList<DatabaseRoleDef> roles = provider.databaseRoles(QStringLiteral("Sales"));
    ASSERT_EQ(roles.size(), 2);
    EXPECT_TRUE(roles[0].isFixed);
    EXPECT_TRUE(roles[1].isAppRole);

    script->answer(QStringLiteral("FROM sys.filegroups AS fg\nWHERE"),
                   {"name", "is_default", "is_read_only", "size_mb"},
                   {{"PRIMARY", 1, 0, 8.0}, {"ARCHIVE", 0, 1, 1.5}});
    const QList<FileGroupDef> groups = provider.fileGroups(QStringLiteral("Sales"));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_TRUE(groups[0].isDefault);
    EXPECT_TRUE(groups[1].readOnly);
    EXPECT_DOUBLE_EQ(groups[1].sizeMB, 1.5);

    const QStringList fileColumns = {"name",        "physical_name", "filegroup",   "size_mb",
                                     "max_size_mb", "growth",        "growth_type", "is_primary"};
    // Sizes arrive both as text like "8.000000" and as numbers. Each is expected to become a
    // double, and a maximum of -1 is kept as -1.
    script->answer(
        QStringLiteral("f.type = 0"), fileColumns,
        {{"Sales", "/var/opt/mssql/data/Sales.mdf", "PRIMARY", "8.000000", -1, "64.000000", 0, 1},
         {"Sales2", "/data/Sales2.ndf", "ARCHIVE", "1.500000", "100.000000", 10.0, 1, 0}});
    const QList<DBFileDef> data =
        provider.dataFiles(QStringLiteral("Sales"), QStringLiteral("ARCHIVE"));
    // The filegroup name is the only value sent.
    EXPECT_EQ(script->lastCall().parameters, QVariantList{QStringLiteral("ARCHIVE")});
    ASSERT_EQ(data.size(), 2);
    EXPECT_TRUE(data[0].isPrimary);
    EXPECT_DOUBLE_EQ(data[0].maximumSizeMB, -1);
    EXPECT_DOUBLE_EQ(data[0].growth, 64);
    EXPECT_EQ(data[0].growthType, 0);
    EXPECT_EQ(data[1].fileGroup, "ARCHIVE");
    EXPECT_DOUBLE_EQ(data[1].sizeMB, 1.5);
    EXPECT_DOUBLE_EQ(data[1].maximumSizeMB, 100);
    EXPECT_EQ(data[1].growthType, 1);

    script->answer(QStringLiteral("f.type = 1"), fileColumns,
                   {{"Sales_log", "/data/Sales_log.ldf", "", "2.000000", 2097152, 10.0, 1, 0}});
    const QList<DBFileDef> logs = provider.logFiles(QStringLiteral("Sales"));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].physicalName, "/data/Sales_log.ldf");
    EXPECT_TRUE(logs[0].fileGroup.isEmpty());
    // The log list sends no values at all.
    EXPECT_TRUE(script->lastCall().parameters.isEmpty());

    script->answer(QStringLiteral("FROM sys.fulltext_catalogs"), {"name", "path"},
                   {{"BookText", "/ft"}, {"Other", ""}});
    const QList<FullTextCatalogDef> catalogs = provider.fullTextCatalogs(QStringLiteral("Sales"));
    ASSERT_EQ(catalogs.size(), 2);
    EXPECT_EQ(catalogs[0].path, "/ft");
    // No values means the literal is closed with no declarations or markers after it.
    EXPECT_TRUE(script->lastCall().text.endsWith("ORDER BY name;';"));
}

// 2000 tells data from log files by a status bit and keeps file names blank-padded.
TEST_F(TsqlCollectionsTest, The2000DialectReadsItsSystemTables) {
    // Each of the eight lists at version 8 must read its system table through Sales'
    // dbo.sp_executesql. Data files are told from log files by bit 64 of the status column.
    connect(8);
    const struct {
        std::function<void()> list;
        const char* fragment;
    } lists[] = {
        {[&] { provider.dataFiles(QStringLiteral("Sales"), {}); }, "f.status & 64 = 0"},
        {[&] { provider.logFiles(QStringLiteral("Sales")); }, "f.status & 64 <> 0"},
        {[&] { provider.fileGroups(QStringLiteral("Sales")); }, "FROM dbo.sysfilegroups AS fg"},
        {[&] { provider.users(QStringLiteral("Sales")); }, "FROM dbo.sysusers AS u"},
        {[&] { provider.databaseRoles(QStringLiteral("Sales")); }, "FROM dbo.sysusers AS r"},
        {[&] { provider.userDatatypes(QStringLiteral("Sales")); }, "FROM dbo.systypes AS st\nJOIN"},
        {[&] { provider.systemDatatypes(QStringLiteral("Sales")); },
         "WHERE st.xusertype = st.xtype"},
        {[&] { provider.fullTextCatalogs(QStringLiteral("Sales")); },
         "FROM dbo.sysfulltextcatalogs"},
    };
    for (const auto& list : lists) {
        // Only the statement text is checked here, so a single column with no rows is enough of an
        // answer.
        script->answer(QLatin1String(list.fragment), {"x"}, {});
        list.list();
        EXPECT_TRUE(script->lastCall().text.contains(QLatin1String(list.fragment)))
            << list.fragment;
        EXPECT_TRUE(script->lastCall().text.startsWith("EXEC [Sales].dbo.sp_executesql N'"));
    }
}

// Filling a collection costs one statement however many members it has.
TEST_F(TsqlCollectionsTest, AFillCostsOneStatementForOneOrFiftyMembers) {
    // Tables and views are each filled with 1 and then with 50 rows. The call count may grow by
    // exactly 2 either way: one statement per collection, with the views' text set scripted empty.
    connect(16);
    for (const int count : {1, 50}) {
        QList<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.append({i + 1, "dbo", QStringLiteral("T%1").arg(i), 0, "PRIMARY", "",
                         "2024-01-01 00:00:00"});
        // The second round's answers are prepended and so take precedence over the first round's.
        script->answer(QStringLiteral("FROM sys.tables"), kTableColumns, rows);
        script->answer(QStringLiteral("o.type = ''V''"),
                       {Result(kCodeColumns, rows), Result({"id", "text"}, {})});
        const qsizetype before = script->calls.size();
        EXPECT_EQ(provider.tables(QStringLiteral("Sales")).size(), count);
        EXPECT_EQ(provider.views(QStringLiteral("Sales")).size(), count);
        EXPECT_EQ(script->calls.size() - before, 2) << count;
    }
}

} // namespace
} // namespace vorn::tsql::test

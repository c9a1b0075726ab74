// Creating objects through the T-SQL provider: the statement built from each definition.
#include "TsqlFixture.h"
#include "core/Errors.h"

namespace vorn::tsql::test {
namespace {

class TsqlCreatesTest : public TsqlFixture {
protected:
    void SetUp() override {
        connect(15);
        script->answer(QStringLiteral("sp_executesql"), QList<SessionScript::Result>{});
    }
    QString sentStatement() const { return InnerStatement(script->lastCall().text); }
};

const ObjectRef kOrders{
    QStringLiteral("Sales"), QStringLiteral("dbo"), QStringLiteral("Orders"), {}, {}};

ColumnDef Column(const char* name, const char* type, int length = 0) {
    ColumnDef column;
    column.name = QLatin1String(name);
    column.datatype = QLatin1String(type);
    column.length = length;
    return column;
}

TEST_F(TsqlCreatesTest, CreatesATableFromItsColumns) {
    ColumnDef id = Column("id", "int", 4);
    id.identity = true;
    id.seed = 100;
    id.increment = 5;
    id.inPrimaryKey = true;
    ColumnDef name = Column("na]me", "nvarchar", 40);
    name.allowNulls = false;
    ColumnDef price = Column("price", "decimal", 9);
    price.precision = 10;
    price.scale = 2;
    price.declaredDefaultName = QStringLiteral("DF_price");
    price.declaredDefaultText = QStringLiteral("(0)");
    ColumnDef note = Column("note", "varchar", -1);
    TableDef table;
    table.owner = QStringLiteral("sales");
    table.name = QStringLiteral("Orders");
    table.fileGroup = QStringLiteral("DATA2");
    provider.createTable(QStringLiteral("Sales"), table, {id, name, price, note});
    EXPECT_EQ(
        sentStatement(),
        "CREATE TABLE [sales].[Orders] ([id] [int] IDENTITY(100,5) NOT NULL, "
        "[na]]me] [nvarchar](40) NOT NULL, [price] [decimal](10,2) NULL CONSTRAINT "
        "[DF_price] DEFAULT (0), [note] [varchar](max) NULL, PRIMARY KEY ([id])) ON [DATA2];");
    EXPECT_TRUE(
        script->lastCall().text.startsWith("EXEC [Sales].sys.sp_executesql N'CREATE TABLE"));
    EXPECT_THROW(provider.createTable(QStringLiteral("Sales"), table, {}), EOleException);
}

TEST_F(TsqlCreatesTest, CreatesIndexesAndKeysInEachVersionsSyntax) {
    IndexDef index;
    index.name = QStringLiteral("IX_customer");
    index.type = IndexType::Unique | IndexType::IgnoreDuplicateKeys | IndexType::PadIndex;
    index.columns = {QStringLiteral("customer"), QStringLiteral("placed")};
    index.descending = {false, true};
    index.fillFactor = 80;
    index.fileGroup = QStringLiteral("INDEXES");
    provider.createIndex(kOrders, index);
    EXPECT_EQ(sentStatement(),
              "CREATE UNIQUE NONCLUSTERED INDEX [IX_customer] ON [dbo].[Orders] ([customer], "
              "[placed] DESC) WITH (PAD_INDEX = ON, FILLFACTOR = 80, IGNORE_DUP_KEY = ON) ON "
              "[INDEXES];");
    connect(8);
    provider.createIndex(kOrders, index);
    EXPECT_EQ(sentStatement(),
              "CREATE UNIQUE NONCLUSTERED INDEX [IX_customer] ON [dbo].[Orders] ([customer], "
              "[placed] DESC) WITH PAD_INDEX, FILLFACTOR = 80, IGNORE_DUP_KEY ON [INDEXES];");

    IndexDef key;
    key.name = QStringLiteral("PK_Orders");
    key.type = IndexType::PrimaryKey | IndexType::Clustered | IndexType::Unique;
    key.columns = {QStringLiteral("id")};
    provider.createIndex(kOrders, key);
    EXPECT_EQ(
        sentStatement(),
        "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([id]);");
    // A key constraint on 2000 takes a fill factor alone; padding it would not parse there.
    key.fillFactor = 90;
    provider.createIndex(kOrders, key);
    EXPECT_EQ(sentStatement(), "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY "
                               "CLUSTERED ([id]) WITH FILLFACTOR = 90;");
    key.type |= IndexType::PadIndex;
    const qsizetype before = script->calls.size();
    try {
        provider.createIndex(kOrders, key);
        ADD_FAILURE() << "sent PAD_INDEX on a key constraint to 2000";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
        EXPECT_EQ(e.message(), "Padding the index of a primary key or unique constraint is not "
                               "available on SQL Server 2000 (8.0).");
    }
    EXPECT_EQ(script->calls.size(), before);
    connect(16);
    provider.createIndex(kOrders, key);
    EXPECT_EQ(sentStatement(), "ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders] PRIMARY KEY "
                               "CLUSTERED ([id]) WITH (PAD_INDEX = ON, FILLFACTOR = 90);");
    key.fillFactor = 101;
    EXPECT_THROW(provider.createIndex(kOrders, key), EOleException);
}

TEST_F(TsqlCreatesTest, AddsChecksAndColumns) {
    CheckDef check;
    check.name = QStringLiteral("CK_total");
    check.text = QStringLiteral("([total] >= 0)");
    check.checkExistingRows = false;
    check.checked = false;
    check.excludeReplication = true;
    provider.addCheck(kOrders, check);
    EXPECT_EQ(
        sentStatement(),
        "ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [CK_total] CHECK NOT FOR "
        "REPLICATION (([total] >= 0)); ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [CK_total];");
    provider.addColumn(kOrders, Column("code", "char", 3));
    EXPECT_EQ(sentStatement(), "ALTER TABLE [dbo].[Orders] ADD [code] [char](3) NULL;");
}

TEST_F(TsqlCreatesTest, CreatesUserDatatypesByVersion) {
    UserDatatypeDef phone;
    phone.owner = QStringLiteral("dbo");
    phone.name = QStringLiteral("Phone");
    phone.baseType = QStringLiteral("nvarchar");
    phone.length = 20; // characters
    phone.allowNulls = false;
    provider.createUserDatatype(QStringLiteral("Sales"), phone);
    EXPECT_EQ(sentStatement(), "CREATE TYPE [dbo].[Phone] FROM [nvarchar](20) NOT NULL;");
    connect(8);
    provider.createUserDatatype(QStringLiteral("Sales"), phone);
    EXPECT_EQ(sentStatement(), "EXEC sp_addtype @name, @type, @nulls;");
    EXPECT_EQ(script->lastCall().parameters,
              (QVariantList{QStringLiteral("Phone"), QStringLiteral("nvarchar(20)"),
                            QStringLiteral("NOT NULL")}));
}

TEST_F(TsqlCreatesTest, CreatesDatabasesAndFilesWithTheirPathsAsLiterals) {
    DBFileDef data;
    data.name = QStringLiteral("Sales");
    data.physicalName = QStringLiteral("/var/opt/mssql/data/O'Brien.mdf");
    data.sizeMB = 8;
    data.growth = 10;
    data.growthType = 1;
    DBFileDef archive = data;
    archive.name = QStringLiteral("Sales2");
    archive.physicalName = QStringLiteral("/data/Sales2.ndf");
    archive.fileGroup = QStringLiteral("ARCHIVE");
    archive.maximumSizeMB = 100;
    archive.growth = 1.5;
    archive.growthType = 0;
    DBFileDef log = data;
    log.name = QStringLiteral("Sales_log");
    log.physicalName = QStringLiteral("/data/Sales_log.ldf");
    DatabaseDef database;
    database.name = QStringLiteral("Sa]les");
    provider.createDatabase(database, {data, archive}, {log});
    EXPECT_TRUE(script->lastCall().text.startsWith("EXEC [master]."));
    EXPECT_EQ(sentStatement(),
              "CREATE DATABASE [Sa]]les] ON PRIMARY (NAME = N'Sales', FILENAME = "
              "N'/var/opt/mssql/data/O''Brien.mdf', SIZE = 8192KB, MAXSIZE = UNLIMITED, "
              "FILEGROWTH = 10%), FILEGROUP [ARCHIVE] (NAME = N'Sales2', FILENAME = "
              "N'/data/Sales2.ndf', SIZE = 8192KB, MAXSIZE = 102400KB, FILEGROWTH = 1536KB) LOG ON "
              "(NAME = N'Sales_log', FILENAME = N'/data/Sales_log.ldf', SIZE = 8192KB, MAXSIZE = "
              "UNLIMITED, FILEGROWTH = 10%);");
    provider.addDataFile(QStringLiteral("Sales"), archive);
    EXPECT_TRUE(sentStatement().startsWith("ALTER DATABASE [Sales] ADD FILE (NAME = N'Sales2'"));
    EXPECT_TRUE(sentStatement().endsWith(") TO FILEGROUP [ARCHIVE];"));
    provider.createFileGroup(QStringLiteral("Sales"), FileGroupDef{QStringLiteral("ARCHIVE")});
    EXPECT_EQ(sentStatement(), "ALTER DATABASE [Sales] ADD FILEGROUP [ARCHIVE];");
}

TEST_F(TsqlCreatesTest, AddsAForeignKeyWithItsActionsAndEnforcement) {
    ForeignKeyDef key;
    key.name = QStringLiteral("FK_Lines_Orders");
    key.referencedTable = QStringLiteral("Orders");
    key.columns = {QStringLiteral("order_id"), QStringLiteral("line")};
    key.referencedColumns = {QStringLiteral("id"), QStringLiteral("line")};
    key.onDelete = ReferentialAction::Cascade;
    key.onUpdate = ReferentialAction::SetNull;
    key.notForReplication = true;
    const ObjectRef lines{
        QStringLiteral("Sales"), QStringLiteral("sales"), QStringLiteral("Lines"), {}, {}};
    provider.addForeignKey(lines, key);
    EXPECT_TRUE(script->lastCall().text.startsWith("EXEC [Sales].sys.sp_executesql N'"));
    // No referenced owner: the table's own.
    EXPECT_EQ(sentStatement(),
              "ALTER TABLE [sales].[Lines] WITH CHECK ADD CONSTRAINT [FK_Lines_Orders] FOREIGN KEY "
              "([order_id], [line]) REFERENCES [sales].[Orders] ([id], [line]) ON DELETE CASCADE "
              "ON UPDATE SET NULL NOT FOR REPLICATION;");

    // Not enforced, existing rows not checked, no name, no referenced columns (the primary key).
    ForeignKeyDef loose;
    loose.referencedOwner = QStringLiteral("dbo");
    loose.referencedTable = QStringLiteral("Orders");
    loose.columns = {QStringLiteral("order_id")};
    loose.enabled = false;
    loose.checkExistingRows = false;
    provider.addForeignKey(lines, loose);
    EXPECT_EQ(sentStatement(),
              "ALTER TABLE [sales].[Lines] WITH NOCHECK ADD CONSTRAINT [FK_Lines_Orders] FOREIGN "
              "KEY ([order_id]) REFERENCES [dbo].[Orders]; ALTER TABLE [sales].[Lines] NOCHECK "
              "CONSTRAINT [FK_Lines_Orders];");
}

// 2000 knows NO ACTION and CASCADE only: SET NULL is refused before anything is sent.
TEST_F(TsqlCreatesTest, AForeignKeyAction2000LacksIsNotAvailableThere) {
    connect(8);
    ForeignKeyDef key;
    key.name = QStringLiteral("FK");
    key.referencedTable = QStringLiteral("Orders");
    key.columns = {QStringLiteral("order_id")};
    key.onDelete = ReferentialAction::Cascade;
    provider.addForeignKey(kOrders, key);
    EXPECT_TRUE(sentStatement().contains("ON DELETE CASCADE;"));
    key.onUpdate = ReferentialAction::SetDefault;
    const qsizetype before = script->calls.size();
    try {
        provider.addForeignKey(kOrders, key);
        ADD_FAILURE() << "sent SET DEFAULT to 2000";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
        EXPECT_EQ(e.message(),
                  "A foreign key's SET DEFAULT rule is not available on SQL Server 2000 (8.0).");
    }
    EXPECT_EQ(script->calls.size(), before);
}

// Lengths are declared lengths, as the sandbox and the scripter keep them: nvarchar(50) is 50,
// max is -1, whatever the type stores per character.
TEST_F(TsqlCreatesTest, DeclaresTheLengthAsGivenForEveryType) {
    const struct {
        const char* type;
        int length;
        const char* declared;
    } cases[] = {
        {"nvarchar", 50, "[nvarchar](50)"},    {"nvarchar", -1, "[nvarchar](max)"},
        {"varbinary", -1, "[varbinary](max)"}, {"nchar", 10, "[nchar](10)"},
        {"varchar", 8000, "[varchar](8000)"},  {"Phone", 20, "[Phone]"},
    };
    for (const auto& c : cases) {
        provider.addColumn(kOrders, Column("c", c.type, c.length));
        EXPECT_EQ(sentStatement(), QStringLiteral("ALTER TABLE [dbo].[Orders] ADD [c] %1 NULL;")
                                       .arg(QLatin1String(c.declared)));
    }
    UserDatatypeDef code;
    code.owner = QStringLiteral("dbo");
    code.name = QStringLiteral("Code");
    code.baseType = QStringLiteral("nchar");
    code.length = 10;
    provider.createUserDatatype(QStringLiteral("Sales"), code);
    EXPECT_EQ(sentStatement(), "CREATE TYPE [dbo].[Code] FROM [nchar](10) NULL;");
}

} // namespace
} // namespace vorn::tsql::test

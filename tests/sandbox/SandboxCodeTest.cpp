#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include "data/Session.h"
#include "server/Database.h"
#include "server/Datatypes.h"
#include "server/Default.h"
#include "server/Rule.h"
#include "server/SQLServer.h"
#include "server/ServerRoutines.h"
#include "server/StoredProcedure.h"
#include "server/SystemDatatype.h"
#include "server/UserDefinedDatatype.h"
#include "server/View.h"
#include "server/sandbox/SandboxProvider.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vorn::test {

namespace {

// Rows of a query result as "a|b|c" texts, for comparing whole results at once.
QStringList RowTexts(const QueryResults& results, int columns, bool sorted = false) {
    QStringList rows;
    for (int r = 1; r <= results.Rows(); ++r) {
        QStringList values;
        for (int c = 1; c <= columns; ++c)
            values.append(results.GetColumnString(r, c));
        rows.append(values.join(QLatin1Char('|')));
    }
    if (sorted)
        rows.sort();
    return rows;
}

} // namespace

class SandboxCodeTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open() {
        m_server.reset();
        m_provider = std::make_shared<sandbox::SandboxProvider>(m_folder);
        m_server = std::make_shared<SQLServer>(m_provider);
        m_server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), QString());
        m_db = m_server->Databases().Item(QStringLiteral("Bookshop"));
    }

    std::shared_ptr<View> AddView(const QString& text) {
        auto view = std::make_shared<View>();
        view->SetOwner(QStringLiteral("dbo"));
        view->SetText(text);
        m_db->Views().Add(view);
        return view;
    }

    std::shared_ptr<StoredProcedure> AddProcedure(const QString& text) {
        auto procedure = std::make_shared<StoredProcedure>();
        procedure->SetOwner(QStringLiteral("dbo"));
        procedure->SetText(text);
        m_db->StoredProcedures().Add(procedure);
        return procedure;
    }

    void Exec(const QString& procedure, const QStringList& values) {
        m_provider->execStoredProc(QStringLiteral("Bookshop"), procedure, values);
    }

    QueryResults TableDependencies(const QString& table, int type) {
        return m_provider->enumerate(
            ObjectKind::Table,
            ObjectRef{QStringLiteral("Bookshop"), QStringLiteral("dbo"), table, {}, {}},
            Enumeration::Dependencies, {type});
    }

    ScopedVornHome m_home;
    QString m_folder = CopyPreparedSandbox();
    std::shared_ptr<sandbox::SandboxProvider> m_provider;
    std::shared_ptr<SQLServer> m_server;
    std::shared_ptr<Database> m_db;
};

// ---- Views ----------------------------------------------------------------------------------

TEST_F(SandboxCodeTest, ViewIsCreatedAlteredAndDroppedWithItsColumnsAndDependencies) {
    const auto view = AddView(QStringLiteral(
        "CREATE VIEW dbo.CheapBooks\r\nAS\r\nSELECT Title, Price AS Cost FROM dbo.Books "
        "WHERE Price < 10"));
    EXPECT_GT(view->ID(), 0);
    EXPECT_TRUE(view->IsLive());
    EXPECT_FALSE(view->SystemObject());
    EXPECT_FALSE(view->CreateDate().isEmpty());

    m_db->Views().Refresh();
    const auto listed = m_db->Views().Item(QStringLiteral("CheapBooks"), QStringLiteral("dbo"));
    EXPECT_TRUE(listed->Text().startsWith(QStringLiteral("CREATE VIEW dbo.CheapBooks")));
    EXPECT_EQ(RowTexts(listed->ListColumns(), 6),
              (QStringList{QStringLiteral("Title|varchar|120|0|0|0"),
                           QStringLiteral("Cost|money_amount|8|19|4|0")}));
    // The view uses the table and, through the Price column, the table's user datatype.
    EXPECT_EQ(RowTexts(listed->EnumDependencies(0), 3, true),
              (QStringList{QStringLiteral("1|money_amount|dbo"), QStringLiteral("8|Books|dbo")}));
    EXPECT_TRUE(RowTexts(TableDependencies(QStringLiteral("Books"), 0x40000), 3)
                    .contains(QStringLiteral("4|CheapBooks|dbo")));

    // ALTER replaces the text (kept as a CREATE statement), the columns and the dependencies.
    listed->Alter(QStringLiteral(
        "ALTER VIEW dbo.CheapBooks AS SELECT b.Title, a.LastName FROM dbo.Books b JOIN "
        "dbo.BookAuthors ba ON ba.BookId = b.BookId JOIN dbo.Authors a ON a.AuthorId = "
        "ba.AuthorId"));
    EXPECT_TRUE(listed->Text().startsWith(QStringLiteral("CREATE VIEW dbo.CheapBooks AS")));
    EXPECT_EQ(listed->ID(), view->ID());
    EXPECT_EQ(RowTexts(listed->ListColumns(), 1),
              (QStringList{QStringLiteral("Title"), QStringLiteral("LastName")}));
    EXPECT_EQ(RowTexts(listed->EnumDependencies(0), 3, true),
              (QStringList{QStringLiteral("8|Authors|dbo"), QStringLiteral("8|BookAuthors|dbo"),
                           QStringLiteral("8|Books|dbo")}));

    listed->Remove();
    m_db->Views().Refresh();
    EXPECT_EQ(m_db->Views().Find(QStringLiteral("CheapBooks")), nullptr);
    EXPECT_EQ(ServerErrorNumber([&] { listed->Remove(); }), 3701);
}

TEST_F(SandboxCodeTest, ViewTextsTheServerRefuses) {
    const struct {
        const char* text;
        int error;
    } cases[] = {
        {"CREATE VIEW dbo.Books AS SELECT 1 AS One", 2714},               // name taken by a table
        {"CREATE VIEW dbo.V1 AS SELECT Title FROM dbo.NoSuchTable", 208}, // missing table
        {"CREATE VIEW dbo.V2 AS SELECT Tittle FROM dbo.Books", 207},      // missing column
        {"CREATE VIEW dbo.V3 AS SELECT Price * 2 FROM dbo.Books", 4511},  // unnamed column
        {"CREATE VIEW dbo.V4 AS SELECT * FROM dbo.Books b JOIN dbo.Publishers p ON "
         "p.PublisherId = b.PublisherId",
         4506}, // PublisherId twice
        {"CREATE VIEW dbo.V5 (A, B) AS SELECT Title FROM dbo.Books", 8159},
        {"CREATE VIEW Bookshop.dbo.V7 AS SELECT Title FROM dbo.Books", 166},
        {"CREATE PROCEDURE dbo.V6 AS SELECT 1", 102}, // not a view
        {"SELECT Title FROM dbo.Books", 102},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerErrorNumber([&] { AddView(QString::fromLatin1(c.text)); }), c.error)
            << c.text;
    m_db->Views().Refresh();
    EXPECT_EQ(m_db->Views().Find(QStringLiteral("V1")), nullptr);
}

TEST_F(SandboxCodeTest, ViewNamesAreReadAsTheServerReadsThem) {
    AddView(QStringLiteral("CREATE VIEW [dbo].[Odd]]Name] ([Book Title]) AS SELECT [Title] FROM "
                           "[dbo].[Books]"));
    AddView(QStringLiteral("CREATE VIEW \"Quoted View\" AS SELECT p.* FROM dbo.Publishers AS p"));
    m_db->Views().Refresh();
    const auto odd = m_db->Views().Item(QStringLiteral("Odd]Name"), QStringLiteral("dbo"));
    EXPECT_EQ(odd->ListColumns().GetColumnString(1, 1), QStringLiteral("Book Title"));
    const auto quoted = m_db->Views().Item(QStringLiteral("Quoted View"));
    EXPECT_EQ(quoted->Owner(), QStringLiteral("dbo"));
    EXPECT_EQ(quoted->ListColumns().GetColumnString(1, 1), QStringLiteral("PublisherId"));
    EXPECT_EQ(
        RowTexts(quoted->EnumDependencies(0), 3, true),
        (QStringList{QStringLiteral("1|phone_number|dbo"), QStringLiteral("8|Publishers|dbo")}));
}

TEST_F(SandboxCodeTest, ViewRowsCanBeReadFromTheDatabaseFile) {
    sandbox::SqliteDb& db = m_provider->databaseDb(QStringLiteral("Bookshop"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.BookList\"")),
              db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Books\"")));
    // T-SQL's string '+' reads as concatenation.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT Author FROM \"dbo.AuthorTitles\" LIMIT 1"))
                    .toString()
                    .contains(QLatin1Char(' ')));

    const auto view = AddView(QStringLiteral(
        "CREATE VIEW [dbo].[Top Titles] AS SELECT b.[Title] FROM [Bookshop].[dbo].[Books] AS b "
        "WHERE b.Price > 0"));
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Top Titles\"")).toInt(), 0);
    view->Alter(QStringLiteral("ALTER VIEW [dbo].[Top Titles] AS SELECT Name FROM dbo.Stores"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Top Titles\"")),
              db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Stores\"")));
    Exec(QStringLiteral("dbo.sp_rename"),
         {QStringLiteral("[dbo].[Top Titles]"), QStringLiteral("Store Names"), QString()});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Store Names\"")),
              db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"dbo.Stores\"")));
    m_db->Views().Refresh();
    m_db->Views().Item(QStringLiteral("Store Names"))->Remove();
    EXPECT_TRUE(db.rows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name IN ('dbo.Top "
                                       "Titles', 'dbo.Store Names')"))
                    .isEmpty());
}

TEST_F(SandboxCodeTest, CreatingCodeNeedsTheStatementPermission) {
    m_provider->disconnect();
    m_provider->connect(QStringLiteral("webshop"), QStringLiteral("storefront"), false);
    const ObjectRef ref{QStringLiteral("Bookshop"), QStringLiteral("dbo"), {}, {}, {}};
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_provider->createCodeObject(
                      ObjectKind::StoredProcedure, ref,
                      QStringLiteral("CREATE PROCEDURE dbo.Mine AS SELECT Title FROM dbo.Books"));
              }),
              262);
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_provider->createCodeObject(ObjectKind::Rule,
                                               ObjectRef{QStringLiteral("Bookshop"),
                                                         QStringLiteral("dbo"),
                                                         QStringLiteral("MyRule"),
                                                         {},
                                                         {}},
                                               QStringLiteral("@x > 0"));
              }),
              262);
}

// ---- Stored procedures ----------------------------------------------------------------------

TEST_F(SandboxCodeTest, ProcedureParametersAreEnumeratedWithTypesLengthsAndOutputFlags) {
    const auto procedure = AddProcedure(QStringLiteral(
        "CREATE PROCEDURE dbo.Params\r\n    @A int,\r\n    @B varchar(20) = 'x, y',\r\n"
        "    @C decimal(9, 2) OUTPUT,\r\n    @D nvarchar(10) = NULL OUT,\r\n    @E money_amount\r\n"
        "AS\r\nSELECT * FROM dbo.Orders WHERE Total > @C\r\nEXEC dbo.GetBooksByAuthor @A\r\n"
        "SELECT * FROM dbo.NotThereYet"));
    EXPECT_EQ(procedure->Type(), 1);
    EXPECT_EQ(RowTexts(procedure->EnumParameters(), 5),
              (QStringList{QStringLiteral("@A|int|4|1|0"), QStringLiteral("@B|varchar|20|2|0"),
                           QStringLiteral("@C|decimal|5|3|1"), QStringLiteral("@D|nvarchar|20|4|1"),
                           QStringLiteral("@E|money_amount|8|5|0")}));
    // A procedure may name what does not exist yet; what exists is a dependency.
    QStringList uses = RowTexts(procedure->EnumDependencies(0), 3);
    uses.sort();
    EXPECT_EQ(uses,
              (QStringList{QStringLiteral("16|GetBooksByAuthor|dbo"),
                           QStringLiteral("1|money_amount|dbo"), QStringLiteral("8|Orders|dbo")}));

    procedure->Alter(QStringLiteral("ALTER PROC dbo.Params @Only bit OUTPUT AS SELECT @Only = 1"));
    EXPECT_EQ(RowTexts(procedure->EnumParameters(), 5),
              QStringList{QStringLiteral("@Only|bit|1|1|1")});
    EXPECT_EQ(procedure->EnumDependencies(0).Rows(), 0);

    EXPECT_EQ(ServerErrorNumber([&] {
                  AddProcedure(QStringLiteral("CREATE PROC dbo.Bad @X no_such_type AS SELECT 1"));
              }),
              2715);
    EXPECT_EQ(ServerErrorNumber(
                  [&] { AddProcedure(QStringLiteral("CREATE PROC dbo.Params AS RETURN")); }),
              2714);
    procedure->Remove();
    EXPECT_EQ(ServerErrorNumber([&] { procedure->Remove(); }), 3701);
}

TEST_F(SandboxCodeTest, ExtendedProcedureKeepsItsLibrary) {
    auto procedure = std::make_shared<StoredProcedure>();
    procedure->SetName(QStringLiteral("xp_bookshop"));
    procedure->SetType(2);
    procedure->SetText(QStringLiteral("xpbookshop.dll"));
    m_db->StoredProcedures().Add(procedure);
    m_db->StoredProcedures().Refresh();
    const auto listed = m_db->StoredProcedures().Item(QStringLiteral("xp_bookshop"));
    EXPECT_EQ(listed->Type(), 2);
    EXPECT_EQ(listed->Owner(), QStringLiteral("dbo"));
    EXPECT_EQ(listed->Text(), QStringLiteral("xpbookshop.dll"));
}

// ---- The sample's code objects --------------------------------------------------------------

TEST_F(SandboxCodeTest, SampleHoldsViewsProceduresTypesAndBindings) {
    for (const char* name :
         {"BookList", "AuthorTitles", "SalesByStore", "LowStock", "TopRatedBooks"})
        EXPECT_NE(m_db->Views().Find(QString::fromLatin1(name), QStringLiteral("dbo")), nullptr)
            << name;
    EXPECT_NE(m_db->Views().Find(QStringLiteral("CurrentPromotions"), QStringLiteral("sales")),
              nullptr);
    EXPECT_EQ(RowTexts(m_db->Views().Item(QStringLiteral("BookList"))->ListColumns(), 2),
              (QStringList{QStringLiteral("BookId|int"), QStringLiteral("ISBN|isbn_code"),
                           QStringLiteral("Title|varchar"), QStringLiteral("Publisher|varchar"),
                           QStringLiteral("Category|varchar"), QStringLiteral("Price|money_amount"),
                           QStringLiteral("Published|datetime")}));

    const auto addOrder = m_db->StoredProcedures().Item(QStringLiteral("AddOrder"));
    EXPECT_EQ(addOrder->EnumParameters().GetColumnString(4, 1), QStringLiteral("@OrderId"));
    EXPECT_EQ(addOrder->EnumParameters().GetColumnString(4, 5), QStringLiteral("1"));
    EXPECT_EQ(
        RowTexts(
            m_db->StoredProcedures().Item(QStringLiteral("GetBooksByAuthor"))->EnumParameters(), 5),
        QStringList{QStringLiteral("@AuthorId|int|4|1|0")});
    EXPECT_TRUE(RowTexts(m_db->StoredProcedures()
                             .Item(QStringLiteral("GetBooksByAuthor"))
                             ->EnumDependencies(0x40000),
                         3)
                    .contains(QStringLiteral("16|AuthorReport|dbo")));

    const auto isbn = m_db->UserDefinedDatatypes().Item(QStringLiteral("isbn_code"));
    EXPECT_EQ(isbn->BaseType(), QStringLiteral("varchar"));
    EXPECT_EQ(isbn->Length(), 17);
    const auto money = m_db->UserDefinedDatatypes().Item(QStringLiteral("money_amount"));
    EXPECT_EQ(money->Rule(), QStringLiteral("PositiveAmount"));
    EXPECT_EQ(money->RuleOwner(), QStringLiteral("dbo"));
    EXPECT_EQ(money->Default(), QStringLiteral("DefaultZero"));
    EXPECT_TRUE(RowTexts(money->ListBoundColumns(), 3).contains(QStringLiteral("Books|Price|dbo")));

    const auto country = m_db->Defaults().Item(QStringLiteral("DefaultCountry"));
    EXPECT_TRUE(
        RowTexts(country->ListBoundColumns(), 3).contains(QStringLiteral("Authors|Country|dbo")));
    // Triggers count as users of their table.
    EXPECT_TRUE(RowTexts(TableDependencies(QStringLiteral("Stock"), 0x40000), 3)
                    .contains(QStringLiteral("256|trStock_Update|dbo")));
    const auto positive = m_db->Rules().Item(QStringLiteral("PositiveAmount"));
    EXPECT_EQ(RowTexts(positive->ListBoundDatatypes(), 2),
              QStringList{QStringLiteral("money_amount|dbo")});
    // The rule followed the type onto its existing columns.
    EXPECT_TRUE(
        RowTexts(positive->ListBoundColumns(), 3).contains(QStringLiteral("Orders|Total|dbo")));
}

// ---- Defaults and rules ---------------------------------------------------------------------

TEST_F(SandboxCodeTest, DefaultIsBoundListedUnboundAndDroppedOnlyWhenFree) {
    auto added = std::make_shared<Default>();
    added->SetOwner(QStringLiteral("dbo"));
    added->SetName(QStringLiteral("DefaultCity"));
    added->SetText(QStringLiteral("'Springfield'"));
    m_db->Defaults().Add(added);
    EXPECT_GT(added->ID(), 0);
    EXPECT_EQ(added->Text(), QStringLiteral("CREATE DEFAULT [dbo].[DefaultCity] AS 'Springfield'"));

    // Through the system procedures, with the names as the program sends them.
    Exec(QStringLiteral("dbo.sp_bindefault"),
         {QStringLiteral("DefaultCity"), QStringLiteral("[dbo].[Customers].[City]")});
    Exec(QStringLiteral("dbo.sp_bindefault"), {QStringLiteral("[Bookshop].[dbo].[DefaultCity]"),
                                               QStringLiteral("[dbo].[Stores].[City]")});
    added->BindToColumn(QStringLiteral("dbo"), QStringLiteral("Authors"),
                        QStringLiteral("LastName"));
    const QueryResults bound = added->ListBoundColumns();
    EXPECT_EQ(RowTexts(bound, 7),
              (QStringList{QStringLiteral("Authors|LastName|dbo|varchar|40|0|0"),
                           QStringLiteral("Customers|City|dbo|varchar|40|0|0"),
                           QStringLiteral("Stores|City|dbo|varchar|40|0|0")}));
    EXPECT_TRUE(RowTexts(TableDependencies(QStringLiteral("Customers"), 0), 3)
                    .contains(QStringLiteral("64|DefaultCity|dbo")));

    EXPECT_EQ(ServerErrorNumber([&] { added->Remove(); }), 3716);
    // The table pane sends a second value; the column form ignores it.
    Exec(QStringLiteral("dbo.sp_unbindefault"),
         {QStringLiteral("[dbo].[Customers].[City]"), QStringLiteral("[dbo].[dbo].[DefaultCity]")});
    Exec(QStringLiteral("dbo.sp_unbindefault"), {QStringLiteral("Stores.City")});
    Exec(QStringLiteral("dbo.sp_unbindefault"), {QStringLiteral("dbo.Authors.LastName")});
    EXPECT_EQ(added->ListBoundColumns().Rows(), 0);
    added->Remove();
    m_db->Defaults().Refresh();
    EXPECT_EQ(m_db->Defaults().Find(QStringLiteral("DefaultCity")), nullptr);
}

TEST_F(SandboxCodeTest, BindingToADatatypeReachesExistingColumnsOnlyWhenAsked) {
    Exec(QStringLiteral("dbo.sp_addtype"), {QStringLiteral("zip"), QStringLiteral("VARCHAR(10)"),
                                            QStringLiteral("NULL"), QStringLiteral("dbo")});
    TableDef table;
    table.name = QStringLiteral("Addresses");
    table.owner = QStringLiteral("dbo");
    ColumnDef zip;
    zip.name = QStringLiteral("Zip");
    zip.datatype = QStringLiteral("zip");
    zip.length = 10;
    m_provider->createTable(QStringLiteral("Bookshop"), table, {zip});

    auto rule = std::make_shared<Rule>();
    rule->SetName(QStringLiteral("ZipRule"));
    rule->SetText(QStringLiteral("@zip LIKE '[0-9][0-9][0-9][0-9][0-9]'"));
    m_db->Rules().Add(rule);
    EXPECT_FALSE(rule->CreateDate().isEmpty());
    EXPECT_EQ(rule->Owner(), QStringLiteral("dbo"));

    rule->BindToDatatype(QStringLiteral("zip")); // future columns only
    EXPECT_EQ(RowTexts(rule->ListBoundDatatypes(), 2), QStringList{QStringLiteral("zip|dbo")});
    EXPECT_EQ(rule->ListBoundColumns().Rows(), 0);
    rule->BindToDatatype(QStringLiteral("zip"), true);
    EXPECT_EQ(RowTexts(rule->ListBoundColumns(), 3),
              QStringList{QStringLiteral("Addresses|Zip|dbo")});

    // Unbinding with 'futureonly' leaves the column bound; without it the column follows.
    Exec(QStringLiteral("dbo.sp_unbindrule"),
         {QStringLiteral("zip"), QStringLiteral("futureonly")});
    EXPECT_EQ(rule->ListBoundDatatypes().Rows(), 0);
    EXPECT_EQ(rule->ListBoundColumns().Rows(), 1);
    Exec(QStringLiteral("dbo.sp_bindrule"), {QStringLiteral("dbo.ZipRule"), QStringLiteral("zip")});
    Exec(QStringLiteral("dbo.sp_unbindRule"), {QStringLiteral("zip")});
    EXPECT_EQ(rule->ListBoundColumns().Rows(), 0);
}

TEST_F(SandboxCodeTest, BindingsTheServerRefuses) {
    const struct {
        const char* procedure;
        const char* object;
        const char* target;
        int error;
    } cases[] = {
        {"dbo.sp_bindefault", "DefaultCountry", "[dbo].[Books].[BookId]", 15102}, // identity
        {"dbo.sp_bindefault", "DefaultCountry", "dbo.Publishers.Country", 15103}, // declared
        {"dbo.sp_bindefault", "NoSuchDefault", "dbo.Books.Title", 15016},
        {"dbo.sp_bindrule", "NoSuchRule", "dbo.Books.Title", 15017},
        {"dbo.sp_bindefault", "DefaultCountry", "dbo.Books.NoSuchColumn", 15148},
        {"dbo.sp_bindefault", "DefaultCountry", "no_such_type", 15148},
        {"dbo.sp_bindrule", "PositiveAmount", "dbo.Books.Notes", 15107}, // text column
        {"dbo.sp_bindrule", "PositiveAmount", "[dbo].[Books]].x].[Title]", 15148},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerErrorNumber([&] {
                      Exec(QString::fromLatin1(c.procedure),
                           {QString::fromLatin1(c.object), QString::fromLatin1(c.target)});
                  }),
                  c.error)
            << c.object << " " << c.target;
    EXPECT_EQ(ServerErrorNumber([&] {
                  Exec(QStringLiteral("dbo.sp_unbindefault"),
                       {QStringLiteral("dbo.Publishers.Country")});
              }),
              15049);
    EXPECT_EQ(ServerErrorNumber([&] { Exec(QStringLiteral("dbo.sp_nosuchthing"), {}); }), 2812);
}

// ---- User and system datatypes --------------------------------------------------------------

TEST_F(SandboxCodeTest, UserDatatypeLifecycleThroughTheSystemProcedures) {
    Exec(QStringLiteral("dbo.sp_addtype"), {QStringLiteral("zip"), QStringLiteral("VARCHAR(20)"),
                                            QStringLiteral("NULL"), QStringLiteral("dbo")});
    Exec(QStringLiteral("dbo.sp_addtype"), {QStringLiteral("rate"), QStringLiteral("DECIMAL(9,2)"),
                                            QStringLiteral("NOT NULL"), QStringLiteral("dbo")});
    const auto zip = m_db->UserDefinedDatatypes().Item(QStringLiteral("zip"));
    EXPECT_EQ(zip->BaseType(), QStringLiteral("varchar"));
    EXPECT_EQ(zip->Length(), 20);
    EXPECT_TRUE(zip->AllowNulls());
    EXPECT_TRUE(zip->Default().isEmpty());
    EXPECT_TRUE(zip->Rule().isEmpty());
    const auto rate = m_db->UserDefinedDatatypes().Item(QStringLiteral("rate"));
    EXPECT_EQ(rate->NumericPrecision(), 9);
    EXPECT_EQ(rate->NumericScale(), 2);
    EXPECT_FALSE(rate->AllowNulls());

    // What the datatype dialog runs after sp_addtype: the list's "owner.name" text.
    Exec(QStringLiteral("dbo.sp_bindefault"),
         {QStringLiteral("dbo.DefaultCountry"), QStringLiteral("zip")});
    zip->BindRule(QStringLiteral("dbo"), QStringLiteral("PositiveAmount"), true);
    EXPECT_EQ(zip->Default(), QStringLiteral("DefaultCountry"));
    EXPECT_EQ(zip->DefaultOwner(), QStringLiteral("dbo"));
    EXPECT_EQ(zip->Rule(), QStringLiteral("PositiveAmount"));
    zip->BindDefault(QString(), QString(), false);
    EXPECT_TRUE(zip->Default().isEmpty());
    EXPECT_EQ(zip->Rule(), QStringLiteral("PositiveAmount"));

    RenameObject(*m_provider, QStringLiteral("Bookshop"), QStringLiteral("userdatatype"),
                 QStringLiteral("dbo"), QStringLiteral("postcode"), QStringLiteral("zip"));
    m_db->UserDefinedDatatypes().Refresh();
    EXPECT_EQ(m_db->UserDefinedDatatypes().Find(QStringLiteral("zip")), nullptr);
    EXPECT_EQ(m_db->UserDefinedDatatypes().Item(QStringLiteral("postcode"))->Rule(),
              QStringLiteral("PositiveAmount"));

    const QStringList zipType{QStringLiteral("zip2"), QStringLiteral("varchar(5)")};
    Exec(QStringLiteral("dbo.sp_addtype"), zipType);
    const struct {
        const char* procedure;
        QStringList values;
        int error;
    } cases[] = {
        {"dbo.sp_addtype", zipType, 15029},
        {"dbo.sp_addtype", {QStringLiteral("int"), QStringLiteral("int")}, 15029},
        {"dbo.sp_addtype", {QStringLiteral("t1"), QStringLiteral("nosuch(3)")}, 15036},
        {"dbo.sp_addtype",
         {QStringLiteral("t2"), QStringLiteral("int"), QStringLiteral("x")},
         15040},
        {"dbo.sp_droptype", {QStringLiteral("nosuch")}, 15036},
        {"dbo.sp_droptype", {QStringLiteral("money_amount")}, 3732}, // used by columns
        {"dbo.sp_rename",
         {QStringLiteral("[dbo].[nosuch]"), QStringLiteral("x"), QStringLiteral("userdatatype")},
         15248},
        {"dbo.sp_rename",
         {QStringLiteral("[dbo].[zip2]"), QStringLiteral("rate"), QStringLiteral("userdatatype")},
         15335},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerErrorNumber([&] { Exec(QString::fromLatin1(c.procedure), c.values); }),
                  c.error)
            << c.procedure << " " << c.values.join(QLatin1Char(',')).toStdString();

    Exec(QStringLiteral("dbo.sp_droptype"), {QStringLiteral("zip2")});
    m_db->UserDefinedDatatypes().Refresh();
    EXPECT_EQ(m_db->UserDefinedDatatypes().Find(QStringLiteral("zip2")), nullptr);
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_db->UserDefinedDatatypes().Item(QStringLiteral("money_amount"))->Remove();
              }),
              3732);
}

TEST_F(SandboxCodeTest, GrantDbAccessGivesTheLoginAUser) {
    LoginDef login;
    login.name = QStringLiteral("newcomer");
    login.password = QStringLiteral("first steps");
    m_provider->createLogin(login);
    Exec(QStringLiteral("dbo.sp_grantdbaccess"), {QStringLiteral("newcomer")});
    const QList<UserDef> users =
        m_provider->users(QStringLiteral("Bookshop"), NameFilter{{}, QStringLiteral("newcomer")});
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users.first().login, QStringLiteral("newcomer"));
    EXPECT_EQ(ServerErrorNumber([&] {
                  Exec(QStringLiteral("dbo.sp_grantdbaccess"), {QStringLiteral("newcomer")});
              }),
              15023);
}

TEST_F(SandboxCodeTest, RenameQuotesNamesThatHoldBrackets) {
    UserDatatypeDef def;
    def.name = QStringLiteral("odd]type");
    def.baseType = QStringLiteral("int");
    auto type = std::make_shared<UserDefinedDatatype>(def);
    m_db->UserDefinedDatatypes().Add(type);
    EXPECT_EQ(type->Length(), 4);
    RenameObject(*m_provider, QStringLiteral("Bookshop"), QStringLiteral("userdatatype"),
                 QStringLiteral("dbo"), QStringLiteral("plain"), QStringLiteral("odd]type"));
    m_db->UserDefinedDatatypes().Refresh();
    EXPECT_NE(m_db->UserDefinedDatatypes().Find(QStringLiteral("plain")), nullptr);
}

TEST_F(SandboxCodeTest, SystemDatatypesAreTheBaseTypesWithTheirProperties) {
    Collection<SystemDatatype>& types = m_db->SystemDatatypes();
    ASSERT_EQ(types.Count(), static_cast<int>(DatatypeNames.size()) - 1);
    for (const auto& type : types)
        EXPECT_NE(DatatypeIndex(type->Name()), 0) << type->Name().toStdString();
    const auto varchar = types.Item(QStringLiteral("varchar"));
    EXPECT_TRUE(varchar->IsVariableLength());
    EXPECT_TRUE(varchar->AllowLength());
    EXPECT_TRUE(varchar->AllowNulls());
    EXPECT_EQ(varchar->MaximumChar(), 8000);
    EXPECT_FALSE(varchar->AllowIdentity());
    const auto decimal = types.Item(QStringLiteral("decimal"));
    EXPECT_TRUE(decimal->IsNumeric());
    EXPECT_TRUE(decimal->AllowIdentity());
    EXPECT_FALSE(decimal->AllowLength());
    EXPECT_EQ(types.Item(QStringLiteral("nchar"))->MaximumLength(), 8000);
    EXPECT_EQ(types.Item(QStringLiteral("nchar"))->MaximumChar(), 4000);
    EXPECT_FALSE(types.Item(QStringLiteral("timestamp"))->AllowNulls());
}

// ---- Routines and persistence ---------------------------------------------------------------

TEST_F(SandboxCodeTest, FindDatabaseComparesNamesExactly) {
    EXPECT_EQ(FindDatabase(m_server, QStringLiteral("Bookshop")),
              m_server->Databases().Item(QStringLiteral("Bookshop")));
    EXPECT_EQ(FindDatabase(m_server, QStringLiteral("bookshop")), nullptr);
    EXPECT_EQ(FindDatabase(nullptr, QStringLiteral("Bookshop")), nullptr);
}

TEST_F(SandboxCodeTest, CodeObjectsAndBindingsSurviveReopening) {
    AddView(QStringLiteral("CREATE VIEW dbo.Kept AS SELECT Name FROM dbo.Stores"));
    AddProcedure(QStringLiteral("CREATE PROCEDURE dbo.KeptProc @X int OUTPUT AS SET @X = 1"));
    Exec(QStringLiteral("dbo.sp_addtype"),
         {QStringLiteral("kept_type"), QStringLiteral("char(3)")});
    Exec(QStringLiteral("dbo.sp_bindrule"),
         {QStringLiteral("RatingRange"), QStringLiteral("kept_type")});
    Exec(QStringLiteral("dbo.sp_bindefault"),
         {QStringLiteral("DefaultCountry"), QStringLiteral("dbo.Employees.Title")});

    m_provider->disconnect();
    Open();
    EXPECT_EQ(RowTexts(m_db->Views().Item(QStringLiteral("Kept"))->ListColumns(), 1),
              QStringList{QStringLiteral("Name")});
    EXPECT_EQ(
        RowTexts(m_db->StoredProcedures().Item(QStringLiteral("KeptProc"))->EnumParameters(), 5),
        QStringList{QStringLiteral("@X|int|4|1|1")});
    EXPECT_EQ(m_db->UserDefinedDatatypes().Item(QStringLiteral("kept_type"))->Rule(),
              QStringLiteral("RatingRange"));
    EXPECT_TRUE(
        RowTexts(m_db->Defaults().Item(QStringLiteral("DefaultCountry"))->ListBoundColumns(), 3)
            .contains(QStringLiteral("Employees|Title|dbo")));
}

} // namespace vorn::test

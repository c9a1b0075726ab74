/*
 * Exercises the sandbox's table support end to end: the sample database's tables, creating tables,
 * adding and dropping columns, declared defaults, indexes, checks, triggers, dropping tables,
 * maintenance commands and persistence. Each test gets a fresh sandbox from the fixture and
 * changes it through live Table, Column, Index, Check and Trigger objects or through direct
 * SandboxProvider calls. It then checks both the catalog objects and, with raw SQL, the SQLite
 * data tables beneath them. Failures are checked by the number ServerErrorNumber takes from the
 * thrown error, so each case pins the number the sandbox reports for that situation.
 */
#include "SandboxTablesFixture.h"

#include "server/Check.h"
#include "server/Column.h"
#include "server/Index.h"
#include "server/Trigger.h"

namespace vorn::test {

using sandbox::DataTableName;

// ---- The sample's tables -------------------------------------------------------------------

TEST_F(SandboxTablesTest, SampleHoldsTheBookshopTablesWithKeysChecksTriggersAndRows) {
    Collection<Table>& tables = m_db->Tables();
    // Find returns nullptr for a missing table, and the streamed name shows which one is absent.
    for (const char* name :
         {"Authors", "Publishers", "Categories", "Books", "BookAuthors", "Stores", "Stock",
          "Customers", "Orders", "OrderItems", "Employees", "Reviews"})
        EXPECT_NE(tables.Find(QString::fromLatin1(name), QStringLiteral("dbo")), nullptr) << name;
    // A table owned by sales on the ARCHIVE file group shows that the owner and the file group are
    // both kept.
    const auto promotions = tables.Item(QStringLiteral("Promotions"), QStringLiteral("sales"));
    EXPECT_EQ(promotions->FileGroup(), QStringLiteral("ARCHIVE"));

    const auto books = tables.Item(QStringLiteral("Books"), QStringLiteral("dbo"));
    EXPECT_GT(books->ID(), 0);
    EXPECT_FALSE(books->SystemObject());
    const auto bookId = books->Columns().Item(QStringLiteral("BookId"));
    EXPECT_TRUE(bookId->Identity());
    EXPECT_TRUE(bookId->InPrimaryKey());
    EXPECT_FALSE(bookId->AllowNulls());
    EXPECT_EQ(bookId->Length(), 4);
    EXPECT_EQ(books->Columns().Item(QStringLiteral("ISBN"))->Datatype(),
              QStringLiteral("isbn_code"));
    const auto price = books->Columns().Item(QStringLiteral("Price"));
    EXPECT_EQ(price->DRIDefault().Name(), QStringLiteral("DF_Books_Price"));
    EXPECT_EQ(price->DRIDefault().Text(), QStringLiteral("((0))"));
    // Item with an integer is 1-based: position 1 is the first column, BookId.
    EXPECT_EQ(books->Columns().Item(1)->Name(), QStringLiteral("BookId"));

    const auto primaryKey = books->Indexes().Item(QStringLiteral("PK_Books"));
    // The type is masked to the two flags so that any other bit set on the key does not fail the
    // comparison.
    EXPECT_EQ(primaryKey->Type() & (IndexType::PrimaryKey | IndexType::Clustered),
              IndexType::PrimaryKey | IndexType::Clustered);
    EXPECT_EQ(primaryKey->IndexedColumns(), QStringList{QStringLiteral("BookId")});
    const auto byDate = m_db->Tables()
                            .Item(QStringLiteral("Orders"))
                            ->Indexes()
                            .Item(QStringLiteral("IX_Orders_Date"));
    EXPECT_TRUE(byDate->IndexedColumnDESC(QStringLiteral("OrderDate")));

    EXPECT_EQ(books->Checks().Item(QStringLiteral("CK_Books_Price"))->Text(),
              QStringLiteral("([Price] >= 0)"));
    // Each of these sample tables is checked through its first trigger only.
    EXPECT_EQ(tables.Item(QStringLiteral("Stock"))->Triggers().Item(1)->Type(),
              TriggerType::Update);
    EXPECT_EQ(tables.Item(QStringLiteral("Orders"))->Triggers().Item(1)->Type(),
              TriggerType::Delete);

    EXPECT_EQ(RowCount(QStringLiteral("dbo"), QStringLiteral("Books")), 600);
    qint64 total = 0;
    // Only user tables are summed; system tables are checked separately below.
    for (const auto& table : tables)
        if (!table->SystemObject())
            total += RowCount(table->Owner(), table->Name());
    EXPECT_GT(total, 3000);
    // System tables are listed too, flagged, and can be checked like any table.
    for (const auto& table : tables) {
        if (table->SystemObject()) {
            // Every system table must still produce a CheckTable report whose header names it.
            EXPECT_TRUE(table->CheckTable().startsWith(
                QStringLiteral("DBCC results for '%1'.").arg(table->Name())));
        }
    }
}

// ---- Creating tables -----------------------------------------------------------------------

TEST_F(SandboxTablesTest, ClientSideTableIsCreatedWithItsColumnsAndARealDataTable) {
    // The table is built entirely on the client side; the Add to the live collection below is what
    // creates it.
    auto table = std::make_shared<Table>();
    table->SetName(QStringLiteral("Loans"));
    table->SetOwner(QStringLiteral("dbo"));
    table->SetFileGroup(QStringLiteral("PRIMARY"));
    table->SetTextFileGroup(QStringLiteral("ARCHIVE"));
    auto id = std::make_shared<Column>();
    id->SetName(QStringLiteral("LoanId"));
    id->SetDatatype(QStringLiteral("int"));
    id->SetIdentity(true);
    // With seed 100 and increment 5, the first two inserted rows get LoanId 100 and 105, as
    // checked below.
    id->SetIdentitySeed(100);
    id->SetIdentityIncrement(5);
    id->SetAllowNulls(false);
    auto who = std::make_shared<Column>();
    who->SetName(QStringLiteral("Borrower"));
    who->SetDatatype(QStringLiteral("varchar"));
    who->SetLength(40);
    who->SetAllowNulls(false);
    // The default is given text but no name; the name comes back as DF_Loans_Borrower, from the
    // table and column names.
    who->DRIDefault().SetText(QStringLiteral("('nobody')"));
    auto fee = std::make_shared<Column>();
    fee->SetName(QStringLiteral("Fee"));
    fee->SetDatatype(QStringLiteral("decimal"));
    // A decimal(6,2) column; its Length is checked below.
    fee->SetNumericPrecision(6);
    fee->SetNumericScale(2);
    table->Columns().Add(id);
    table->Columns().Add(who);
    table->Columns().Add(fee);
    // Columns can be counted on a table that is not yet live.
    EXPECT_EQ(table->Columns().Count(), 3);
    m_db->Tables().Add(table);

    EXPECT_TRUE(table->IsLive());
    EXPECT_GT(table->ID(), 0);
    EXPECT_EQ(table->TextFileGroup(), QStringLiteral("ARCHIVE"));
    // ASSERT stops the test here, so Item(2) and Item(3) below never index past the columns.
    ASSERT_EQ(table->Columns().Count(), 3);
    const auto borrower = table->Columns().Item(2);
    EXPECT_EQ(borrower->Name(), QStringLiteral("Borrower"));
    EXPECT_EQ(borrower->Length(), 40);
    EXPECT_EQ(borrower->DRIDefault().Name(), QStringLiteral("DF_Loans_Borrower"));
    EXPECT_EQ(table->Columns().Item(3)->NumericPrecision(), 6);
    // Length is reported from the precision (5 for precision 6), although no length was ever set.
    EXPECT_EQ(table->Columns().Item(3)->Length(), 5);
    // Fee never set AllowNulls, so it is nullable.
    EXPECT_TRUE(table->Columns().Item(3)->AllowNulls());
    // Looking up by name alone finds the same table, with the same ID.
    EXPECT_EQ(m_db->Tables().Item(QStringLiteral("Loans"))->ID(), table->ID());

    // The data table takes rows: identity from the seed by the increment, declared default,
    // NOT NULL enforced.
    const QString data = Quoted(QStringLiteral("dbo"), QStringLiteral("Loans"));
    // Only Fee is given, so LoanId must come from the identity and Borrower from the declared
    // default.
    Sqlite().exec(QStringLiteral("INSERT INTO %1 (Fee) VALUES (1.5); INSERT INTO %1 (Fee) VALUES "
                                 "(2)")
                      .arg(data));
    const auto rows =
        Sqlite().rows(QStringLiteral("SELECT LoanId, Borrower FROM %1 ORDER BY LoanId").arg(data));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(0).toLongLong(), 100);
    EXPECT_EQ(rows.at(1).at(0).toLongLong(), 105);
    EXPECT_EQ(rows.at(0).at(1).toString(), QStringLiteral("nobody"));
    // Borrower is NOT NULL, so an explicit NULL is rejected by the data table.
    EXPECT_THROW(Sqlite().exec(QStringLiteral("INSERT INTO %1 (Borrower) VALUES (NULL)").arg(data)),
                 Exception);
}

TEST_F(SandboxTablesTest, CreateTableFailsAsTheServerDoes) {
    // One plain column, reused wherever a case needs a valid column list.
    const ColumnDef plain = Column_(QStringLiteral("a"), QStringLiteral("int"));
    ColumnDef identityText = Column_(QStringLiteral("t"), QStringLiteral("varchar"), 10);
    identityText.identity = true;
    ColumnDef identity = Column_(QStringLiteral("i"), QStringLiteral("int"));
    identity.identity = true;
    ColumnDef nullableKey = Column_(QStringLiteral("k"), QStringLiteral("int"));
    nullableKey.inPrimaryKey = true;
    nullableKey.allowNulls = true;
    struct Case {
        const char* what;
        TableDef table;
        QList<ColumnDef> columns;
        int number;
    };
    // Each failing case uses its own name, T1 to T7, so a table left behind by one case cannot
    // cause another case's error. PK_Books clashes even though it names an index rather than a
    // table. A single space counts as no name. In "duplicate column", "A" clashes with "a", so
    // names compare without case.
    const QList<Case> cases = {
        {"existing name", TableDef_("Books"), {plain}, 2714},
        {"name of another kind", TableDef_("PK_Books"), {plain}, 2714},
        {"no name", TableDef_(" "), {plain}, 1038},
        {"no columns", TableDef_("T1"), {}, 102},
        {"unknown file group", TableDef_("T2", "NOWHERE"), {plain}, 1921},
        {"unknown datatype", TableDef_("T3"), {Column_("x", "varchr", 5)}, 2715},
        {"duplicate column", TableDef_("T4"), {plain, Column_("A", "bit")}, 2705},
        {"identity of text", TableDef_("T5"), {identityText}, 2749},
        {"two identities",
         TableDef_("T6"),
         {identity,
          [&] {
              // A copy of the identity column under another name gives a second identity column.
              ColumnDef second = identity;
              second.name = "j";
              return second;
          }()},
         2744},
        {"nullable key column", TableDef_("T7"), {nullableKey}, 8111},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            ServerErrorNumber([&] { m_sandbox->createTable(Bookshop(), c.table, c.columns); }),
            c.number)
            << c.what;
    }
    // Nothing of a failed creation is left behind.
    for (const char* name : {"T1", "T2", "T3", "T4", "T5", "T6", "T7"})
        EXPECT_TRUE(m_sandbox->tables(Bookshop(), {"dbo", name}).isEmpty()) << name;
    // No SQLite data table is left for a failed case either, checked here for T7.
    EXPECT_TRUE(Sqlite()
                    .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'dbo.T7'"))
                    .isNull());
    // The same name under another owner is another table.
    m_sandbox->createTable(Bookshop(), TableDef_("Books", {}, "sales"), {plain});
    // An empty owner in the filter matches both owners, so both Books tables are returned.
    EXPECT_EQ(m_sandbox->tables(Bookshop(), {{}, "Books"}).size(), 2);
}

TEST_F(SandboxTablesTest, CreateTableNeedsThePermissionOrOwnership) {
    LoginDef login;
    login.name = QStringLiteral("tablewriter");
    login.password = QStringLiteral("Secret#1");
    login.defaultDatabase = Bookshop();
    // The new login defaults to the sample database, and the user below maps it into that
    // database.
    m_sandbox->createLogin(login);
    UserDef user;
    user.name = login.name;
    user.login = login.name;
    m_sandbox->createUser(Bookshop(), user);
    // Drops the sa session, then connects the provider as the new login; later calls run as that
    // login.
    m_server->DisConnect();
    m_sandbox->connect(login.name, login.password, false);
    EXPECT_EQ(ServerErrorNumber([&] {
                  // Even creating the table under its own name as owner is refused with 262.
                  m_sandbox->createTable(Bookshop(), TableDef_("Mine", {}, "tablewriter"),
                                         {Column_("a", "int")});
              }),
              262);
    // The refused creation leaves no table named Mine under any owner.
    EXPECT_TRUE(m_sandbox->tables(Bookshop(), {{}, "Mine"}).isEmpty());
}

// ---- Columns -------------------------------------------------------------------------------

TEST_F(SandboxTablesTest, AddedColumnsFillExistingRowsAsTheServerDoes) {
    const auto table = SmallTable();
    // Wraps each ColumnDef in a Column and adds it to the live table, which changes the data table
    // at once.
    const auto add = [&](ColumnDef def) {
        auto column = std::make_shared<Column>(def);
        table->Columns().Add(column);
        return column;
    };
    // A nullable column with no default fills the three existing rows with NULL.
    add(Column_("Remark", "varchar", 20, true));
    ColumnDef rating = Column_("Rating", "int");
    // A NOT NULL column with a declared default fills the existing rows with the default, 3.
    rating.declaredDefaultText = QStringLiteral("((3))");
    add(rating);
    ColumnDef number = Column_("Number", "int");
    // An identity column with seed 10 and increment 10 numbers the existing rows 10, 20 and 30, so
    // row i has 10*(i+1).
    number.identity = true;
    number.seed = 10;
    number.increment = 10;
    const auto added = add(number);
    EXPECT_TRUE(added->IsLive());
    // Position 6 follows the three Shelf columns and the three columns added here.
    EXPECT_EQ(added->Position(), 6);

    const auto rows = Sqlite().rows(QStringLiteral("SELECT Remark, Rating, Number FROM %1 ORDER "
                                                   "BY Number")
                                        .arg(Quoted("dbo", "Shelf")));
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows.at(i).at(0).isNull());
        EXPECT_EQ(rows.at(i).at(1).toInt(), 3);
        EXPECT_EQ(rows.at(i).at(2).toInt(), 10 * (i + 1));
    }
    // The old values stay with their rows.
    EXPECT_EQ(Sqlite()
                  .scalar(QStringLiteral("SELECT Label FROM %1 WHERE Number = 20")
                              .arg(Quoted("dbo", "Shelf")))
                  .toString(),
              QStringLiteral("b, with comma"));

    // A NOT NULL column with no default cannot be added while the table has rows.
    EXPECT_EQ(ServerErrorNumber([&] { add(Column_("Strict", "int")); }), 4901);
    // "label" differs from Label only in case and still counts as a duplicate.
    EXPECT_EQ(ServerErrorNumber([&] { add(Column_("label", "int", 0, true)); }), 2705);
    EXPECT_EQ(ServerErrorNumber([&] { add(number); }), 2705);
    // A second identity column under a new name is refused, as it is when creating a table.
    EXPECT_EQ(ServerErrorNumber([&] {
                  ColumnDef another = number;
                  another.name = QStringLiteral("Other");
                  add(another);
              }),
              2744);

    // Rebuilding a data table leaves the SQLite views over it working.
    const auto books = m_db->Tables().Item(QStringLiteral("Books"));
    // Adding a column to Books rebuilds its data table; the view dbo.BookList must still see every
    // row.
    books->Columns().Add(std::make_shared<Column>(Column_("Shelf", "varchar", 10, true)));
    EXPECT_EQ(Sqlite().scalar(QStringLiteral("SELECT count(*) FROM \"dbo.BookList\"")).toInt(),
              Sqlite().scalar(QStringLiteral("SELECT count(*) FROM \"dbo.Books\"")).toInt());

    // On an empty table a NOT NULL column needs nothing else, and is enforced.
    table->TruncateData();
    add(Column_("Strict", "int"));
    // The insert leaves Strict out, so the NOT NULL rule rejects it.
    EXPECT_THROW(Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id, Label) VALUES (9, 'x')")
                                   .arg(Quoted("dbo", "Shelf"))),
                 Exception);
}

TEST_F(SandboxTablesTest, DroppingColumnsKeepsTheRestAndRefusesWhatOthersUse) {
    const auto table = SmallTable();
    ColumnDef note = Column_("Note", "varchar", 10, true);
    note.declaredDefaultText = QStringLiteral("('n/a')");
    table->Columns().Add(std::make_shared<Column>(note));
    // An index on Label, so Label is used by another object.
    m_sandbox->createIndex(table->Ref(),
                           IndexDef{"IX_Shelf_Label", 0, {"Label"}, {}, {}, 0, false});

    struct Case {
        const char* column;
        int number;
    };
    // Label is refused because of the index and Note because of its declared default, both with
    // 5074; an unknown column gives 4924.
    for (const Case& c : {Case{"Label", 5074}, Case{"Note", 5074}, Case{"Missing", 4924}})
        EXPECT_EQ(
            ServerErrorNumber([&] {
                m_sandbox->drop(ObjectKind::Column, {Bookshop(), {}, c.column, "dbo", "Shelf"});
            }),
            c.number)
            << c.column;

    // Removing the declared default first lets the column go.
    auto noteColumn = table->Columns().Item(QStringLiteral("Note"));
    // Removing the default first frees the column; Refresh re-reads the table so the emptied
    // default text can be checked.
    noteColumn->DRIDefault().Remove();
    table->Refresh();
    EXPECT_TRUE(table->Columns().Item(QStringLiteral("Note"))->DRIDefault().Text().isEmpty());
    table->Columns().Item(QStringLiteral("Note"))->Remove();
    table->Refresh();
    // Id, Label and Kind remain, and Kind keeps position 3.
    EXPECT_EQ(table->Columns().Count(), 3);
    EXPECT_EQ(table->Columns().Item(3)->Name(), QStringLiteral("Kind"));
    EXPECT_EQ(RowCount("dbo", "Shelf"), 3);
    // The column is gone from the SQLite data table itself, not only from the catalog.
    EXPECT_TRUE(Sqlite()
                    .rows(QStringLiteral("SELECT 1 FROM pragma_table_info('dbo.Shelf') WHERE "
                                         "name = 'Note'"))
                    .isEmpty());

    const auto single = MakeTable("Single", {Column_("Only", "int", 0, true)});
    // The only column of a table cannot be dropped.
    EXPECT_EQ(ServerErrorNumber([&] { single->Columns().Item(1)->Remove(); }), 4923);
}

TEST_F(SandboxTablesTest, DeclaredDefaultIsAddedAndRemovedOnALiveColumn) {
    const auto table = SmallTable();
    auto label = table->Columns().Item(QStringLiteral("Label"));
    // Setting text on a live column with no default creates a default constraint at once, named
    // DF_Shelf_Label.
    label->DRIDefault().SetText(QStringLiteral("('untitled')"));
    EXPECT_EQ(label->DRIDefault().Name(), QStringLiteral("DF_Shelf_Label"));
    // The insert leaves out the NOT NULL Label, so it only succeeds through the default.
    Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id) VALUES (4)").arg(Quoted("dbo", "Shelf")));
    EXPECT_EQ(
        Sqlite()
            .scalar(QStringLiteral("SELECT Label FROM %1 WHERE Id = 4").arg(Quoted("dbo", "Shelf")))
            .toString(),
        QStringLiteral("untitled"));
    // A second default cannot be set while one exists.
    EXPECT_EQ(ServerErrorNumber([&] { label->DRIDefault().SetText(QStringLiteral("('x')")); }),
              1781);
    label->DRIDefault().Remove();
    // Removing the already removed default fails with 3728.
    EXPECT_EQ(ServerErrorNumber([&] { label->DRIDefault().Remove(); }), 3728);
    // Changing the datatype of a live column throws EOleException.
    EXPECT_THROW(label->SetDatatype(QStringLiteral("int")), EOleException);
}

// ---- Indexes -------------------------------------------------------------------------------

TEST_F(SandboxTablesTest, IndexesAreRealSqliteIndexesWithTheServersRules) {
    const auto table = SmallTable();
    auto index = std::make_shared<Index>();
    index->SetName(QStringLiteral("IX_Shelf_Both"));
    // The list text is parsed, brackets and spaces removed, into the plain names checked below.
    index->SetIndexedColumns(QStringLiteral("[Label], Id"));
    index->SetIndexedColumnDESC(QStringLiteral("Id"), true);
    index->SetType(IndexType::Unique);
    index->SetFillFactor(80);
    index->SetNoRecompute(true);
    table->Indexes().Add(index);
    EXPECT_EQ(index->IndexedColumns(), (QStringList{"Label", "Id"}));
    // DESC lookups ignore case: "id" finds Id.
    EXPECT_TRUE(index->IndexedColumnDESC(QStringLiteral("id")));
    EXPECT_FALSE(index->IndexedColumnDESC(QStringLiteral("Label")));
    // The file group, never set, is reported as PRIMARY.
    EXPECT_EQ(index->FileGroup(), QStringLiteral("PRIMARY"));
    EXPECT_TRUE(index->NoRecompute());
    // Two SQLite indexes: the primary key and this one.
    EXPECT_EQ(SqliteIndexCount("dbo", "Shelf"), 2); // the key and this one

    // Builds an IndexDef from a comma-separated column list and creates it directly through the
    // provider.
    const auto make = [&](const char* name, const char* columns, int type) {
        IndexDef def;
        def.name = QString::fromLatin1(name);
        def.columns = QString::fromLatin1(columns).split(QLatin1Char(','));
        def.type = type;
        m_sandbox->createIndex(table->Ref(), def);
    };
    struct Case {
        const char* what;
        const char* name;
        const char* columns;
        int type;
        int number;
    };
    // Names compare without case, so "ix_shelf_both" is taken. "Id,id" names one column twice.
    // Kind holds 1, 1 and NULL, so a unique index on it finds duplicate keys. "Books" as a key
    // name clashes with a table.
    const Case cases[] = {
        {"same name", "ix_shelf_both", "Id", 0, 1913},
        {"replace missing", "IX_None", "Id", IndexType::DropExisting, 7999},
        {"unknown column", "IX_1", "Nope", 0, 1911},
        {"column twice", "IX_2", "Id,id", 0, 1909},
        {"second clustered", "IX_3", "Label", IndexType::Clustered, 1902},
        {"second primary key", "PK_Other", "Label", IndexType::PrimaryKey, 1779},
        {"duplicate keys", "IX_4", "Kind", IndexType::Unique, 1505},
        {"key name taken", "Books", "Label", IndexType::UniqueKey, 2714},
        {"no name", "", "Id", 0, 1038},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerErrorNumber([&] { make(c.name, c.columns, c.type); }), c.number) << c.what;

    // Replacing keeps one index of the name, with the new definition.
    make("IX_Shelf_Both", "Kind", IndexType::DropExisting);
    table->Indexes().Refresh();
    EXPECT_EQ(table->Indexes().Count(), 2);
    const auto replaced = table->Indexes().Item(QStringLiteral("IX_Shelf_Both"));
    EXPECT_EQ(replaced->IndexedColumns(), QStringList{QStringLiteral("Kind")});
    EXPECT_EQ(replaced->Type() & IndexType::Unique, 0);
    // Still two SQLite indexes, so the replacement took the old index's place.
    EXPECT_EQ(SqliteIndexCount("dbo", "Shelf"), 2);

    // Unique indexes are enforced on the data.
    make("UQ_Shelf_Label", "Label", IndexType::UniqueKey);
    EXPECT_THROW(Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id, Label) VALUES (7, 'a')")
                                   .arg(Quoted("dbo", "Shelf"))),
                 Exception);

    // The primary key index cannot be removed as an index.
    EXPECT_EQ(
        ServerErrorNumber([&] { table->Indexes().Item(QStringLiteral("PK_Shelf"))->Remove(); }),
        3723);
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_sandbox->drop(ObjectKind::Index, {Bookshop(), {}, "IX_Gone", "dbo", "Shelf"});
              }),
              3701);
    replaced->Remove();
    // After the replaced index is removed, the primary key and the unique key remain.
    EXPECT_EQ(SqliteIndexCount("dbo", "Shelf"), 2); // the key and the unique key
    table->Indexes().Refresh();
    EXPECT_EQ(table->Indexes().Find(QStringLiteral("IX_Shelf_Both")), nullptr);
}

// ---- Checks and triggers -------------------------------------------------------------------

TEST_F(SandboxTablesTest, ChecksValidateExistingRowsAndAreEnforcedWhileChecked) {
    const auto table = SmallTable();
    auto strict = std::make_shared<Check>();
    strict->SetName(QStringLiteral("CK_Shelf_Kind"));
    // Every existing row has Kind 1 or NULL, so the check fails against the current data and adds
    // nothing.
    strict->SetText(QStringLiteral("[Kind] = 2"));
    EXPECT_EQ(ServerErrorNumber([&] { table->Checks().Add(strict); }), 547);
    EXPECT_EQ(table->Checks().Count(), 0);

    // With existing data left unchecked, the same check is now accepted.
    strict->SetCheckExistingData(false);
    strict->SetExcludeReplication(true);
    table->Checks().Add(strict);
    // The stored text comes back wrapped in parentheses.
    EXPECT_EQ(strict->Text(), QStringLiteral("([Kind] = 2)"));
    EXPECT_TRUE(strict->Checked());
    EXPECT_TRUE(strict->ExcludeReplication());
    // %2 is the Id; Kind 5 breaks the check.
    const QString insert = QStringLiteral("INSERT INTO %1 (Id, Label, Kind) VALUES (%2, 'z', 5)")
                               .arg(Quoted("dbo", "Shelf"));
    EXPECT_THROW(Sqlite().exec(insert.arg(10)), Exception);

    // Disabling takes effect on the data and survives a Refresh; the insert of Id 11 then
    // succeeds.
    strict->SetChecked(false);
    table->Checks().Refresh();
    EXPECT_FALSE(table->Checks().Item(1)->Checked());
    Sqlite().exec(insert.arg(11));
    // Enabling again does not look at the rows already there.
    table->Checks().Item(1)->SetChecked(true);
    EXPECT_THROW(Sqlite().exec(insert.arg(12)), Exception);

    // Adding the same check again clashes with its existing name.
    EXPECT_EQ(ServerErrorNumber([&] { table->Checks().Add(strict); }), 2714);
    table->Checks().Item(1)->Remove();
    Sqlite().exec(insert.arg(13));
    EXPECT_EQ(
        ServerErrorNumber([&] {
            // Dropping the already removed check fails with 3728.
            m_sandbox->drop(ObjectKind::Check, {Bookshop(), {}, "CK_Shelf_Kind", "dbo", "Shelf"});
        }),
        3728);
}

TEST_F(SandboxTablesTest, TriggersAreCreatedFromTheirTextAndSwitchedOnAndOff) {
    const auto table = SmallTable();
    auto trigger = std::make_shared<Trigger>();
    // Name, owner and events are read from the text: a bracketed name with a space and a
    // three-part table name.
    trigger->SetText(QStringLiteral("CREATE TRIGGER [trShelf Audit] ON [Bookshop].[dbo].[Shelf] \n"
                                    "FOR INSERT, DELETE \nAS \nPRINT 'changed'"));
    table->Triggers().Add(trigger);
    EXPECT_EQ(trigger->Name(), QStringLiteral("trShelf Audit"));
    EXPECT_EQ(trigger->Owner(), QStringLiteral("dbo"));
    EXPECT_EQ(trigger->Type(), TriggerType::Insert | TriggerType::Delete);
    EXPECT_TRUE(trigger->Enabled());
    // The disabled state is kept and is seen after a Refresh.
    trigger->SetEnabled(false);
    table->Triggers().Refresh();
    EXPECT_FALSE(table->Triggers().Item(QStringLiteral("trShelf Audit"))->Enabled());

    struct Case {
        const char* text;
        int number;
    };
    // A name already in use gives 2714. A trigger with no event, or text that is not CREATE
    // TRIGGER, gives 102.
    for (const Case& c :
         {Case{"CREATE TRIGGER [trShelf Audit] ON x AFTER UPDATE AS", 2714},
          Case{"CREATE TRIGGER trNoEvent ON x AS PRINT 1", 102}, Case{"DROP TABLE x", 102}})
        EXPECT_EQ(ServerErrorNumber([&] {
                      auto bad = std::make_shared<Trigger>();
                      bad->SetText(QString::fromLatin1(c.text));
                      table->Triggers().Add(bad);
                  }),
                  c.number)
            << c.text;

    auto updateTrigger = std::make_shared<Trigger>();
    // Keywords in lower case, an explicit sales owner and INSTEAD OF still parse.
    updateTrigger->SetText(QStringLiteral("create trigger sales.trShelf_Upd on Shelf instead of "
                                          "update as print 1"));
    table->Triggers().Add(updateTrigger);
    EXPECT_EQ(updateTrigger->Owner(), QStringLiteral("sales"));
    EXPECT_EQ(updateTrigger->Type(), TriggerType::Update);
    // Once the first trigger is removed only the update trigger is left, and removing the first
    // again fails with 3701.
    trigger->Remove();
    table->Triggers().Refresh();
    EXPECT_EQ(table->Triggers().Count(), 1);
    EXPECT_EQ(ServerErrorNumber([&] { trigger->Remove(); }), 3701);
}

// ---- Dropping tables -----------------------------------------------------------------------

TEST_F(SandboxTablesTest, DroppingATableTakesItsDataAndChildrenAlong) {
    const auto table = SmallTable();
    // The check gives the table a child object whose removal is checked below.
    table->Checks().Add(std::make_shared<Check>(CheckDef_("CK_Shelf_Id", "[Id] > 0")));
    // The ID is kept so the catalog rows can be looked up after the table is gone.
    const qint64 id = table->ID();
    table->Remove();
    m_db->Tables().Refresh();
    EXPECT_EQ(m_db->Tables().Find(QStringLiteral("Shelf")), nullptr);
    // Nothing of the data table is left in sqlite_master.
    EXPECT_TRUE(Sqlite()
                    .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE tbl_name = "
                                           "'dbo.Shelf'"))
                    .isNull());
    // No catalog objects under the table and no column rows remain.
    EXPECT_EQ(
        Sqlite()
            .scalar(QStringLiteral("SELECT count(*) FROM sb_objects WHERE parent_id = ?"), {id})
            .toInt(),
        0);
    EXPECT_EQ(
        Sqlite()
            .scalar(QStringLiteral("SELECT count(*) FROM sb_columns WHERE object_id = ?"), {id})
            .toInt(),
        0);
    // Removing the same table again fails with 3701.
    EXPECT_EQ(ServerErrorNumber([&] { table->Remove(); }), 3701);
    // The name is free again.
    SmallTable();
}

// ---- Maintenance ---------------------------------------------------------------------------

TEST_F(SandboxTablesTest, MaintenanceReportsAndRebuilds) {
    const auto table = SmallTable();
    // Shelf has 3 rows, reported as 3 rows in 1 page.
    EXPECT_EQ(table->CheckTable(),
              QStringLiteral("DBCC results for 'Shelf'.\nThere are 3 rows in 1 pages for object "
                             "'Shelf'.\nDBCC execution completed. If DBCC printed error messages, "
                             "contact your system administrator."));
    const auto books = m_db->Tables().Item(QStringLiteral("Books"));
    EXPECT_TRUE(books->CheckTable().contains(QStringLiteral("There are 600 rows in ")));
    EXPECT_TRUE(books->Indexes()
                    .Item(QStringLiteral("IX_Books_Title"))
                    ->CheckIndex()
                    .startsWith(QStringLiteral("DBCC results for 'Books'.")));
    EXPECT_EQ(table->RecompileReferences(),
              QStringLiteral("Object 'Shelf' was successfully marked for recompilation."));

    m_sandbox->createIndex(table->Ref(),
                           IndexDef{"IX_Shelf_Label", 0, {"Label"}, {}, {}, 0, false});
    // The fill factor 70 is applied to every index of Shelf, as the loop below checks.
    table->RebuildIndexes(0, 70);
    table->Indexes().Refresh();
    for (const auto& index : table->Indexes())
        EXPECT_EQ(index->FillFactor(), 70) << index->Name().toStdString();
    table->RebuildIndexes(0, 0); // keeps what each index has
    table->Indexes().Refresh();
    // After the 0 rebuild the first index still has 70.
    EXPECT_EQ(table->Indexes().Item(1)->FillFactor(), 70);
    // Rebuilding adds no SQLite indexes: the key and IX_Shelf_Label are still the only two.
    EXPECT_EQ(SqliteIndexCount("dbo", "Shelf"), 2);
    // A fill factor of 101 is refused, while 70 and 0 were accepted.
    EXPECT_EQ(ServerErrorNumber([&] { table->RebuildIndexes(0, 101); }), 1007);

    table->Indexes().Item(QStringLiteral("IX_Shelf_Label"))->Rebuild();
    table->Indexes().Item(QStringLiteral("IX_Shelf_Label"))->UpdateStatistics();
    // After UpdateStatistics, sqlite_stat1 holds entries for Shelf's data table.
    EXPECT_FALSE(Sqlite()
                     .rows(QStringLiteral("SELECT * FROM sqlite_stat1 WHERE tbl = 'dbo.Shelf'"))
                     .isEmpty());

    table->TruncateData();
    EXPECT_EQ(RowCount("dbo", "Shelf"), 0);
    // An empty table reports 0 rows in 0 pages.
    EXPECT_TRUE(table->CheckTable().contains(QStringLiteral("There are 0 rows in 0 pages")));
}

// ---- Persistence ---------------------------------------------------------------------------

TEST_F(SandboxTablesTest, TablesAndTheirChildrenSurviveReopening) {
    const auto table = SmallTable();
    table->Checks().Add(std::make_shared<Check>(CheckDef_("CK_Shelf_Id", "[Id] > 0")));
    // An index on Kind, descending, with fill factor 60, as checked after reopening.
    m_sandbox->createIndex(table->Ref(),
                           IndexDef{"IX_Shelf_Kind", 0, {"Kind"}, {true}, {}, 60, false});
    auto trigger = std::make_shared<Trigger>();
    trigger->SetText(QStringLiteral("CREATE TRIGGER trShelf ON Shelf FOR DELETE AS PRINT 1"));
    table->Triggers().Add(trigger);
    // Disabled after creation, so the disabled state must survive reopening too.
    trigger->SetEnabled(false);

    // The provider and server are rebuilt from the folder, so everything below is read back from
    // disk.
    Reopen();
    const auto again = m_db->Tables().Item(QStringLiteral("Shelf"), QStringLiteral("dbo"));
    EXPECT_EQ(again->Columns().Count(), 3);
    EXPECT_TRUE(again->Columns().Item(QStringLiteral("Id"))->InPrimaryKey());
    const auto index = again->Indexes().Item(QStringLiteral("IX_Shelf_Kind"));
    EXPECT_EQ(index->FillFactor(), 60);
    EXPECT_TRUE(index->IndexedColumnDESC(QStringLiteral("Kind")));
    EXPECT_EQ(again->Checks().Item(QStringLiteral("CK_Shelf_Id"))->Text(),
              QStringLiteral("([Id] > 0)"));
    EXPECT_FALSE(again->Triggers().Item(QStringLiteral("trShelf"))->Enabled());
    EXPECT_EQ(RowCount("dbo", "Shelf"), 3);
    // The check still holds on the reopened data.
    EXPECT_THROW(Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id, Label, Kind) VALUES (-1, 'n', "
                                              "1)")
                                   .arg(Quoted("dbo", "Shelf"))),
                 Exception);
}

} // namespace vorn::test

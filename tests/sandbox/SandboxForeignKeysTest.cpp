#include "SandboxTablesFixture.h"

#include "server/Column.h"
#include "server/ForeignKey.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxTableData.h"

namespace vorn::test {

namespace {

// The server error (number and text) `action` raised; number 0 when it raised none.
struct ServerError {
    int number = 0;
    QString text;
};

ServerError ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESessionError& e) {
        if (!e.diagnostics().isEmpty())
            return {e.diagnostics().first().nativeError, e.diagnostics().first().message};
        return {-1, e.message()};
    }
    return {};
}

ForeignKeyDef KeyDef(const QString& name, const QStringList& columns, const QString& referenced,
                     const QStringList& referencedColumns,
                     ReferentialAction onDelete = ReferentialAction::NoAction) {
    ForeignKeyDef def;
    def.name = name;
    def.columns = columns;
    def.referencedTable = referenced;
    def.referencedColumns = referencedColumns;
    def.onDelete = onDelete;
    return def;
}

} // namespace

class SandboxForeignKeysTest : public SandboxTablesTest {
protected:
    std::unique_ptr<Session> SaSession() {
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, Bookshop()});
    }
    qint64 Scalar(const QString& sql) { return Sqlite().scalar(sql).toLongLong(); }

    // dbo.Shelf (three rows, keys 1-3) and dbo.Slot (Id key, ShelfId int NULL) whose rows
    // reference shelves 1, 1 and 3 and one NULL.
    std::pair<std::shared_ptr<Table>, std::shared_ptr<Table>> ShelfAndSlots() {
        const auto shelf = SmallTable();
        ColumnDef id = Column_(QStringLiteral("Id"), QStringLiteral("int"));
        id.inPrimaryKey = true;
        const auto slot =
            MakeTable(QStringLiteral("Slot"),
                      {id, Column_(QStringLiteral("ShelfId"), QStringLiteral("int"), 0, true)});
        Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id, ShelfId) VALUES (1, 1), (2, 1), (3, 3), "
                                     "(4, NULL)")
                          .arg(Quoted("dbo", "Slot")));
        return {shelf, slot};
    }
};

TEST_F(SandboxForeignKeysTest, SampleKeysAreListedWithTheirColumnsAndActions) {
    const auto books = m_db->Tables().Item(QStringLiteral("Books"), QStringLiteral("dbo"));
    QStringList names;
    for (const auto& key : books->ForeignKeys())
        names << key->Name();
    EXPECT_EQ(names, (QStringList{"FK_Books_Publishers", "FK_Books_Categories"}));
    const auto categories = books->ForeignKeys().Item(QStringLiteral("FK_Books_Categories"));
    EXPECT_EQ(categories->ReferencedTable(), QStringLiteral("Categories"));
    EXPECT_EQ(categories->ReferencedTableOwner(), QStringLiteral("dbo"));
    EXPECT_EQ(categories->Columns(), QStringList{"CategoryId"});
    EXPECT_EQ(categories->ReferencedColumns(), QStringList{"CategoryId"});
    EXPECT_EQ(categories->OnDelete(), ReferentialAction::SetNull);
    EXPECT_EQ(categories->OnUpdate(), ReferentialAction::NoAction);
    EXPECT_TRUE(categories->Enabled());
    // A live key is changed by dropping and adding it, never by a silent local edit.
    EXPECT_THROW(categories->SetOnDelete(ReferentialAction::Cascade), EOleException);
    EXPECT_EQ(categories->OnDelete(), ReferentialAction::SetNull);
}

TEST_F(SandboxForeignKeysTest, SessionsGetTheServersConflictTextsAndActions) {
    const auto session = SaSession();
    const struct {
        const char* statement;
        const char* text;
    } conflicts[] = {
        {"INSERT INTO dbo.Books (ISBN, Title, PublisherId) VALUES ('1-1', 'T', 999)",
         "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_Books_Publishers\". "
         "The conflict occurred in database \"Bookshop\", table \"dbo.Publishers\", column "
         "'PublisherId'."},
        {"UPDATE dbo.Books SET PublisherId = 999 WHERE BookId = 1",
         "The UPDATE statement conflicted with the FOREIGN KEY constraint \"FK_Books_Publishers\". "
         "The conflict occurred in database \"Bookshop\", table \"dbo.Publishers\", column "
         "'PublisherId'."},
        {"DELETE FROM dbo.Publishers WHERE PublisherId = 1",
         "The DELETE statement conflicted with the REFERENCE constraint \"FK_Books_Publishers\". "
         "The conflict occurred in database \"Bookshop\", table \"dbo.Books\", column "
         "'PublisherId'."},
        {"UPDATE dbo.Publishers SET PublisherId = 500 WHERE PublisherId = 1",
         "The UPDATE statement conflicted with the REFERENCE constraint \"FK_Books_Publishers\". "
         "The conflict occurred in database \"Bookshop\", table \"dbo.Books\", column "
         "'PublisherId'."},
        {"DELETE FROM dbo.Categories WHERE CategoryId = 1",
         "The DELETE statement conflicted with the SAME TABLE REFERENCE constraint "
         "\"FK_Categories_Parent\". The conflict occurred in database \"Bookshop\", table "
         "\"dbo.Categories\", column 'ParentId'."},
    };
    for (const auto& c : conflicts) {
        SCOPED_TRACE(c.statement);
        const ServerError error =
            ErrorOf([&] { session->execute(QString::fromLatin1(c.statement)); });
        EXPECT_EQ(error.number, 547);
        EXPECT_EQ(error.text, QString::fromLatin1(c.text));
    }
    // Nothing changed, and a NULL key references nothing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"dbo.Books\" WHERE PublisherId = 999")),
              0);
    session->execute(QStringLiteral("UPDATE dbo.Books SET CategoryId = NULL WHERE BookId = 1"));

    // ON DELETE CASCADE takes an order's items along; ON DELETE SET NULL clears the books'
    // category.
    const QString itemsOf12 = QStringLiteral("SELECT count(*) FROM \"dbo.OrderItems\" WHERE "
                                             "OrderId = 12");
    ASSERT_GT(Scalar(itemsOf12), 0);
    session->execute(QStringLiteral("DELETE FROM dbo.Orders WHERE OrderId = 12"));
    EXPECT_EQ(Scalar(itemsOf12), 0);
    const QString booksOf5 = QStringLiteral("SELECT count(*) FROM \"dbo.Books\" WHERE "
                                            "CategoryId = 5");
    ASSERT_GT(Scalar(booksOf5), 0);
    session->execute(QStringLiteral("DELETE FROM dbo.Categories WHERE CategoryId = 5"));
    EXPECT_EQ(Scalar(booksOf5), 0);
}

TEST_F(SandboxForeignKeysTest, AddedKeyIsCheckedEnforcedSwitchedAndDropped) {
    const auto [shelf, slot] = ShelfAndSlots();
    const struct {
        ForeignKeyDef def;
        int number;
    } refused[] = {
        {KeyDef("FK_Slot_X", {"ShelfId"}, "Nowhere", {"Id"}), 1767},
        {KeyDef("FK_Slot_X", {"Missing"}, "Shelf", {"Id"}), 1769},
        {KeyDef("FK_Slot_X", {"ShelfId"}, "Shelf", {"Missing"}), 1770},
        {KeyDef("FK_Slot_X", {"ShelfId"}, "Shelf", {"Id", "Kind"}), 8139},
        {KeyDef("FK_Slot_X", {"ShelfId"}, "Shelf", {"Kind"}), 1776},  // not a key of Shelf
        {KeyDef("FK_Slot_X", {"ShelfId"}, "Shelf", {"Label"}), 1778}, // int against varchar
        {KeyDef("CK_Books_Price", {"ShelfId"}, "Shelf", {"Id"}), 2714},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(ServerErrorNumber(
                      [&] { slot->ForeignKeys().Add(std::make_shared<ForeignKey>(c.def)); }),
                  c.number);
    }

    // Slot 3 references shelf 3: remove the shelf and the existing rows no longer fit.
    Sqlite().exec(QStringLiteral("DELETE FROM %1 WHERE Id = 3").arg(Quoted("dbo", "Shelf")));
    auto key = std::make_shared<ForeignKey>(
        KeyDef("FK_Slot_Shelf", {"shelfid"}, "Shelf", {}, ReferentialAction::Cascade));
    const ServerError existing = ErrorOf([&] { slot->ForeignKeys().Add(key); });
    EXPECT_EQ(existing.number, 547);
    EXPECT_EQ(existing.text,
              QStringLiteral("The ALTER TABLE statement conflicted with the FOREIGN KEY "
                             "constraint \"FK_Slot_Shelf\". The conflict occurred in database "
                             "\"Bookshop\", table \"dbo.Shelf\", column 'Id'."));
    key->SetCheckExistingData(false);
    slot->ForeignKeys().Add(key);
    slot->ForeignKeys().Refresh();
    ASSERT_EQ(slot->ForeignKeys().Count(), 1);
    // The server's spelling of the columns, and the primary key when none were named.
    EXPECT_EQ(key->Columns(), QStringList{"ShelfId"});
    EXPECT_EQ(key->ReferencedColumns(), QStringList{"Id"});

    const QString orphan =
        QStringLiteral("INSERT INTO %1 (Id, ShelfId) VALUES (%2, 42)").arg(Quoted("dbo", "Slot"));
    EXPECT_EQ(ServerErrorNumber([&] { Sqlite().run(orphan.arg(10)); }), 547);
    // The key outlives a rebuild of the data table (a new column).
    auto extra = std::make_shared<Column>();
    extra->SetName(QStringLiteral("Note"));
    extra->SetDatatype(QStringLiteral("varchar"));
    extra->SetLength(10);
    extra->SetAllowNulls(true);
    slot->Columns().Add(extra);
    EXPECT_EQ(ServerErrorNumber([&] { Sqlite().run(orphan.arg(11)); }), 547);
    // Cascade: deleting shelf 1 deletes its two slots.
    Sqlite().run(QStringLiteral("DELETE FROM %1 WHERE Id = 1").arg(Quoted("dbo", "Shelf")));
    EXPECT_EQ(RowCount("dbo", "Slot"), 2); // slot 3 (unchecked orphan) and the NULL one

    key->SetEnabled(false);
    Sqlite().run(orphan.arg(12));
    slot->ForeignKeys().Refresh();
    EXPECT_FALSE(slot->ForeignKeys().Item(1)->Enabled());
    slot->ForeignKeys().Item(1)->SetEnabled(true); // checks new rows only
    EXPECT_EQ(ServerErrorNumber([&] { Sqlite().run(orphan.arg(13)); }), 547);

    slot->ForeignKeys().Item(1)->Remove();
    slot->ForeignKeys().Refresh();
    EXPECT_EQ(slot->ForeignKeys().Count(), 0);
    Sqlite().run(orphan.arg(14));
    EXPECT_EQ(ServerErrorNumber([&] {
                  m_sandbox->drop(ObjectKind::ForeignKey,
                                  {Bookshop(), {}, "FK_Slot_Shelf", "dbo", "Slot"});
              }),
              3728);
}

TEST_F(SandboxForeignKeysTest, ReferencedTablesAndColumnsStayWhileAKeyNamesThem) {
    const auto [shelf, slot] = ShelfAndSlots();
    Sqlite().exec(QStringLiteral("DELETE FROM %1 WHERE Id = 3").arg(Quoted("dbo", "Slot")));
    slot->ForeignKeys().Add(
        std::make_shared<ForeignKey>(KeyDef("FK_Slot_Shelf", {"ShelfId"}, "Shelf", {"Id"})));

    const ServerError drop = ErrorOf([&] { shelf->Remove(); });
    EXPECT_EQ(drop.number, 3726);
    EXPECT_EQ(drop.text, QStringLiteral("Could not drop object 'dbo.Shelf' because it is "
                                        "referenced by a FOREIGN KEY constraint."));
    EXPECT_EQ(ServerErrorNumber([&] { shelf->TruncateData(); }), 4712);
    EXPECT_EQ(ServerErrorNumber([&] { shelf->Columns().Item(QStringLiteral("Id"))->Remove(); }),
              5074);
    EXPECT_EQ(ServerErrorNumber([&] { slot->Columns().Item(QStringLiteral("ShelfId"))->Remove(); }),
              5074);
    EXPECT_EQ(RowCount("dbo", "Shelf"), 3);

    // The referencing table goes first (its keys with it), then the referenced one may go.
    slot->Remove();
    shelf->Remove();
    EXPECT_FALSE(sandbox::FindCatalogTable(Sqlite(), "dbo", "Shelf").has_value());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                                    "AND name LIKE 'fk#%' AND (tbl_name = 'dbo.Shelf' OR "
                                    "tbl_name = 'dbo.Slot')")),
              0);
}

} // namespace vorn::test

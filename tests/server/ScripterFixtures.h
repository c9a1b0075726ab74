/*
 * Builds in-memory table definitions for the scripter golden tests. Two helpers fill the fields
 * most columns and indexes need. Two fixture functions then assemble whole TableDefinition values
 * from them, plus checks, keys, a trigger and a user datatype set by hand. Each call returns a
 * fresh value, so a caller can change its copy without touching another test's.
 */
#pragma once

#include "server/ProviderTypes.h"
#include "server/script/DdlScripter.h"

// Small definitions of each kind the scripter golden tests script.
namespace vorn::test {

// Sets only name, type, length and nullability; every other ColumnDef field keeps its default, and
// nulls defaults to false, so a column allows nulls only when asked.
inline ColumnDef ScriptColumn_(const QString& name, const QString& type, int length = 0,
                               bool nulls = false) {
    ColumnDef column;
    column.name = name;
    column.datatype = type;
    column.length = length;
    column.allowNulls = nulls;
    return column;
}

// The type is a bit set built by or-ing IndexType values; descending is passed through as given,
// one entry per column where the fixtures supply it.
inline IndexDef ScriptIndex_(const QString& name, int type, const QStringList& columns,
                             const QList<bool>& descending = {}) {
    IndexDef index;
    index.name = name;
    index.type = type;
    index.columns = columns;
    index.descending = descending;
    return index;
}

// dbo.Books: an identity key, a user datatype, a collation of its own, a declared default with
// a bound rule, a large-value column, a computed column; primary and unique keys, an index, two
// checks (one disabled), a foreign key and a disabled trigger.
inline TableDefinition BooksFixture() {
    TableDefinition books;
    // Kept apart from Title's own collation below, so the table-level and column-level values can
    // be told apart in the output.
    books.databaseCollation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
    books.table.owner = QStringLiteral("dbo");
    books.table.name = QStringLiteral("Books");
    books.table.fileGroup = QStringLiteral("PRIMARY");
    // Differs from fileGroup, and Notes below is a text column, so the two file-group settings are
    // distinguishable.
    books.table.textFileGroup = QStringLiteral("ARCHIVE");

    ColumnDef id = ScriptColumn_(QStringLiteral("BookId"), QStringLiteral("int"), 4);
    id.identity = true;
    id.seed = 1000;
    id.increment = 5;
    id.inPrimaryKey = true;
    // The type names the isbn_code user datatype added to books.userDatatypes below, and its
    // length 17 matches that type's length.
    ColumnDef isbn = ScriptColumn_(QStringLiteral("ISBN"), QStringLiteral("isbn_code"), 17);
    // Its rule comes with its type and is bound through the type only.
    isbn.ruleName = QStringLiteral("IsbnFormat");
    isbn.ruleOwner = QStringLiteral("dbo");
    UserDatatypeDef isbnCode;
    isbnCode.owner = QStringLiteral("dbo");
    isbnCode.name = QStringLiteral("isbn_code");
    isbnCode.baseType = QStringLiteral("varchar");
    isbnCode.length = 17;
    isbnCode.ruleName = QStringLiteral("IsbnFormat");
    isbnCode.ruleOwner = QStringLiteral("dbo");
    books.userDatatypes = {isbnCode};
    ColumnDef title = ScriptColumn_(QStringLiteral("Title"), QStringLiteral("nvarchar"), 120);
    title.collation = QStringLiteral("Latin1_General_BIN");
    ColumnDef publisher = ScriptColumn_(QStringLiteral("PublisherId"), QStringLiteral("int"), 4);
    ColumnDef price = ScriptColumn_(QStringLiteral("Price"), QStringLiteral("money"), 8);
    // Price carries a named declared default and a bound rule, while Weight below instead binds a
    // default object by owner and name, so both default forms appear.
    price.declaredDefaultName = QStringLiteral("DF_Books_Price");
    price.declaredDefaultText = QStringLiteral("((0))");
    price.ruleName = QStringLiteral("PositiveAmount");
    price.ruleOwner = QStringLiteral("dbo");
    ColumnDef weight = ScriptColumn_(QStringLiteral("Weight"), QStringLiteral("decimal"), 5, true);
    weight.precision = 6;
    weight.scale = 2;
    weight.defaultName = QStringLiteral("DefaultZero");
    weight.defaultOwner = QStringLiteral("dbo");
    ColumnDef notes = ScriptColumn_(QStringLiteral("Notes"), QStringLiteral("text"), 16, true);
    ColumnDef gross = ScriptColumn_(QStringLiteral("Gross"), QStringLiteral("money"), 8, true);
    // Gross is a computed column whose text is held in parenthesized form.
    gross.computedText = QStringLiteral("([Price]*(1.2))");
    // The order is fixed because the golden cases pick columns by position: columns.at(4) is
    // Price.
    books.columns = {id, isbn, title, publisher, price, weight, notes, gross};

    IndexDef primary =
        ScriptIndex_(QStringLiteral("PK_Books"),
                     IndexType::PrimaryKey | IndexType::Unique | IndexType::Clustered,
                     {QStringLiteral("BookId")});
    primary.fillFactor = 90;
    primary.fileGroup = QStringLiteral("PRIMARY");
    IndexDef unique =
        ScriptIndex_(QStringLiteral("UQ_Books_ISBN"), IndexType::UniqueKey | IndexType::Unique,
                     {QStringLiteral("ISBN")});
    // Named title_ so it does not clash with the Title column variable above; its two columns are
    // paired with {true, false} in column order.
    IndexDef title_ =
        ScriptIndex_(QStringLiteral("IX_Books_Title"), IndexType::PadIndex,
                     {QStringLiteral("Title"), QStringLiteral("BookId")}, {true, false});
    title_.fillFactor = 80;
    title_.noRecompute = true;
    title_.fileGroup = QStringLiteral("ARCHIVE");
    // Order matters to the golden cases: indexes.at(0) is PK_Books and indexes.at(2) is
    // IX_Books_Title.
    books.indexes = {primary, unique, title_};

    CheckDef price_;
    price_.name = QStringLiteral("CK_Books_Price");
    price_.text = QStringLiteral("([Price] >= 0)");
    CheckDef titled;
    titled.name = QStringLiteral("CK_Books_Title");
    titled.text = QStringLiteral("len([Title]) > 0");
    // With checked false and excludeReplication true, CK_Books_Title is the fixture's disabled
    // check; it sits at checks.at(1).
    titled.checked = false;
    titled.excludeReplication = true;
    books.checks = {price_, titled};

    ForeignKeyDef publisher_;
    publisher_.name = QStringLiteral("FK_Books_Publishers");
    publisher_.referencedOwner = QStringLiteral("dbo");
    publisher_.referencedTable = QStringLiteral("Publishers");
    publisher_.columns = {QStringLiteral("PublisherId")};
    publisher_.referencedColumns = {QStringLiteral("PublisherId")};
    // Only onDelete is set; the update action keeps its default.
    publisher_.onDelete = ReferentialAction::Cascade;
    books.foreignKeys = {publisher_};

    TriggerDef trigger;
    trigger.name = QStringLiteral("trBooks_Insert");
    trigger.owner = QStringLiteral("dbo");
    // The body keeps CR LF line endings, and the doubled quote is T-SQL's escape for a single
    // quote inside a string literal.
    trigger.text = QStringLiteral("CREATE TRIGGER [dbo].[trBooks_Insert] ON [dbo].[Books]\r\n"
                                  "FOR INSERT\r\nAS\r\nSET NOCOUNT ON\r\n"
                                  "PRINT 'A book''s row arrived'\r\n\r\n");
    trigger.enabled = false;
    trigger.type = TriggerType::Insert;
    books.triggers = {trigger};
    return books;
}

// A table whose names hold every character that needs care: "]", "'", spaces and dots.
inline TableDefinition AwkwardNamesFixture() {
    TableDefinition table;
    // The dot in the owner and the "]" and quotes in the table name test quoting in every
    // qualified name.
    table.table.owner = QStringLiteral("my.schema");
    table.table.name = QStringLiteral("Order]s 'Q1'");
    ColumnDef key = ScriptColumn_(QStringLiteral("Key [a]"), QStringLiteral("int"), 4);
    key.declaredDefaultName = QStringLiteral("DF 'x'");
    key.declaredDefaultText = QStringLiteral("(N'it''s')");
    key.ruleName = QStringLiteral("Odd]Rule");
    key.ruleOwner = QStringLiteral("my.schema");
    table.columns = {key};
    // A primary key without the Clustered flag, on the bracket-laden column.
    table.indexes = {ScriptIndex_(QStringLiteral("PK.Order]s"),
                                  IndexType::PrimaryKey | IndexType::Unique,
                                  {QStringLiteral("Key [a]")})};
    CheckDef check;
    check.name = QStringLiteral("CK 'q'");
    // The check text already holds a bracketed reference with its "]" doubled, as T-SQL writes "]"
    // inside brackets, so Key [a] appears as [Key [a]]].
    check.text = QStringLiteral("([Key [a]]] > 0)");
    table.checks = {check};
    return table;
}

} // namespace vorn::test

// The scripter's text for a small fixture of every kind, compared with the expected DDL kept in
// tests/server/golden/<case>.sql, so a reviewer reads the scripts themselves. With
// VORN_UPDATE_GOLDEN=1 in the environment the test writes the files instead (review the diff).
#include "ScripterFixtures.h"

#include "server/script/ScriptFlags.h"

#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Combines all the part flags with the output-shaping ones: headers, existence checks, drops, no
// identity and no terminator. table_every_flag uses it whole, and table_awkward_names uses it
// without NoCommandTerminator.
constexpr int Everything = ScriptFlag::PrimaryObject | ScriptFlag::Headers |
                           ScriptFlag::ExistenceCheck | ScriptFlag::Drops |
                           ScriptFlag::OwnerQualify | ScriptFlag::Indexes | ScriptFlag::Triggers |
                           ScriptFlag::Constraints | ScriptFlag::Bindings | ScriptFlag::NoIdentity |
                           ScriptFlag::NoCommandTerminator;
// Only the flags that choose which parts to script, with none of the headers, checks, drops or
// terminator switches, so the output shows the parts alone; it runs under both dialects.
constexpr int AllParts = ScriptFlag::PrimaryObject | ScriptFlag::OwnerQualify |
                         ScriptFlag::Indexes | ScriptFlag::Triggers | ScriptFlag::Constraints |
                         ScriptFlag::Bindings;

// The dialect defaults to Sql2005; Legacy picks Sql2000, so each "_2000" case differs from its
// twin only in dialect.
ScriptOptions Options(int flags, ScriptDialect dialect = ScriptDialect::Sql2005) {
    ScriptOptions options;
    options.flags = flags;
    options.dialect = dialect;
    return options;
}
ScriptOptions Legacy(int flags) {
    return Options(flags, ScriptDialect::Sql2000);
}

// The owner is always dbo, so code-object cases vary only in name and text.
CodeObjectDef Code(const QString& name, const QString& text) {
    CodeObjectDef code;
    code.owner = QStringLiteral("dbo");
    code.name = name;
    code.text = text;
    return code;
}

// Every login gets the same default database and language, so cases differ only in name, type and
// the fields set afterwards; type is passed through as a plain int.
LoginDef Login_(const QString& name, int type) {
    LoginDef login;
    login.name = name;
    login.type = type;
    login.defaultDatabase = QStringLiteral("Bookshop");
    login.language = QStringLiteral("us_english");
    return login;
}

// ARCHIVE, not PRIMARY, is the default file group, and SPARE is read-only with no files. The
// archive file's path holds an apostrophe and a space, and its size is fractional.
DatabaseDefinition BookshopDatabase() {
    DatabaseDefinition db;
    db.database.name = QStringLiteral("Bookshop");
    db.database.compatibilityLevel = 80;
    db.database.fullTextEnabled = true;
    db.database.collation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS");
    FileGroupDef primary;
    primary.name = QStringLiteral("PRIMARY");
    FileGroupDef archive;
    archive.name = QStringLiteral("ARCHIVE");
    archive.isDefault = true;
    FileGroupDef spare;
    spare.name = QStringLiteral("SPARE");
    spare.readOnly = true;
    db.fileGroups = {primary, archive, spare};
    DBFileDef data;
    data.name = QStringLiteral("Bookshop");
    data.physicalName = QStringLiteral("/var/opt/mssql/data/Bookshop.mdf");
    data.fileGroup = QStringLiteral("PRIMARY");
    data.sizeMB = 3;
    data.isPrimary = true;
    DBFileDef archiveFile;
    archiveFile.name = QStringLiteral("Bookshop_archive");
    archiveFile.physicalName = QStringLiteral("/var/opt/mssql/data/O'Brien archive.ndf");
    archiveFile.fileGroup = QStringLiteral("ARCHIVE");
    archiveFile.sizeMB = 1.5;
    archiveFile.maximumSizeMB = 100;
    archiveFile.growth = 2;
    archiveFile.growthType = 0;
    // The archive file is listed before the primary one, so the list order does not follow
    // isPrimary.
    db.dataFiles = {archiveFile, data};
    DBFileDef log;
    log.name = QStringLiteral("Bookshop_log");
    log.physicalName = QStringLiteral("/var/opt/mssql/data/Bookshop_log.ldf");
    log.sizeMB = 1;
    // The log file has no file group set.
    db.logFiles = {log};
    return db;
}

// name is both the gtest parameter name and the golden file's base name; script defers the
// scripter call until that one case runs.
struct GoldenCase {
    const char* name;
    std::function<QString()> script;
};

// A function-local static is built once, on first use, from its own BooksFixture. The reference
// stays valid for the whole program, so lambdas can pass it to the child-scripting functions,
// which take the parent TableDef by reference.
const TableDef& BooksTable() {
    static const TableDef table = BooksFixture().table;
    return table;
}

// Rebuilt on every call: by each test body, by the Range size and by the name generator for each
// index. The list must keep the same length and order across calls. Names must be unique and use
// only letters, digits and underscores, since gtest uses them as test names.
QList<GoldenCase> Cases() {
    // Lambdas written [=] capture their own copy of books; those written [] build what they need
    // inside.
    const TableDefinition books = BooksFixture();
    return {
        // Tables: the default, every flag, and the combinations that interact.
        {"table_default", [=] { return ScriptTable(books, Options(ScriptFlag::Default)); }},
        {"table_every_flag", [=] { return ScriptTable(books, Options(Everything)); }},
        {"table_all_parts", [=] { return ScriptTable(books, Options(AllParts)); }},
        {"table_all_parts_2000", [=] { return ScriptTable(books, Legacy(AllParts)); }},
        {"table_drops_with_existence_checks",
         [=] {
             return ScriptTable(books, Options(ScriptFlag::Default | ScriptFlag::Drops |
                                               ScriptFlag::ExistenceCheck | ScriptFlag::Triggers |
                                               ScriptFlag::CheckConstraints));
         }},
        {"table_drops_with_existence_checks_2000",
         [=] {
             return ScriptTable(books, Legacy(ScriptFlag::Default | ScriptFlag::Drops |
                                              ScriptFlag::ExistenceCheck | ScriptFlag::Triggers |
                                              ScriptFlag::CheckConstraints));
         }},
        {"table_bindings_unqualified",
         [=] { return ScriptTable(books, Options(ScriptFlag::Default | ScriptFlag::Bindings)); }},
        {"table_no_identity_primary_key",
         [=] {
             return ScriptTable(books, Options(ScriptFlag::Default | ScriptFlag::NoIdentity |
                                               ScriptFlag::PrimaryKeys));
         }},
        {"table_no_terminator_triggers",
         [=] {
             return ScriptTable(books,
                                Options(ScriptFlag::Default | ScriptFlag::Triggers |
                                        ScriptFlag::NoCommandTerminator | ScriptFlag::Headers));
         }},
        {"table_key_indexes_without_constraints",
         [=] {
             return ScriptTable(books, Options(ScriptFlag::Default | ScriptFlag::Indexes |
                                               ScriptFlag::ForeignKeys));
         }},
        {"table_awkward_names",
         [] {
             // Clearing one bit with "& ~" keeps every other flag of Everything.
             return ScriptTable(AwkwardNamesFixture(),
                                Options(Everything & ~ScriptFlag::NoCommandTerminator));
         }},
        {"table_renamed",
         [=] {
             // The new name travels in the options; the fixture itself is left unchanged.
             ScriptOptions options = Options(ScriptFlag::Default | ScriptFlag::OwnerQualify);
             options.newName = QStringLiteral("Books_copy");
             return ScriptTable(books, options);
         }},
        // A table's children on their own.
        {"column_with_default",
         [=] {
             // columns.at(4) is Price, with a declared default and a bound rule; the parent table
             // and the database collation are passed separately from the column.
             return ScriptColumn(BooksTable(), books.columns.at(4), books.databaseCollation,
                                 Options(ScriptFlag::Default | ScriptFlag::Drops |
                                         ScriptFlag::ExistenceCheck | ScriptFlag::OwnerQualify |
                                         ScriptFlag::Bindings));
         }},
        {"index_and_keys",
         [=] {
             const ScriptOptions options =
                 Options(ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::OwnerQualify);
             // Concatenates IX_Books_Title then PK_Books, so the golden file holds both scripts in
             // that order.
             return ScriptIndex(BooksTable(), books.indexes.at(2), options) +
                    ScriptIndex(BooksTable(), books.indexes.at(0), options);
         }},
        {"index_and_keys_2000",
         [=] {
             const ScriptOptions options =
                 Legacy(ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::OwnerQualify);
             return ScriptIndex(BooksTable(), books.indexes.at(2), options) +
                    ScriptIndex(BooksTable(), books.indexes.at(0), options);
         }},
        {"check_disabled",
         [=] {
             // checks.at(1) is CK_Books_Title, the disabled check.
             return ScriptCheck(BooksTable(), books.checks.at(1),
                                Options(ScriptFlag::Default | ScriptFlag::ExistenceCheck));
         }},
        {"foreign_key",
         [=] {
             return ScriptForeignKey(BooksTable(), books.foreignKeys.at(0),
                                     Options(ScriptFlag::Default | ScriptFlag::Drops |
                                             ScriptFlag::OwnerQualify | ScriptFlag::Headers));
         }},
        {"trigger_with_checks",
         [=] {
             return ScriptTrigger(BooksTable(), books.triggers.at(0),
                                  Options(ScriptFlag::Default | ScriptFlag::Drops |
                                          ScriptFlag::ExistenceCheck | ScriptFlag::OwnerQualify));
         }},
        // Code objects: their text as written, with CR LF made "\n".
        {"view_default",
         [] {
             // The view text uses CR LF and a doubled quote, while the procedure below uses LF
             // only, so both line endings are covered.
             return ScriptCodeObject(
                 ObjectKind::View,
                 Code(QStringLiteral("BookList"),
                      QStringLiteral("CREATE VIEW dbo.BookList\r\nAS\r\nSELECT b.Title, "
                                     "'it''s' AS Note FROM dbo.Books b\r\n")),
                 Options(ScriptFlag::Default));
         }},
        {"procedure_drops_checks_headers",
         [] {
             return ScriptCodeObject(
                 ObjectKind::StoredProcedure,
                 Code(QStringLiteral("GetBook"),
                      QStringLiteral("CREATE PROCEDURE dbo.GetBook @id int\nAS\nSELECT * FROM "
                                     "dbo.Books WHERE BookId = @id AND Title <> 'x'")),
                 Options(ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::ExistenceCheck |
                         ScriptFlag::Headers | ScriptFlag::OwnerQualify));
         }},
        {"default_and_rule_2000",
         [] {
             const ScriptOptions options =
                 Legacy(ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::ExistenceCheck |
                        ScriptFlag::OwnerQualify);
             return ScriptCodeObject(ObjectKind::Default,
                                     Code(QStringLiteral("DefaultZero"),
                                          QStringLiteral("CREATE DEFAULT dbo.DefaultZero AS 0")),
                                     options) +
                    ScriptCodeObject(
                        ObjectKind::Rule,
                        Code(QStringLiteral("PositiveAmount"),
                             QStringLiteral("CREATE RULE dbo.PositiveAmount AS @value >= 0")),
                        options);
         }},
        {"user_datatype",
         [] {
             UserDatatypeDef type;
             type.owner = QStringLiteral("dbo");
             type.name = QStringLiteral("isbn_code");
             type.baseType = QStringLiteral("varchar");
             type.length = 17;
             type.allowNulls = false;
             type.defaultName = QStringLiteral("DefaultUnknown");
             type.defaultOwner = QStringLiteral("dbo");
             type.ruleName = QStringLiteral("IsbnFormat");
             type.ruleOwner = QStringLiteral("dbo");
             const int flags = ScriptFlag::Default | ScriptFlag::Drops |
                               ScriptFlag::ExistenceCheck | ScriptFlag::OwnerQualify;
             // The same type under both dialects goes into one golden file, modern first.
             return ScriptUserDatatype(type, Options(flags)) +
                    ScriptUserDatatype(type, Legacy(flags));
         }},
        // Security: both dialects, no password anywhere.
        {"logins",
         [] {
             LoginDef windows = Login_(QStringLiteral("SHOP\\Clerks"), 1);
             LoginDef denied = Login_(QStringLiteral("SHOP\\Temp"), 0);
             denied.denyNTLogin = true;
             LoginDef sql = Login_(QStringLiteral("O'Brien"), 2);
             // A sentinel value, so any password that reaches a script shows plainly in the golden
             // diff.
             sql.password = QStringLiteral("never-in-a-script");
             const ScriptOptions modern = Options(ScriptFlag::Default | ScriptFlag::ExistenceCheck);
             return ScriptLogin(sql, modern) + ScriptLogin(windows, modern) +
                    ScriptLogin(denied, modern);
         }},
        {"logins_2000",
         [] {
             LoginDef windows = Login_(QStringLiteral("SHOP\\Clerks"), 1);
             LoginDef sql = Login_(QStringLiteral("O'Brien"), 2);
             sql.password = QStringLiteral("never-in-a-script");
             const ScriptOptions legacy = Legacy(ScriptFlag::Default | ScriptFlag::Drops);
             return ScriptLogin(sql, legacy) + ScriptLogin(windows, legacy);
         }},
        {"users_and_roles",
         [] {
             UserDef user;
             user.name = QStringLiteral("clerk");
             user.login = QStringLiteral("clerk_login");
             DatabaseRoleDef role;
             role.name = QStringLiteral("Sales Staff");
             DatabaseRoleDef app;
             app.name = QStringLiteral("webshop_app");
             app.isAppRole = true;
             app.password = QStringLiteral("never-in-a-script");
             const int flags = ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::ExistenceCheck;
             QString text;
             // For each dialect in turn, modern then legacy: the user, the plain role, then the
             // application role.
             for (const ScriptOptions& options : {Options(flags), Legacy(flags)})
                 text += ScriptUser(user, options) + ScriptDatabaseRole(role, options) +
                         ScriptDatabaseRole(app, options);
             return text;
         }},
        // Storage.
        {"database",
         [] { return ScriptDatabase(BookshopDatabase(), Options(ScriptFlag::Default)); }},
        {"database_primary_file_without_physical_name",
         [] {
             DatabaseDefinition db = BookshopDatabase();
             // Only the file with isPrimary set, the data file, loses its physical name; the
             // archive file keeps its own.
             for (DBFileDef& file : db.dataFiles)
                 if (file.isPrimary)
                     file.physicalName.clear();
             return ScriptDatabase(db, Options(ScriptFlag::Default));
         }},
        {"database_2000",
         [] {
             return ScriptDatabase(BookshopDatabase(),
                                   Legacy(ScriptFlag::Default | ScriptFlag::ExistenceCheck));
         }},
        {"file_group_and_files",
         [] {
             const DatabaseDefinition db = BookshopDatabase();
             const ScriptOptions options =
                 Options(ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::ExistenceCheck);
             // fileGroups.at(1) is ARCHIVE. The whole dataFiles list is passed, files of both
             // groups included. The log file is scripted with Default only, unlike the group.
             return ScriptFileGroup(QStringLiteral("Bookshop"), db.fileGroups.at(1), db.dataFiles,
                                    options) +
                    ScriptLogFile(QStringLiteral("Bookshop"), db.logFiles.at(0),
                                  Options(ScriptFlag::Default));
         }},
        {"full_text_catalog",
         [] {
             FullTextCatalogDef catalog;
             catalog.name = QStringLiteral("BookText");
             catalog.path = QStringLiteral("/var/opt/mssql/ftdata");
             const int flags = ScriptFlag::Default | ScriptFlag::ExistenceCheck;
             return ScriptFullTextCatalog(catalog, Options(flags)) +
                    ScriptFullTextCatalog(catalog, Legacy(flags));
         }},
    };
}

QString GoldenPath(const char* name) {
    // VORN_GOLDEN_DIR must be defined as a string literal, because it is joined to "/%1.sql" at
    // compile time.
    return QStringLiteral(VORN_GOLDEN_DIR "/%1.sql").arg(QString::fromLatin1(name));
}

class ScripterGolden : public ::testing::TestWithParam<int> {};

TEST_P(ScripterGolden, MatchesTheExpectedDdl) {
    const GoldenCase golden = Cases().at(GetParam());
    const QString text = golden.script();
    QFile file(GoldenPath(golden.name));
    // In update mode the text is written and the test returns before any comparison. Opening for
    // WriteOnly truncates an existing file, but the directory must already exist or the assertion
    // fails.
    if (qEnvironmentVariableIntValue("VORN_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return;
    }
    // Without update mode a missing golden file fails here, with the case name attached.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.name;
    // Both sides are compared as whole UTF-8 texts converted to std::string, so line endings and
    // trailing whitespace count and gtest can print the difference.
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(file.readAll()).toStdString()) << golden.name;
}

// Range excludes its end, giving one test per case, indices 0 to size − 1, each named after its
// case instead of its index.
INSTANTIATE_TEST_SUITE_P(Kinds, ScripterGolden,
                         ::testing::Range(0, static_cast<int>(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Cases().at(info.param).name);
                         });

} // namespace
} // namespace vorn::test

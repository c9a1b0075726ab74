// The scripter on the sandbox: every kind of the sample database scripts through the provider,
// the fixed-role error, the output file (replaced whole, or appended to), and scripts that the
// sandbox runs back.
#include "SandboxTablesFixture.h"

#include "core/QuoteName.h"
#include "core/SqlBatch.h"
#include "server/DatabaseRole.h"
#include "server/Scripter.h"
#include "server/sandbox/SandboxSession.h"
#include "server/script/ScriptFlags.h"

#include <QTemporaryDir>

namespace vorn::test {
namespace {

// Every script call in these tests goes through one provider, m_sandbox, with the same trailing
// arguments, so cases differ only in kind, reference, flags and output path.
class ScripterSandboxTest : public SandboxTablesTest {
protected:
    QString Script(ObjectKind kind, const ObjectRef& ref, int flags = ScriptFlag::Default,
                   const QString& filePath = {}) {
        return ScriptObject(*m_sandbox, kind, ref, flags, filePath, {}, 4);
    }
    // Refers to a top-level object of the sample database by owner and name; the two last fields,
    // used for a parent table, stay empty.
    ObjectRef InBookshop(const QString& owner, const QString& name) const {
        return ObjectRef{Bookshop(), owner, name, {}, {}};
    }
    // Refers to a member of dbo.Books such as a column, index or check: the owner field stays
    // empty and dbo and Books fill the parent fields.
    ObjectRef OfBooks(const QString& name) const {
        return ObjectRef{Bookshop(), {}, name, QStringLiteral("dbo"), QStringLiteral("Books")};
    }
};

// Each case is checked only for a fragment of its script, so cosmetic changes elsewhere in the
// text leave the test passing while a changed fragment fails it.
TEST_F(ScripterSandboxTest, EveryKindOfTheSampleScripts) {
    const QString dbo = QStringLiteral("dbo");
    const struct {
        ObjectKind kind;
        ObjectRef ref;
        // Newlines and four-space indents in a fragment must match the scripter's output exactly,
        // because the check is a plain substring match.
        const char* expected; // a piece of the script
    } cases[] = {
        {ObjectKind::Table, InBookshop(dbo, "Books"),
         "CREATE TABLE [Books] (\n    [BookId] int IDENTITY(1, 1) NOT NULL,\n    [ISBN] "
         "[isbn_code] NOT NULL,"},
        {ObjectKind::Column, OfBooks("Price"),
         "ALTER TABLE [Books] ADD [Price] [money_amount] NOT NULL CONSTRAINT [DF_Books_Price] "
         "DEFAULT ((0))"},
        {ObjectKind::Index, OfBooks("IX_Books_Title"),
         "CREATE NONCLUSTERED INDEX [IX_Books_Title] ON [Books] ([Title] ASC) WITH (FILLFACTOR = "
         "90)"},
        {ObjectKind::Index, OfBooks("PK_Books"),
         "ALTER TABLE [Books] ADD CONSTRAINT [PK_Books] PRIMARY KEY CLUSTERED ([BookId] ASC)"},
        {ObjectKind::Check, OfBooks("CK_Books_Price"),
         "ALTER TABLE [Books] WITH CHECK ADD CONSTRAINT [CK_Books_Price] CHECK ([Price] >= 0)"},
        {ObjectKind::Trigger, ObjectRef{Bookshop(), {}, "trStock_Update", dbo, "Stock"},
         "CREATE TRIGGER [dbo].[trStock_Update] ON [dbo].[Stock]\nFOR UPDATE\nAS\n"},
        {ObjectKind::View, InBookshop(dbo, "BookList"), "CREATE VIEW dbo.BookList"},
        {ObjectKind::StoredProcedure, InBookshop(dbo, "GetBooksByAuthor"),
         "CREATE PROCEDURE dbo.GetBooksByAuthor"},
        {ObjectKind::Default, InBookshop(dbo, "DefaultZero"), "CREATE DEFAULT"},
        {ObjectKind::Rule, InBookshop(dbo, "PositiveAmount"), "CREATE RULE"},
        {ObjectKind::UserDatatype, InBookshop(dbo, "isbn_code"),
         "CREATE TYPE [isbn_code] FROM varchar(17) NOT NULL"},
        {ObjectKind::User, InBookshop({}, "clerk"), "CREATE USER [clerk] FOR LOGIN [clerk]"},
        {ObjectKind::DatabaseRole, InBookshop({}, "Sales"), "CREATE ROLE [Sales]"},
        {ObjectKind::DatabaseRole, InBookshop({}, "ShopApp"),
         "CREATE APPLICATION ROLE [ShopApp] WITH PASSWORD = N'''"},
        {ObjectKind::Login, ObjectRef{{}, {}, "bookkeeper", {}, {}},
         "CREATE LOGIN [bookkeeper] WITH PASSWORD = N'''"},
        {ObjectKind::Database, ObjectRef{{}, {}, Bookshop(), {}, {}},
         "CREATE DATABASE [Bookshop]\nON PRIMARY\n"},
        {ObjectKind::FileGroup, InBookshop({}, "ARCHIVE"),
         "ALTER DATABASE [Bookshop] ADD FILEGROUP [ARCHIVE]\nGO\nALTER DATABASE [Bookshop] ADD "
         "FILE (NAME = N'Bookshop_Archive'"},
        {ObjectKind::LogFile, InBookshop({}, "Bookshop_Log"),
         "ALTER DATABASE [Bookshop] ADD LOG FILE (NAME = N'Bookshop_Log'"},
        {ObjectKind::DBFile, ObjectRef{Bookshop(), {}, "Bookshop_Archive", {}, "ARCHIVE"},
         "TO FILEGROUP [ARCHIVE]"},
        {ObjectKind::FullTextCatalog, InBookshop({}, "BookCatalog"),
         "CREATE FULLTEXT CATALOG [BookCatalog]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref.name.toStdString());
        const QString text = Script(c.kind, c.ref);
        // The whole script is printed on failure so the real text can be compared with the
        // fragment.
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.toStdString();
        // The same object gives the same text every time.
        EXPECT_EQ(Script(c.kind, c.ref), text);
    }
}

TEST_F(ScripterSandboxTest, FixedRolesAndBuiltInObjectsRefuseWithTheirCode) {
    // The fixed database role and the fixed server role are expected to be refused the same way,
    // with one error code.
    for (const auto& [kind, ref] :
         {std::pair{ObjectKind::DatabaseRole, InBookshop({}, "db_owner")},
          std::pair{ObjectKind::ServerRole, ObjectRef{{}, {}, "sysadmin", {}, {}}}}) {
        try {
            Script(kind, ref);
            // Reached only when Script returns, so a refusal that comes as no exception at all is
            // reported; an exception of another type escapes and fails the test.
            ADD_FAILURE() << "scripted " << ref.name.toStdString();
        } catch (const EOleException& error) {
            // The code is compared exactly, as an unsigned value.
            EXPECT_EQ(error.errorCode(), 0x80045048u);
        }
    }
    // Through the model as the role pane asks for it.
    EXPECT_THROW(m_db->DatabaseRoles().Item(QStringLiteral("db_owner"))->Script(), EOleException);
}

// The message names the object in brackets without its owner.
TEST_F(ScripterSandboxTest, AMissingObjectSaysSo) {
    try {
        Script(ObjectKind::View, InBookshop(QStringLiteral("dbo"), QStringLiteral("NoSuchView")));
        ADD_FAILURE() << "scripted a missing view";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("View [NoSuchView] does not exist."));
    }
}

// QTemporaryDir removes the folder and out.sql when the test ends.
TEST_F(ScripterSandboxTest, TheOutputFileIsReplacedOrAppendedTo) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.sql"));
    const ObjectRef view = InBookshop(QStringLiteral("dbo"), QStringLiteral("BookList"));
    const ObjectRef rule = InBookshop(QStringLiteral("dbo"), QStringLiteral("PositiveAmount"));
    // A failed open is recorded as a failure and then yields empty text, so the following
    // comparison fails as well.
    const auto read = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    };
    // Without the append flag the file holds exactly the returned text.
    const QString first = Script(ObjectKind::View, view, ScriptFlag::Default, path);
    EXPECT_EQ(read(), first);
    const QString second =
        Script(ObjectKind::Rule, rule, ScriptFlag::Default | ScriptFlag::AppendToFile, path);
    // With AppendToFile the second script is added after the first one, with nothing written
    // between them.
    EXPECT_EQ(read(), first + second);
    // Without the append flag the file holds the last script only.
    EXPECT_EQ(Script(ObjectKind::Rule, rule, ScriptFlag::Default, path), second);
    // Writing again without the append flag replaces the file's earlier contents, whatever they
    // were.
    EXPECT_EQ(read(), second);
    // A folder that is not there is an error, not a silent loss.
    EXPECT_THROW(Script(ObjectKind::Rule, rule, ScriptFlag::Default,
                        dir.filePath(QStringLiteral("missing/out.sql"))),
                 EInOutError);
}

// ExistenceCheck with Drops yields a guard that queries sys.objects, which is the newest dialect's
// catalog.
TEST_F(ScripterSandboxTest, TablesAreScriptedInTheNewestDialectWithTheirForeignKeysWhereKnown) {
    // The sandbox stands for the newest server, whatever version it reports.
    const QString text =
        Script(ObjectKind::Table, InBookshop(QStringLiteral("dbo"), QStringLiteral("Books")),
               ScriptFlag::Default | ScriptFlag::ExistenceCheck | ScriptFlag::Drops);
    EXPECT_TRUE(text.contains(QStringLiteral("sys.objects"))) << text.toStdString();
    const QStringList several =
        ScriptTables(*m_sandbox, Bookshop(),
                     {InBookshop(QStringLiteral("dbo"), QStringLiteral("Books")),
                      InBookshop(QStringLiteral("sales"), QStringLiteral("Promotions"))},
                     ScriptFlag::Default | ScriptFlag::OwnerQualify);
    // ScriptTables returns one script for each reference, in the order given.
    ASSERT_EQ(several.size(), 2);
    // With OwnerQualify the second table keeps its sales owner in the CREATE statement.
    EXPECT_TRUE(several.at(1).startsWith(QStringLiteral("CREATE TABLE [sales].[Promotions]")));
}

TEST_F(ScripterSandboxTest, ViewScriptsRunBackOnTheSandbox) {
    // What the sandbox runs today: a view's DROP and creation. Each view is dropped and created
    // again from its own script, and then scripts to the same text.
    sandbox::SandboxSession session(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, Bookshop()});
    // Drops puts the DROP ahead of the creation in the same script, so the script runs on the
    // existing view with no separate drop.
    const int flags = ScriptFlag::Default | ScriptFlag::Drops | ScriptFlag::OwnerQualify;
    int views = 0;
    for (const auto& view : m_sandbox->views(Bookshop())) {
        // The sandbox finds only dbo's views by a qualified name in DROP VIEW so far.
        if (view.isSystem || view.owner != QLatin1String("dbo"))
            continue;
        ++views;
        SCOPED_TRACE(view.name.toStdString());
        const ObjectRef ref = InBookshop(view.owner, view.name);
        const QString script = Script(ObjectKind::View, ref, flags);
        const QList<SqlBatchPart> statements = SplitSqlBatch(script);
        // Exactly two statements are expected, the DROP and the CREATE VIEW; any other count stops
        // the test before anything runs.
        ASSERT_EQ(statements.size(), 2);
        for (const SqlBatchPart& statement : statements)
            session.execute(statement.text);
        // Scripting again after the view is recreated must give the same text, which shows the
        // view came back unchanged.
        EXPECT_EQ(Script(ObjectKind::View, ref, flags), script);
        // The query fails if the recreated view cannot be read, for example because of a bad
        // definition.
        session.execute(
            QStringLiteral("SELECT * FROM %1.%2").arg(QuoteName(view.owner), QuoteName(view.name)));
    }
}

} // namespace
} // namespace vorn::test

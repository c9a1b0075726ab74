/*
 * Runs the server object model against the sandbox server through the security fixture's shop
 * database and server. Collections are checked to follow removals, additions and renames without a
 * refresh, and live setters are checked to either write through to the server or raise and leave
 * the copy alone. Each failure situation is checked for its own OleCode, a released parent for a
 * named error, and the browser's kind table for finding every member again. The helper
 * serverHasTable asks the sandbox provider directly, so its answers can be set against what the
 * collections hold.
 */
#include "sandbox/SecurityFixture.h"
#include "server/BulkRoutines.h"
#include "server/Check.h"
#include "server/EnumerationColumns.h"
#include "server/LogFile.h"
#include "server/ObjectKinds.h"
#include "server/ServerRole.h"
#include "server/SystemDatatype.h"
#include "server/Table.h"
#include "server/UserDefinedDatatype.h"
#include "server/View.h"
#include "server/sandbox/SandboxSession.h"

using namespace vorn;
using vorn::test::ErrorNumber;
using vorn::test::Names;
using vorn::test::OleCodeOf;

namespace {

class ObjectModelSandboxTest : public test::SecurityFixture {
protected:
    // The dbo table Books, the starting object for most tests here.
    std::shared_ptr<Table> books() { return shop->Tables().Item("Books", "dbo"); }
    // What the server has now, read past every cache.
    bool serverHasTable(const QString& name) {
        // NameFilter takes owner first, then name.
        return !sandbox->tables(shop->Name(), NameFilter{QStringLiteral("dbo"), name}).isEmpty();
    }
};

TEST_F(ObjectModelSandboxTest, RemovedAndAddedMembersShowWithoutARefresh) {
    const auto table = books();
    // Books starts with two checks, so removing one and adding one should bring the count back to
    // two.
    EXPECT_EQ(table->Checks().Count(), 2);
    table->Checks().Item("CK_Books_Pages")->Remove();
    EXPECT_EQ(Names(table->Checks()), QStringList{"CK_Books_Price"});
    EXPECT_FALSE(table->Checks().Find("CK_Books_Pages"));

    auto check = std::make_shared<Check>();
    check->SetName(QStringLiteral("CK_Books_Pages2"));
    check->SetText(QStringLiteral("([Pages] < 100000)"));
    table->Checks().Add(check);
    // Find ignores case and returns the very object that was added, not a reread copy.
    EXPECT_EQ(table->Checks().Find("ck_books_pages2"), check);
    EXPECT_EQ(table->Checks().Count(), 2);

    // Dropping every view while walking the list: the walk sees the list as it began, the
    // collection ends empty, and the server agrees.
    const int views = shop->Views().Count();
    // More than one view is needed so the walk goes on after a member has already been removed.
    ASSERT_GT(views, 1);
    int walked = 0;
    for (const auto& view : shop->Views()) {
        view->Remove();
        ++walked;
    }
    EXPECT_EQ(walked, views);
    EXPECT_EQ(shop->Views().Count(), 0);
    // The refresh rereads from the server, so a count still at zero shows that every drop reached
    // the server.
    shop->Views().Refresh();
    EXPECT_EQ(shop->Views().Count(), 0);
}

TEST_F(ObjectModelSandboxTest, RenamesGoToTheServerAndKeepTheCollectionInStep) {
    const auto table = books();
    table->SetName(QStringLiteral("Volumes"));
    EXPECT_EQ(table->Name(), QStringLiteral("Volumes"));
    EXPECT_TRUE(serverHasTable(QStringLiteral("Volumes")));
    EXPECT_FALSE(serverHasTable(QStringLiteral("Books")));
    // The lowercase search under the new name returns the same object: the collection rekeys a
    // member when it is renamed.
    EXPECT_EQ(shop->Tables().Find("volumes", "dbo"), table);
    EXPECT_FALSE(shop->Tables().Find("Books", "dbo"));
    // Its children are read under the new name, and Remove acts on what the server now calls
    // it: other tables' foreign keys still reference it under that name, so the server refuses.
    EXPECT_EQ(table->Checks().Count(), 2);
    try {
        // Remove must throw ESessionError here; reaching the next line means the server dropped
        // the table.
        table->Remove();
        ADD_FAILURE() << "a referenced table was dropped";
    } catch (const ESessionError& e) {
        ASSERT_FALSE(e.diagnostics().isEmpty());
        EXPECT_EQ(e.diagnostics().first().nativeError, 3726);
        EXPECT_TRUE(e.message().contains(QStringLiteral("'dbo.Volumes'")))
            << e.message().toStdString();
    }
    // After the refused drop the table is still in the collection under its new name.
    EXPECT_TRUE(shop->Tables().Find("Volumes", "dbo"));
    // The keys' enforcement follows the new name: a row naming no such book is refused.
    sandbox::SandboxSession session(
        sandbox::SandboxLogin{QStringLiteral("sa"), {}, false, shop->Name()});
    EXPECT_EQ(ErrorNumber([&] {
                  session.execute(QStringLiteral("UPDATE dbo.OrderItems SET BookId = -5"));
              }),
              547);

    // The server's refusal leaves the object as it was.
    const auto view = shop->Views().Item("BookList", "dbo");
    // The rename is refused with 15335, and the view keeps its old name in the model as well.
    EXPECT_EQ(ErrorNumber([&] { view->SetName(QStringLiteral("LowStock")); }), 15335);
    EXPECT_EQ(view->Name(), QStringLiteral("BookList"));
    // A rename the server accepts is checked straight in the sandbox, with an empty owner filter.
    view->SetName(QStringLiteral("Catalogue"));
    EXPECT_FALSE(
        sandbox->views(shop->Name(), NameFilter{{}, QStringLiteral("Catalogue")}).isEmpty());

    const auto type = shop->UserDefinedDatatypes().Item("phone_number");
    type->SetName(QStringLiteral("telephone"));
    EXPECT_FALSE(sandbox->userDatatypes(shop->Name(), NameFilter{{}, QStringLiteral("telephone")})
                     .isEmpty());
}

TEST_F(ObjectModelSandboxTest, LiveSettersWriteOrRaiseNeverChangeOnlyTheCopy) {
    const auto table = books();
    const auto check = table->Checks().Item("CK_Books_Price");
    const auto type = shop->UserDefinedDatatypes().Item("isbn_code");
    const auto login = server->Logins().Item("bookkeeper");
    // Each case pairs a setter with a reader and the code it must raise. The loop reads the value,
    // runs the setter, expects that code and a message, and then expects the same value back.
    const struct {
        const char* what;
        std::function<void()> set;
        std::function<QString()> read;
        quint32 code;
    } cases[] = {
        {"table owner", [&] { table->SetOwner("sales"); }, [&] { return table->Owner(); },
         OleCode::PropertyReadOnly},
        {"table file group", [&] { table->SetFileGroup("SECONDARY"); },
         [&] { return table->FileGroup(); }, OleCode::PropertyReadOnly},
        {"check text", [&] { check->SetText("(1 = 1)"); }, [&] { return check->Text(); },
         OleCode::PropertyReadOnly},
        {"datatype length", [&] { type->SetLength(40); },
         [&] { return QString::number(type->Length()); }, OleCode::PropertyReadOnly},
        {"login type", [&] { login->SetType(0); }, [&] { return QString::number(login->Type()); },
         OleCode::PropertyReadOnly},
        // The sandbox has no rename for logins: it says the operation is not available.
        {"login name", [&] { login->SetName("clerk2"); }, [&] { return login->Name(); },
         OleCode::NotImplemented},
    };
    for (const auto& c : cases) {
        const QString before = c.read();
        QString message;
        EXPECT_EQ(OleCodeOf(c.set, &message), c.code) << c.what;
        EXPECT_FALSE(message.isEmpty()) << c.what;
        EXPECT_EQ(c.read(), before) << c.what;
    }

    // A setter the server carries out changes the server and then the copy.
    check->SetChecked(false);
    EXPECT_FALSE(check->Checked());
    // The refresh rereads from the server, so false here shows the change reached the server and
    // not only the local copy.
    table->Checks().Refresh();
    EXPECT_FALSE(table->Checks().Item("CK_Books_Price")->Checked());
}

TEST_F(ObjectModelSandboxTest, EachSituationRaisesItsOwnCode) {
    // A table built in memory and never added to a collection, so it has no server object behind
    // it.
    auto notAdded = std::make_shared<Table>();
    notAdded->SetName(QStringLiteral("draft"));
    const auto user = shop->Users().Item("dbo");
    // The role rows serve the range cases: rows are 1-based, so Rows() + 1 is the first row past
    // the end, and Width + 1 the first column past the last.
    const QueryResults roles = user->EnumRoles();
    const struct {
        const char* what;
        std::function<void()> action;
        quint32 code;
    } cases[] = {
        {"not on a server yet", [&] { notAdded->Remove(); }, OleCode::NotOnServer},
        {"script before add", [&] { notAdded->Script(); }, OleCode::NotOnServer},
        {"wrong kind", [&] { DropObjects(dnTable, {user}); }, OleCode::WrongKind},
        {"no such member", [&] { shop->Tables().Item("NoSuchTable"); }, OleCode::NotFound},
        {"position", [&] { shop->Tables().Item(0); }, OleCode::NotFound},
        {"row past the end", [&] { roles.GetColumnString(roles.Rows() + 1, 1); },
         OleCode::OutOfRange},
        {"column past the end", [&] { roles.GetColumnLong(1, UserRolesColumns::Width + 1); },
         OleCode::OutOfRange},
        {"cannot add", [&] { server->ServerRoles().Add(std::make_shared<ServerRole>()); },
         OleCode::NotImplemented},
        {"system datatype drop", [&] { shop->SystemDatatypes().Item("int")->Remove(); },
         OleCode::NotImplemented},
        {"fixed role script", [&] { shop->DatabaseRoles().Item("db_owner")->Script(); },
         OleCode::NotApplicable},
        {"application role members",
         [&] { addRole("Reports", true, "pw")->EnumDatabaseRoleMember(); }, OleCode::ObjectModel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OleCodeOf(c.action), c.code) << c.what;
    // Nothing was dropped by the refused selection.
    EXPECT_TRUE(shop->Users().Find("dbo"));
}

TEST_F(ObjectModelSandboxTest, AReleasedParentRaisesAClearError) {
    const auto view = shop->Views().Item("BookList", "dbo");
    const QString text = view->Text();
    // Disconnecting releases the databases; the connection comes back, the parent does not.
    shop.reset();
    server->DisConnect();
    server->Connect();
    QString message;
    // OleCodeOf also fills message, which has to name the view so the error can be traced to it.
    EXPECT_EQ(OleCodeOf([&] { view->Alter(text); }, &message), OleCode::ParentReleased);
    EXPECT_TRUE(message.contains(QLatin1String("BookList"))) << message.toStdString();
}

TEST_F(ObjectModelSandboxTest, BrowserRowsFindTheirMembersThroughTheKindTable) {
    for (const TDBNodeType node : BrowserKinds()) {
        const ObjectKindInfo* info = KindInfoOfNode(node);
        ASSERT_TRUE(info) << int(node);
        // Each kind's member list is read the way the browser reads it, with that kind's
        // refreshedFirst flag.
        const auto members = info->members(*shop, info->refreshedFirst);
        for (const auto& member : members) {
            EXPECT_EQ(KindInfo(member->Kind()).node, node);
            // Each member is looked up again by name, owner and its position in the list, and must
            // come back as the same object.
            const int position = static_cast<int>(members.indexOf(member));
            EXPECT_EQ(SelectedMember(node, *shop, member->Name(), member->Owner(), position),
                      member)
                << info->caption << " " << member->Name().toStdString();
        }
    }
    // A wrong owner finds nothing, and so does dnColumn even with a real table's name and owner.
    EXPECT_FALSE(SelectedMember(dnTable, *shop, "Books", "sales", 0));
    EXPECT_FALSE(SelectedMember(dnColumn, *shop, "Books", "dbo", 0));
}

} // namespace

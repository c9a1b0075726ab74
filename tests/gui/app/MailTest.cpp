/*
 * Tests the mailing-list helpers by swapping the desktop's URL opener for a fake that records each
 * URL it is given and then either returns a chosen result or throws. JoinMailingList reads the
 * list address from the settings storage, builds a mailto link with a subscribe subject and hands
 * it to the opener. LaunchMail shows the same message box whether the opener returns false or
 * throws. Each fake puts back the opener it replaced when it is destroyed, so the next test starts
 * with the usual one.
 */
#include "app/Mail.h"
#include "core/vnStorage.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace vorn;
using vorn::test::ScopedVornHome;
using vorn::test::ScriptedDialogs;

namespace {

// Stands in for the desktop: records what it was asked to open and answers as told.
struct FakeDesktop {
    QList<QUrl> opened;
    bool succeed = true;
    bool fail_by_throwing = false;
    // The opener that was in place before this fake, as SetUrlOpener hands it back; the destructor
    // restores it.
    UrlOpener previous;

    FakeDesktop() {
        // The lambda captures this, so it must not be called after the fake is gone; restoring the
        // previous opener in the destructor ensures that.
        previous = SetUrlOpener([this](const QUrl& url) {
            opened << url;
            // The URL is recorded before any failure, so a throwing open still counts in opened.
            if (fail_by_throwing)
                throw std::runtime_error("no desktop session");
            return succeed;
        });
    }
    ~FakeDesktop() { SetUrlOpener(previous); }
};

} // namespace

TEST(Mail, JoinMailingListOpensASubscribeMessage) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    const TvnStorage storage(home.file(QStringLiteral("VORN_SS.INI")));

    JoinMailingList(storage);

    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toString(),
              QStringLiteral("mailto:vorn-users-subscribe@lists.vorn-sql.org?subject=subscribe"));
    // A successful open shows no dialog at all.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST(Mail, TheListAddressComesFromTheSettings) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    // Written before the storage is built, so the [Help] entry replaces the default list address.
    vorn::test::WriteTextFile(
        home.file(QStringLiteral("VORN_SS.INI")),
        QStringLiteral("[Help]\nMailing list address=dba-list@example.org\n"));
    const TvnStorage storage(home.file(QStringLiteral("VORN_SS.INI")));

    JoinMailingList(storage);

    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].toString(),
              QStringLiteral("mailto:dba-list@example.org?subject=subscribe"));
}

TEST(Mail, WithoutAMailProgramTheUserIsTold) {
    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    // MailLink only builds the link, adding the subject as a query; it opens nothing, which is why
    // opened ends at two below.
    EXPECT_EQ(MailLink(QStringLiteral("mailto:a@b.org"), QStringLiteral("hello")),
              QStringLiteral("mailto:a@b.org?subject=hello"));

    desktop.succeed = false;
    LaunchMail(QStringLiteral("mailto:a@b.org"), QStringLiteral("subscribe"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Unable to launch Mail client")});

    // A throw must end like a false return: a second copy of the same message, and a second
    // recorded URL.
    desktop.fail_by_throwing = true;
    LaunchMail(QStringLiteral("mailto:a@b.org"), QStringLiteral("subscribe"));
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Unable to launch Mail client"));
    EXPECT_EQ(desktop.opened.size(), 2);
}

/*
 * Checks the About box in two ways. First, shown through ShowAboutBox with scripted dialogs
 * answering, its title, modality, texts and fonts are examined. Second, as a plain form, its fixed
 * centred geometry and its link label are checked. The link hands its address to the replaceable
 * URL opener and reports a failed open in a message box.
 */
#include "app/AboutForm.h"
#include "app/Mail.h"
#include "core/ProgramInfo.h"
#include "core/vnStorage.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::ScopedVornHome;
using vorn::test::ScriptedDialogs;

TEST(About, ShowsNameVersionAndTheWebAddress) {
    ScopedVornHome home;
    ScriptedDialogs dialogs;
    QString link;
    bool closed = false;
    // The scripted handler runs in place of the modal loop: it checks the form, clicks Close and
    // returns the result that exec would have given.
    dialogs.onDialog([&](QDialog& dialog) {
        auto& about = static_cast<TAboutForm&>(dialog);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
        EXPECT_TRUE(about.isModal());
        EXPECT_EQ(about.nameLabel()->text(), QStringLiteral("VORN for SQL Server"));
        EXPECT_GT(about.nameLabel()->font().pointSizeF(),
                  about.versionLabel()->font().pointSizeF());
        EXPECT_EQ(about.versionLabel()->text(), "Version " + ProgramVersion());
        link = about.linkLabel()->text();
        EXPECT_EQ(about.closeButton()->text(), QStringLiteral("&Close"));
        about.show();
        about.closeButton()->click();
        closed = about.result() == QDialog::Accepted && !about.isVisible();
        return about.result();
    });

    // The storage points at an INI file under the scoped home directory.
    ShowAboutBox(TvnStorage(home.file(QStringLiteral("VORN_SS.INI"))));

    EXPECT_EQ(dialogs.dialogs(), QStringList{QStringLiteral("vorn::TAboutForm")});
    EXPECT_EQ(link, QStringLiteral("https://vorn-sql.org"));
    EXPECT_TRUE(closed);
}

TEST(About, FixedCentredBoxWithALinkThatOpensTheSite) {
    ScriptedDialogs dialogs;
    QList<QUrl> opened;
    bool succeed = true;
    // SetUrlOpener returns the opener it replaces, which is put back at the end for other tests;
    // succeed decides what the fake opener reports.
    const UrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return succeed;
    });

    TAboutForm about(QStringLiteral("https://example.org/vorn"));
    about.show();
    EXPECT_EQ(about.minimumSize(), about.maximumSize()); // fixed border
    const QRect available = about.screen()->availableGeometry();
    // Allows two pixels of rounding between the frame centre and the centre of the available
    // screen area.
    EXPECT_LE((about.frameGeometry().center() - available.center()).manhattanLength(), 2);

    QLabel* link = about.linkLabel();
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/vorn")));
    EXPECT_TRUE(dialogs.shown().isEmpty());

    // With the opener failing, the click shows one message that names the address.
    succeed = false;
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Unable to open https://example.org/vorn")});
    SetUrlOpener(previous);
}

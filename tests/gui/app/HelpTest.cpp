/*
 * Checks the help system. Each numeric context opens its own bundled page in one shared help
 * window, and unknown contexts fall back to the contents. The pages link to each other without
 * broken links, and back, forward and contents navigate between them. F1 finds the nearest context
 * up the widget chain, and help opened from a modal dialog is parented to it, sized and placed
 * wholly on the screen. THelpWindow::Current gives the single window, and closing it and flushing
 * deferred deletes makes Current return null again.
 */
#include "app/Help.h"
#include "app/HelpWindow.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// The file name of the page shown, or an empty string when no help window exists.
QString pageShown() {
    THelpWindow* window = THelpWindow::Current();
    return window ? window->currentPage().fileName() : QString();
}

QString textShown() {
    THelpWindow* window = THelpWindow::Current();
    return window ? window->browser()->toPlainText() : QString();
}

// Reads a page from the help resources under :/help/, giving an empty string when it is missing.
QString readPage(const QString& page) {
    QFile file(QStringLiteral(":/help/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList localLinks(const QString& html) {
    // Captures href targets that have no quote, '#' or colon before an optional fragment. Links
    // with a scheme are skipped and the fragment is dropped, so href="create-table.html#keys"
    // yields create-table.html.
    static const QRegularExpression href(QStringLiteral(R"(href="([^"#:]+)(#[^"]*)?")"));
    QStringList links;
    for (auto it = href.globalMatch(html); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// Pairs a help context number with its page and a phrase the page text must contain, compared
// without regard to case.
struct Topic {
    int context;
    const char* page;
    const char* heading; // what the page must talk about
};

const Topic Topics[] = {
    {1, "index.html", "main window"},
    {2, "alter-filegroup.html", "Alter Filegroup"},
    {7, "add-filegroup.html", "Add Filegroup"},
    {9, "create-database.html", "Create Database"},
    {10, "create-default.html", "Create Default"},
    {11, "create-role.html", "Create Role"},
    {12, "create-rule.html", "Create Rule"},
    {13, "create-table.html", "Create Table"},
    {14, "create-user.html", "Create User"},
    {15, "create-user-datatype.html", "Create User Defined Datatype"},
    {17, "defaults-pane.html", "Defaults"},
    {36, "alter-database.html", "Alter Database"},
    {39, "options-editor-general.html", "Editor General"},
    {40, "options-editor-display.html", "Editor Display"},
    {41, "options-editor-colors.html", "Editor Colors"},
    {42, "options-general.html", "General"},
    {43, "options-databrowser.html", "DataBrowser"},
};

} // namespace

TEST(Help, EachContextOpensItsOwnPage) {
    for (const Topic& t : Topics) {
        ShowHelpContext(t.context);
        EXPECT_EQ(pageShown(), QLatin1String(t.page)) << t.context;
        EXPECT_TRUE(textShown().contains(QLatin1String(t.heading), Qt::CaseInsensitive))
            << t.context;
        EXPECT_TRUE(THelpWindow::Current()->isVisible());
    }
    // Zero, a negative, numbers between the listed ones and a large number all fall back to
    // index.html.
    for (int unknown : {0, -1, 3, 37, 1000}) {
        ShowHelpContext(unknown);
        EXPECT_EQ(pageShown(), QStringLiteral("index.html")) << unknown;
    }
    ASSERT_TRUE(THelpWindow::Current());
    // Closing the window and flushing deferred deletes destroys it, showing that every request
    // above reused the same window.
    THelpWindow::Current()->close(); // one window served every request
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(THelpWindow::Current());
}

TEST(Help, ContentsLinkEveryPageAndNoLinkIsBroken) {
    const QStringList fromContents = localLinks(readPage(QStringLiteral("index.html")));
    // connecting.html has no context of its own, so it is added here to be checked like the rest.
    QStringList pages{QStringLiteral("connecting.html")};
    for (const Topic& t : Topics)
        pages << QLatin1String(t.page);
    for (const QString& page : pages) {
        const QString html = readPage(page);
        ASSERT_FALSE(html.isEmpty()) << qPrintable(page);
        EXPECT_TRUE(html.contains(QStringLiteral("<title>"))) << qPrintable(page);
        // The contents page is not required to link to itself.
        if (page != QLatin1String("index.html")) {
            EXPECT_TRUE(fromContents.contains(page)) << qPrintable(page) << " not in the contents";
        }
        for (const QString& link : localLinks(html))
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + link))
                << qPrintable(page) << " links to missing " << qPrintable(link);
    }
}

TEST(Help, BackForwardAndContentsNavigate) {
    ShowHelpContext(HelpContext::CreateTable);
    ShowHelpContext(HelpContext::CreateDefault);
    THelpWindow* window = THelpWindow::Current();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->backAction()->isEnabled());
    // The two contexts shown above give one step of history to go back over and then forward over.
    window->backAction()->trigger();
    EXPECT_EQ(pageShown(), QStringLiteral("create-table.html"));
    ASSERT_TRUE(window->forwardAction()->isEnabled());
    window->forwardAction()->trigger();
    EXPECT_EQ(pageShown(), QStringLiteral("create-default.html"));
    window->contentsAction()->trigger();
    EXPECT_EQ(pageShown(), QStringLiteral("index.html"));

    // A link between help pages stays in the window.
    emit window->browser()->anchorClicked(QUrl(QStringLiteral("connecting.html")));
    EXPECT_EQ(pageShown(), QStringLiteral("connecting.html"));
    window->close();
}

TEST(Help, F1OpensTheNearestContext) {
    QDialog dialog;
    // The context is set on the dialog, two levels above the edit that has focus.
    SetHelpContext(&dialog, HelpContext::CreateTable);
    auto* group = new QGroupBox(&dialog);
    auto* name = new QLineEdit(group);
    auto* page = new QGroupBox(&dialog);
    SetHelpContext(page, HelpContext::OptionsEditorColors);
    auto* onPage = new QLineEdit(page);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(page);
    dialog.show();

    QTest::keyClick(name, Qt::Key_F1);
    EXPECT_EQ(pageShown(), QStringLiteral("create-table.html")); // from the dialog, two up

    QTest::keyClick(onPage, Qt::Key_F1);
    EXPECT_EQ(pageShown(), QStringLiteral("options-editor-colors.html")); // the page's own

    // Context 0 clears the dialog's setting, so F1 finds nothing up the chain and opens the
    // contents.
    SetHelpContext(&dialog, 0);
    QTest::keyClick(name, Qt::Key_F1);
    EXPECT_EQ(pageShown(), QStringLiteral("index.html")); // nothing up the chain: contents

    EXPECT_EQ(NearestHelpContext(onPage), HelpContext::OptionsEditorColors);
    // A null widget yields the contents context.
    EXPECT_EQ(NearestHelpContext(nullptr), HelpContext::Contents);
    if (THelpWindow::Current())
        THelpWindow::Current()->close();
}

TEST(Help, HelpOpenedFromAModalDialogStaysUsable) {
    QDialog dialog;
    SetHelpContext(&dialog, HelpContext::AddFilegroup);
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    QTest::keyClick(&dialog, Qt::Key_F1);
    THelpWindow* window = THelpWindow::Current();
    ASSERT_TRUE(window);
    EXPECT_EQ(pageShown(), QStringLiteral("add-filegroup.html"));
    // In the dialog's care, so the dialog's modality does not block it.
    EXPECT_EQ(window->parentWidget(), &dialog);
    // It stays a top-level window even though the dialog is its parent.
    EXPECT_TRUE(window->isWindow());
    dialog.close();
    window->close();
}

// Opened from a dialog the help is centred on it, no larger than the screen and wholly on it.
TEST(Help, OpensCentredOnItsDialogAndOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect dialog;
        bool centred; // false: the screen's edge moves the help inwards
    };
    // The first dialog sits at the screen centre, so the help can centre on it; the others sit
    // near the bottom-right and at the top-left corner, where centring would push the help off the
    // screen.
    const Case cases[] = {
        {QRect(QPoint(), QSize(300, 200)).translated(screen.center() - QPoint(150, 100)), true},
        {QRect(screen.right() - 320, screen.bottom() - 220, 300, 200), false},
        {QRect(screen.left(), screen.top(), 200, 150), false},
    };
    for (const Case& c : cases) {
        QDialog dialog;
        dialog.setModal(true);
        dialog.setGeometry(c.dialog);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        THelpWindow* window = THelpWindow::Current();
        ASSERT_TRUE(window);
        const QRect help = window->frameGeometry();
        EXPECT_TRUE(screen.contains(help))
            << help.x() << "," << help.y() << " " << help.width() << "x" << help.height();
        // The help is 720 pixels wide unless the screen is narrower.
        EXPECT_EQ(window->width(), qMin(720, screen.width()));
        if (c.centred) { // within the width of a window frame
            EXPECT_NEAR(help.center().x(), dialog.frameGeometry().center().x(), 4);
            EXPECT_NEAR(help.center().y(), dialog.frameGeometry().center().y(), 4);
        }
        dialog.close();
        window->close();
        // Flushing deferred deletes destroys the closed window, so the next case gets a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

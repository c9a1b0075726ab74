#include "app/Help.h"
#include "app/HelpWindow.h"
#include "app/ImagesDataModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextBrowser>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vorn;

// Qt appends an application display name to every top-level caption once one is set, so the
// program names itself without one: a caption is then exactly the window's own text.
TEST(Captions, NoDisplayNameIsAppendedToTopLevelCaptions) {
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("VORN for SQL Server"));
    // Unset, the display name follows the name; a pinned one would stay.
    const QString name = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("probe"));
    const QString display = QApplication::applicationDisplayName();
    QApplication::setApplicationName(name);
    EXPECT_EQ(display, QStringLiteral("probe"));
}

TEST(Captions, HelpWindowNamesItselfOnce) {
    ShowHelpContext(HelpContext::Contents);
    THelpWindow* window = THelpWindow::Current();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VORN for SQL Server Help"));

    ShowHelpContext(HelpContext::CreateTable);
    const QString page = window->browser()->documentTitle();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_EQ(window->windowTitle(), page + QStringLiteral(" - VORN for SQL Server Help"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Dialogs shown before any window has an icon (the connect dialog at start-up) show the program's.
TEST(Captions, EveryWindowHasTheProgramIconInDesktopSizes) {
    const TImagesDataModule images;
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    QWidget dialog;
    EXPECT_EQ(dialog.windowIcon().cacheKey(), icon.cacheKey());
}

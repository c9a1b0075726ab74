// Child windows inside the main window: where they open, what they store when they close, and
// the connections their selector offers.
#include "MainFormFixture.h"

#include "app/ChildWindows.h"
#include "app/GlobalsDM.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "browser/DataBrowserForm.h"
#include "editor/EditorForm.h"
#include "editor/EditorTab.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

namespace vorn::test {
namespace {

// The cast yields null if the opened window is of another class, and the tests catch that with
// ASSERT_TRUE.
TEditorForm* OpenEditor() {
    return qobject_cast<TEditorForm*>(OpenChildWindow(ChildWindowKind::Editor));
}

// Reads the bounds stored under the editor's class name, which is the key an editor writes to when
// it closes as the last of its class.
TWindowPosition StoredEditorPosition() {
    return AppObject().Storage().ReadWindowPosition(QStringLiteral("TEditorForm"));
}

// Builds a TWindowPosition in the field order top, left, width, height, so a rectangle can be
// compared with what storage returns.
TWindowPosition PositionOf(const QRect& bounds) {
    return {bounds.top(), bounds.left(), bounds.width(), bounds.height()};
}

// The first editor takes the stored bounds, and each further editor shifts 22 pixels right and
// down from the previous one at the same size: (50,30), then (72,52), then (94,74).
TEST_F(MainFormTest, EditorsOpenAtTheStoredPlaceThenCascadeBy22Pixels) {
    AppObject().Storage().WriteWindowPosition(QStringLiteral("TEditorForm"),
                                              QRect(50, 30, 400, 300));
    TEditorForm* first = OpenEditor();
    TEditorForm* second = OpenEditor();
    TEditorForm* third = OpenEditor();
    ASSERT_TRUE(first && second && third);

    EXPECT_EQ(first->SubWindow()->geometry(), QRect(50, 30, 400, 300));
    EXPECT_EQ(second->SubWindow()->geometry(), QRect(72, 52, 400, 300));
    EXPECT_EQ(third->SubWindow()->geometry(), QRect(94, 74, 400, 300));

    // Another class of window is placed on its own.
    auto* browser = qobject_cast<TDataBrowserForm*>(OpenChildWindow(ChildWindowKind::DataBrowser));
    ASSERT_TRUE(browser);
    // (116,96) is where a fourth editor would go in the cascade, so the browser must not continue
    // the editors' sequence.
    EXPECT_NE(browser->SubWindow()->pos(), QPoint(116, 96));
}

// Bounds are stored only when the closing editor is the last window of its class still open. The
// browser opened beside the editors must not stop the third editor from counting as the last.
TEST_F(MainFormTest, OnlyTheLastEditorClosedStoresItsBounds) {
    TEditorForm* editors[] = {OpenEditor(), OpenEditor(), OpenEditor()};
    OpenChildWindow(ChildWindowKind::DataBrowser); // another class does not count
    editors[0]->CloseWindow();
    editors[1]->CloseWindow();
    // Closed windows are deleted through deferred delete events, so the storage check comes only
    // after those events are flushed.
    DeleteClosedWindows();
    EXPECT_FALSE(StoredEditorPosition().isStored());

    // The geometry set here is what must reach storage, compared through PositionOf.
    editors[2]->SubWindow()->setGeometry(60, 40, 380, 260);
    editors[2]->CloseWindow();
    DeleteClosedWindows();
    EXPECT_EQ(StoredEditorPosition(), PositionOf(QRect(60, 40, 380, 260)));
}

// Each state is tried on a fresh editor that is the only one open, so it would store its bounds if
// the state did not prevent it. The state is streamed into the failure message.
TEST_F(MainFormTest, MaximisedOrMinimisedWindowStoresNothing) {
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        TEditorForm* editor = OpenEditor();
        editor->SubWindow()->setWindowState(state);
        editor->CloseWindow();
        DeleteClosedWindows();
        EXPECT_FALSE(StoredEditorPosition().isStored()) << int(state);
    }
}

// Arrange All places the minimised windows left to right along the bottom of the viewport,
// wherever they had been moved, and leaves the normal window where it was.
TEST_F(MainFormTest, ArrangeAllLinesTheMinimisedWindowsUpAlongTheBottom) {
    TEditorForm* editors[] = {OpenEditor(), OpenEditor(), OpenEditor()};
    editors[0]->SubWindow()->showMinimized();
    editors[2]->SubWindow()->showMinimized();
    const QRect normal = editors[1]->SubWindow()->geometry();
    // The minimised windows are first moved to scattered spots, so the test shows that Arrange All
    // repositions them rather than leaving them where minimising put them.
    editors[0]->SubWindow()->move(300, 20);
    editors[2]->SubWindow()->move(10, 200);

    form->actArrangeAll->trigger();
    const int bottom = form->MDIArea->viewport()->rect().bottom();
    const QRect first = editors[0]->SubWindow()->geometry();
    const QRect second = editors[2]->SubWindow()->geometry();
    // QRect::bottom() is the height minus 1, so bottom + 1 - height puts the window's lower edge
    // on the viewport's last row. The second window starts where the first one ends.
    EXPECT_EQ(first.topLeft(), QPoint(0, bottom + 1 - first.height()));
    EXPECT_EQ(second.topLeft(), QPoint(first.width(), bottom + 1 - second.height()));
    EXPECT_EQ(editors[1]->SubWindow()->geometry(), normal); // a normal window stays
}

// Without a stored size each class opens at its own usable size, shrunk to the child area when
// the main window is smaller.
TEST_F(MainFormTest, FirstWindowsOpenAtTheirDefaultSizeWithinTheChildArea) {
    // A default, invalid browser size marks a case whose sizes are checked against the child area
    // rather than against fixed numbers.
    struct Case {
        QSize mainWindow;
        QSize browser, editor; // the expected frame sizes
    };
    // At 1200x900 the child area fits both default sizes. At 560x420 it fits neither, so the
    // second case checks shrinking.
    const Case cases[] = {{{1200, 900}, {980, 640}, {640, 460}}, {{560, 420}, {}, {}}};
    for (const Case& c : cases) {
        // The main window is taken out of the maximised state so the resize takes effect.
        // processEvents lets the layout settle before the viewport size is read.
        form->setWindowState(Qt::WindowNoState);
        form->resize(c.mainWindow);
        QCoreApplication::processEvents();
        const QSize area = form->MDIArea->viewport()->size();
        TMDIParentForm* browser = OpenChildWindow(ChildWindowKind::DataBrowser);
        TMDIParentForm* editor = OpenChildWindow(ChildWindowKind::Editor);
        ASSERT_TRUE(browser && editor);
        const QSize browserSize = browser->SubWindow()->size();
        const QSize editorSize = editor->SubWindow()->size();
        // Where the area placed them, each is wholly inside it.
        for (TMDIParentForm* window : {browser, editor})
            EXPECT_TRUE(QRect(QPoint(), area).contains(window->SubWindow()->geometry()))
                << window->SubWindow()->geometry().x() << ","
                << window->SubWindow()->geometry().y();
        if (c.browser.isValid()) {
            EXPECT_EQ(browserSize, c.browser);
            EXPECT_EQ(editorSize, c.editor);
        } else {
            // The browser fills the area exactly. The editor matches the area's height and keeps
            // more than half of its width.
            EXPECT_EQ(browserSize, area); // both shrunk to the area, neither to a sliver
            EXPECT_EQ(editorSize.height(), area.height());
            EXPECT_GT(editorSize.width(), area.width() / 2);
        }
        for (TMDIParentForm* window : {browser, editor}) {
            // Maximising first keeps the closing windows from storing a size that would change the
            // opening size in the next case.
            window->SubWindow()->showMaximized(); // so that closing stores no size
            window->CloseWindow();
        }
        DeleteClosedWindows();
    }
}

// Cascade steps the windows 26 pixels apart in stacking order and keeps each one's normal size. It
// restores a maximised window to its normal size and keeps the front window active.
TEST_F(MainFormTest, CascadeMovesWindowsAndKeepsTheirSizes) {
    form->setWindowState(Qt::WindowNoState);
    form->resize(1200, 900);
    TEditorForm* editors[] = {OpenEditor(), OpenEditor(), OpenEditor()};
    editors[0]->SubWindow()->setGeometry(300, 200, 500, 350);
    editors[1]->SubWindow()->setGeometry(40, 40, 560, 400);
    editors[1]->SubWindow()->showMaximized();
    editors[2]->SubWindow()->setGeometry(10, 10, 420, 300);
    // Bringing the third editor forward makes it last in stacking order, so it lands at (52,52)
    // and is still active after cascading.
    editors[2]->BringToFront();

    form->actCascade->trigger();
    // StackingOrder lists the windows from back to front, so index 0 sits at the origin.
    const QList<QMdiSubWindow*> order = form->MDIArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(order.size(), 3);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i]->pos(), QPoint(26 * i, 26 * i)) << i;
    EXPECT_EQ(editors[0]->SubWindow()->size(), QSize(500, 350));
    EXPECT_FALSE(editors[1]->SubWindow()->isMaximized());
    EXPECT_EQ(editors[1]->SubWindow()->size(), QSize(560, 400)); // its normal size
    EXPECT_EQ(editors[2]->SubWindow()->size(), QSize(420, 300));
    EXPECT_EQ(form->MDIArea->activeSubWindow(), editors[2]->SubWindow()); // still on top
}

// While a child is maximised, its caption is added in brackets to the main window's title.
// Restoring the child brings back the plain title.
TEST_F(MainFormTest, MaximisedChildShowsInTheMainWindowCaptionOnly) {
    TEditorForm* editor = OpenEditor();
    editor->SubWindow()->showMaximized();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VORN for SQL Server - [SQL Editor]"));
    editor->SubWindow()->showNormal();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("VORN for SQL Server"));
}

// A plain snapshot of one entry in the selector menu. The defaulted equality and the stream
// operator let gtest compare whole lists and print any mismatch.
struct SelectorItem {
    QString caption;
    bool checked;
    bool enabled;
    friend bool operator==(const SelectorItem&, const SelectorItem&) = default;
    friend std::ostream& operator<<(std::ostream& out, const SelectorItem& item) {
        return out << item.caption.toStdString() << (item.checked ? " checked" : "")
                   << (item.enabled ? "" : " disabled");
    }
};

// Fills the shared selector menu for the given button, then reads back each action's text, check
// mark and enabled state in menu order.
std::vector<SelectorItem> SelectorOf(QToolButton* button) {
    GlobalsDM()->PrepareSelector(button);
    std::vector<SelectorItem> items;
    for (const QAction* action : GlobalsDM()->pmSelConnection()->actions())
        items.push_back({action->text(), action->isChecked(), action->isEnabled()});
    return items;
}

// The browser lists the other kind of connection but disables it, while the editor accepts both
// kinds. In both windows the connection the window is bound to is checked.
TEST_F(MainFormTest, SelectorOffersOtherConnectionsOnlyToWindowsThatAcceptThem) {
    TvnConnection* sqlServer = AppObject().Connect(env.AddSandboxRegistration("Sandbox"));
    TvnConnection* other = AppObject().Connect(env.AddOtherRegistration("Other"));
    ASSERT_TRUE(sqlServer && other);
    AppObject().SetCurrentConnection(sqlServer);
    auto* browser = qobject_cast<TDataBrowserForm*>(OpenChildWindow(ChildWindowKind::DataBrowser));
    TEditorForm* editor = OpenEditor();
    ASSERT_TRUE(browser && editor);
    EXPECT_EQ(browser->ToolButton2->toolTip(), "Change active connection for this window");
    EXPECT_EQ(editor->ToolButton2->toolTip(), "Change active connection for this window");

    const QString sqlText = sqlServer->DisplayText();
    const QString otherText = other->DisplayText();
    // An ODBC string without server or user shows the registration's name.
    EXPECT_EQ(otherText, "Other");
    EXPECT_EQ(SelectorOf(browser->ToolButton2),
              (std::vector<SelectorItem>{{sqlText, true, true}, {otherText, false, false}}));
    EXPECT_EQ(SelectorOf(editor->ToolButton2),
              (std::vector<SelectorItem>{{sqlText, true, true}, {otherText, false, true}}));

    // Choosing an item binds the window, makes the connection current and shows it.
    // The editor shows it in panel 1 of its tabs' status bars and in its caption.
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnConnection), "sandbox (sa)");
    // Index 1 is the other connection. The menu was last prepared for the editor's button, so the
    // editor is the window that gets bound.
    GlobalsDM()->pmSelConnection()->actions().at(1)->trigger();
    EXPECT_EQ(editor->Connection(), other);
    EXPECT_EQ(AppObject().CurrentConnection(), other);
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnConnection), otherText);
    EXPECT_EQ(editor->windowTitle(), "SQL Editor - " + otherText);
    // Binding the editor leaves the browser on its own connection.
    EXPECT_EQ(browser->Connection(), sqlServer);
}

} // namespace
} // namespace vorn::test

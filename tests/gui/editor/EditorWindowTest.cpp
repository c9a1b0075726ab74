// The SQL editor window against the sandbox: tabs, files, the questions before losing work, the
// recently used files, and the journal that brings unsaved tabs back after a crash.
#include "EditorFixture.h"

#include "core/SettingsKeys.h"
#include "editor/EditorJournal.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn::test {
namespace {

QString WriteFile(const ScopedVornHome& home, const QString& name, const QByteArray& bytes) {
    const QString path = home.file(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

TEST_F(EditorTest, ANewWindowHasOneNewTabAndTabsCloseToTheOneBefore) {
    TEditorForm* editor = OpenEditor();
    EXPECT_EQ(editor->windowTitle(), "SQL Editor - sandbox (sa)");
    ASSERT_EQ(editor->TabCount(), 1);
    EXPECT_EQ(editor->pcEditor->tabText(0), "<new>");
    EXPECT_FALSE(editor->actCloseTab->isEnabled());
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnConnection), "sandbox (sa)");
    EXPECT_GE(editor->SubWindow()->width(), 640);

    for (int i = 0; i < 3; ++i)
        editor->actNewTab->trigger();
    EXPECT_TRUE(editor->actCloseTab->isEnabled());
    TEditorTab* tabs[] = {editor->Tab(0), editor->Tab(1), editor->Tab(2), editor->Tab(3)};
    // Closing the first activates the new first tab; any other, the tab before it.
    editor->pcEditor->setCurrentIndex(0);
    editor->actCloseTab->trigger();
    EXPECT_EQ(editor->ActiveTab(), tabs[1]);
    editor->pcEditor->setCurrentIndex(2);
    editor->actCloseTab->trigger();
    EXPECT_EQ(editor->ActiveTab(), tabs[2]);
    EXPECT_EQ(editor->ActiveStatusBar(), tabs[2]->StatusBar());
    EXPECT_EQ(editor->pcStatusBars->count(), 2);
}

TEST_F(EditorTest, TypingMarksTheTabModifiedAndClosingItAsksFirst) {
    TEditorForm* editor = OpenEditor();
    editor->actNewTab->trigger();
    QTest::keyClicks(editor->ActiveEditor(), "SELECT");
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnModified), "Modified");
    QTest::keyClick(editor->ActiveEditor(), Qt::Key_Insert);
    QTest::qWait(300);
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnCaret), "0: 6");
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnInsertMode), "Overwrite");

    env.dialogs().answer(QMessageBox::Cancel);
    editor->actCloseTab->trigger();
    EXPECT_EQ(env.dialogs().lastText(), "Save changes to <new>?");
    EXPECT_EQ(editor->TabCount(), 2);

    // Yes on a tab without a file asks for one; cancelling that keeps the tab.
    env.dialogs().answer(QMessageBox::Yes);
    editor->actCloseTab->trigger();
    EXPECT_EQ(editor->TabCount(), 2);

    const QString path = env.home().file("saved.sql");
    env.dialogs().answer(QMessageBox::Yes);
    env.dialogs().chooseFile(path);
    editor->actCloseTab->trigger();
    EXPECT_EQ(editor->TabCount(), 1);
    EXPECT_EQ(ReadBytes(path), "SELECT");
}

TEST_F(EditorTest, SavingWritesTheFileAsItWasReadAndClearsModified) {
    const QByteArray bom("\xEF\xBB\xBF");
    const QString path = WriteFile(env.home(), "bom.sql", bom + "SELECT 'é'");
    TEditorForm* editor = OpenEditor();
    ASSERT_TRUE(editor->OpenFile(path));
    EXPECT_EQ(editor->pcEditor->tabText(1), "bom.sql");
    EXPECT_EQ(editor->ActiveEditor()->text(), "SELECT 'é'");
    EXPECT_FALSE(editor->ActiveTab()->IsModified());

    editor->ActiveEditor()->append(" -- ü");
    EXPECT_TRUE(editor->ActiveTab()->IsModified());
    editor->actSaveAs->trigger(); // the file exists: saved without asking
    EXPECT_EQ(ReadBytes(path), bom + "SELECT 'é' -- ü");
    EXPECT_EQ(editor->ActiveTab()->PanelText(TEditorTab::pnModified), "");
    EXPECT_FALSE(QDir(env.home().path()).entryList({"*.sql*"}, QDir::Files).size() > 1)
        << "a temporary file was left behind";

    // A new tab asks for a name.
    editor->actNewTab->trigger();
    editor->ActiveEditor()->setText("SELECT 2");
    const QString other = env.home().file("other.sql");
    env.dialogs().chooseFile(other);
    editor->actSaveAs->trigger();
    EXPECT_EQ(ReadBytes(other), "SELECT 2");
    EXPECT_EQ(editor->pcEditor->tabText(2), "other.sql");
}

TEST_F(EditorTest, OneTabForFilesOffReplacesTheActiveTabAfterAsking) {
    AppObject().Storage().Write(Settings::SeparateTabPerFile, false);
    const QString first = WriteFile(env.home(), "a.sql", "SELECT 'a'");
    const QString latin = WriteFile(env.home(), "b.sql", "SELECT '\xE9'"); // not UTF-8
    TEditorForm* editor = OpenEditor();
    editor->ActiveEditor()->setText("unsaved");
    env.dialogs().answer(QMessageBox::Cancel);
    EXPECT_FALSE(editor->OpenFile(first));
    EXPECT_EQ(env.dialogs().lastText(), "Save changes to <new>?");
    EXPECT_EQ(editor->ActiveEditor()->text(), "unsaved");

    env.dialogs().answer(QMessageBox::No);
    ASSERT_TRUE(editor->OpenFile(first));
    ASSERT_TRUE(editor->OpenFile(latin));
    EXPECT_EQ(editor->TabCount(), 1);
    EXPECT_EQ(editor->pcEditor->tabText(0), "b.sql");
    EXPECT_EQ(editor->ActiveEditor()->text(), QString::fromLatin1("SELECT '\xE9'"));
    editor->ActiveEditor()->append(" ");
    editor->SaveActiveTab();
    EXPECT_EQ(ReadBytes(latin), "SELECT '\xE9' ");
}

TEST_F(EditorTest, TheOpenButtonKeepsTheRecentlyUsedFiles) {
    TEditorForm* editor = OpenEditor();
    QStringList files;
    for (int i = 0; i < 11; ++i) {
        files << WriteFile(env.home(), QStringLiteral("f%1.sql").arg(i), "SELECT 1");
        env.dialogs().chooseFile(files.last());
        editor->actOpenFile->trigger();
    }
    EXPECT_EQ(editor->TabCount(), 12);
    EXPECT_EQ(editor->MRUs().Files().size(), 10);
    EXPECT_FALSE(editor->MRUs().Files().contains(files.last()));
    const QList<QAction*> items = editor->pmMRU->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first()->text(), "&0 " + files.at(9));
    items.at(9)->trigger(); // the oldest goes first
    EXPECT_EQ(editor->MRUs().Files().first(), files.at(0));

    editor->CloseWindow();
    DeleteClosedWindows();
    EXPECT_EQ(AppObject().Storage().ReadString(Settings::SqlEditorMruSection, "0", {}),
              files.at(0));
}

TEST_F(EditorTest, ClosingTheWindowOrTheProgramAsksAboutUnsavedTabs) {
    TEditorForm* editor = OpenEditor();
    editor->ActiveEditor()->setText("SELECT 1");
    QPointer<TEditorForm> alive = editor;

    env.dialogs().answer(QMessageBox::Cancel);
    EXPECT_FALSE(editor->CloseWindow());
    EXPECT_EQ(env.dialogs().lastText(), "Save editor changes?");
    // Yes, then cancelling the save dialog, keeps it open too.
    env.dialogs().answer(QMessageBox::Yes);
    EXPECT_FALSE(editor->CloseWindow());
    // The main window asks every editor the same before the program ends.
    env.dialogs().answer(QMessageBox::Cancel);
    EXPECT_FALSE(editor->MayClose());

    env.dialogs().answer(QMessageBox::No);
    EXPECT_TRUE(editor->CloseWindow());
    DeleteClosedWindows();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(EditorTest, UnsavedTabsComeBackAfterTheProgramWasKilled) {
    TEditorForm* editor = OpenEditor();
    QTest::keyClicks(editor->ActiveEditor(), "SELECT 'lost?'");
    const QString file = WriteFile(env.home(), "kept.sql", "SELECT 1");
    ASSERT_TRUE(editor->OpenFile(file));
    editor->ActiveEditor()->append(" + 1");
    // Journalled about a second after the last change, without saving (a loaded machine may
    // deliver the timer late, so the wait is for the files, not for a fixed time).
    const QString own = TEditorJournal::OwnFolder();
    const auto journalled = [&] { return QDir(own).entryList({"*.json"}, QDir::Files).size(); };
    for (QDeadlineTimer deadline(10000); journalled() < 2 && !deadline.hasExpired();)
        QTest::qWait(50);
    EXPECT_EQ(journalled(), 2);

    // What a killed program leaves behind: its folder, with nobody holding its lock.
    const QString crashed = TEditorJournal::Folder() + "/crashed";
    QDir().mkpath(crashed);
    for (const QString& name : QDir(own).entryList({"*.json"}, QDir::Files))
        QFile::copy(own + "/" + name, crashed + "/" + name);
    editor->AgreeToClose();
    editor->CloseWindow();
    DeleteClosedWindows();
    EXPECT_TRUE(QDir(own).entryList({"*.json"}, QDir::Files).isEmpty());

    TEditorForm* restored = OpenEditor();
    EXPECT_TRUE(env.dialogs().lastText().startsWith("2 editor tab(s) with unsaved changes"))
        << env.dialogs().lastText().toStdString();
    ASSERT_EQ(restored->TabCount(), 2);
    EXPECT_EQ(restored->Tab(0)->Editor()->text(), "SELECT 'lost?'");
    EXPECT_EQ(restored->pcEditor->tabText(0), "<new>");
    EXPECT_EQ(restored->Tab(1)->Editor()->text(), "SELECT 1 + 1");
    EXPECT_EQ(restored->pcEditor->tabText(1), "kept.sql");
    EXPECT_EQ(restored->Tab(1)->FileName, file);
    EXPECT_TRUE(restored->Tab(1)->IsModified());
    EXPECT_FALSE(QDir(crashed).exists());

    // Offered once: the next window starts empty, without asking.
    env.dialogs().clear();
    TEditorForm* next = OpenEditor();
    EXPECT_EQ(next->TabCount(), 1);
    EXPECT_TRUE(env.dialogs().shown().isEmpty());
}

TEST_F(EditorTest, RestoreFilesBringsJournalledTabsBackWithoutAsking) {
    AppObject().Storage().Write(Settings::RestoreFiles, true);
    const QString crashed = TEditorJournal::Folder() + "/crashed";
    QDir().mkpath(crashed);
    QFile entry(crashed + "/1-1.json");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(R"({"file":"","encoding":0,"text":"SELECT 'back'"})");
    entry.close();
    // At start an editor opens for them by itself; once they are back, none more.
    OfferJournalledTabs();
    ASSERT_EQ(TMDIParentForm::ChildWindows().size(), 1);
    auto* editor = qobject_cast<TEditorForm*>(TMDIParentForm::ChildWindows().first());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(env.dialogs().shown().isEmpty());
    EXPECT_EQ(editor->ActiveEditor()->text(), "SELECT 'back'");
    OfferJournalledTabs();
    EXPECT_EQ(TMDIParentForm::ChildWindows().size(), 1);
}

} // namespace
} // namespace vorn::test

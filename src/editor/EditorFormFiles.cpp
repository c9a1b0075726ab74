// The SQL editor's files and journal: opening (by the option, asking before replacing unsaved
// text), saving whole through a temporary file, the recently used files, and the journal that
// keeps unsaved tabs across a crash.
#include "editor/EditorForm.h"

#include "app/ErrorHandler.h"
#include "app/vnApplication.h"
#include "core/SettingsKeys.h"
#include "editor/EditorJournal.h"
#include "editor/EditorTab.h"
#include "widgets/Dialogs.h"
#include "widgets/SyntaxEditor.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTabWidget>

namespace vorn {

QString TEditorForm::JournalKey(const TEditorTab& tab) const {
    return QStringLiteral("%1-%2").arg(m_windowSerial).arg(tab.Serial());
}

// --- files ----------------------------------------------------------------------------------

void TEditorForm::LoadIntoTab(TEditorTab& tab, const QString& fileName) {
    const TTextFileContents contents = ReadTextFile(fileName);
    tab.SetTextUnmodified(contents.text);
    tab.FileName = fileName;
    tab.Encoding = contents.encoding;
    if (tab.Journalled) {
        TEditorJournal::Remove(JournalKey(tab));
        tab.Journalled = false;
    }
}

bool TEditorForm::OpenFile(const QString& fileName) {
    if (TvnApplication* app = AppObjectOrNull();
        !app || app->Storage().Read(Settings::SeparateTabPerFile)) {
        const int before = TabCount();
        AddEditorTab(fileName);
        return TabCount() > before;
    }
    TEditorTab* tab = ActiveTab();
    // Loading replaces the text: unsaved work is asked about first, as closing the tab does.
    if (!tab || !AskToSaveTab(pcEditor->currentIndex()))
        return false;
    LoadIntoTab(*tab, fileName);
    pcEditor->setTabText(pcEditor->currentIndex(), QFileInfo(fileName).fileName());
    return true;
}

void TEditorForm::OpenFileClicked() {
    const QString fileName =
        Dialogs().openFileName(this, tr("Open"), QString(), tr("SQL files (*.sql);;All files (*)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    if (!OpenFile(fileName))
        return;
    m_mrus.Opened(fileName);
    FillMRUMenu();
}

void TEditorForm::FillMRUMenu() {
    pmMRU->clear();
    const QStringList& files = m_mrus.Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString fileName = files.at(i);
        if (!QFileInfo::exists(fileName))
            continue;
        QAction* item = pmMRU->addAction(QStringLiteral("&%1 %2").arg(i).arg(fileName));
        connect(item, &QAction::triggered, this, Guarded([this, fileName] {
                    if (OpenFile(fileName)) {
                        m_mrus.Opened(fileName);
                        FillMRUMenu();
                    }
                }));
    }
    pmMRU->setEnabled(!pmMRU->isEmpty());
}

void TEditorForm::SaveTabTo(TEditorTab& tab, const QString& fileName) {
    WriteTextFile(fileName, tab.Editor()->text(), tab.Encoding);
    tab.FileName = fileName;
    tab.MarkSaved();
    if (tab.Journalled) {
        TEditorJournal::Remove(JournalKey(tab));
        tab.Journalled = false;
    }
}

bool TEditorForm::SaveActiveTab() {
    TEditorTab* tab = ActiveTab();
    if (!tab)
        return false;
    if (!tab->FileName.isEmpty() && QFileInfo::exists(tab->FileName)) {
        SaveTabTo(*tab, tab->FileName);
        return true;
    }
    const QString fileName = Dialogs().saveFileName(this, tr("Save As"), QString(),
                                                    tr("SQL files (*.sql);;All files (*)"));
    if (fileName.isEmpty())
        return false;
    SaveTabTo(*tab, fileName);
    pcEditor->setTabText(pcEditor->indexOf(tab), QFileInfo(fileName).fileName());
    return true;
}

void TEditorForm::SaveAsClicked() {
    if (TvnApplication* app = AppObjectOrNull(); app && ActiveEditor())
        ActiveEditor()->applyOptions(app->Storage());
    SaveActiveTab();
}

// --- journal --------------------------------------------------------------------------------

void TEditorForm::FlushJournal() {
    m_journalTimer.stop();
    for (int i = 0; i < TabCount(); ++i) {
        TEditorTab* tab = Tab(i);
        const QString key = JournalKey(*tab);
        if (tab->IsModified()) {
            TEditorJournal::Write(key, {tab->FileName, tab->Encoding, tab->Editor()->text(), {}});
            tab->Journalled = true;
        } else if (tab->Journalled) {
            TEditorJournal::Remove(key);
            tab->Journalled = false;
        }
    }
}

void TEditorForm::RestoreJournal() {
    const QList<TJournalEntry> entries = TEditorJournal::Orphans();
    if (entries.isEmpty())
        return;
    TvnApplication* app = AppObjectOrNull();
    const bool restore =
        (app && app->Storage().Read(Settings::RestoreFiles)) ||
        Confirm(tr("%n editor tab(s) with unsaved changes were left open when the program last "
                   "ended. Restore them?",
                   nullptr, int(entries.size())));
    if (restore) {
        for (const TJournalEntry& entry : entries) {
            TEditorTab* tab = ActiveTab();
            // The first "<new>" tab is taken while it is still empty.
            if (!tab || tab->IsModified() || !tab->FileName.isEmpty() ||
                !tab->Editor()->text().isEmpty()) {
                AddEditorTab();
                tab = ActiveTab();
            }
            // Set as typed, so the tab counts as modified (and is journalled again).
            tab->SetTextUnmodified(QString());
            tab->Editor()->setText(entry.Text);
            tab->FileName = entry.FileName;
            tab->Encoding = entry.Encoding;
            pcEditor->setTabText(pcEditor->indexOf(tab),
                                 entry.FileName.isEmpty() ? tr("<new>")
                                                          : QFileInfo(entry.FileName).fileName());
        }
    }
    TEditorJournal::DiscardOrphans();
    // What was restored is this program's to keep now.
    if (restore)
        FlushJournal();
}

} // namespace vorn

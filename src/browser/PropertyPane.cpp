/*
 * Builds a tab page control in which each tab carries a loader, and runs only the active tab's
 * loader at each refresh. RefreshPane reads the tree's selection into SelectedObjects, then calls
 * LoadActiveTab, so grid row sources and the Script tab all work from that one snapshot. A user's
 * tab change and the script-options window message both lead back to a loader.
 */
#include "browser/PropertyPane.h"

#include "app/Broadcast.h"
#include "app/ErrorHandler.h"
#include "app/vnApplication.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/PaneGrid.h"
#include "browser/ScriptTab.h"
#include "core/SettingsKeys.h"
#include "widgets/SyntaxEditor.h"
#include "widgets/WaitCursor.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

TPropertyPane::TPropertyPane(QWidget* owner)
    : TBrowserRSParentForm(owner, false)
    , pcProperties(new QTabWidget(this)) {
    pcProperties->setObjectName(QStringLiteral("pcProperties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcProperties);
    connect(pcProperties, &QTabWidget::currentChanged, this, Guarded([this] {
                // Adding the first tab makes it current: that is creation, not a change.
                if (m_firstTabMade)
                    RefreshPane();
            }));
}

TPropertyPane::~TPropertyPane() = default;

void TPropertyPane::AddTab(QWidget* page, const QString& caption, std::function<void()> load) {
    m_tabs.append({page, std::move(load)});
    // The first addTab emits currentChanged while m_firstTabMade is still false, so the
    // constructor's slot skips it. The flag is set only below.
    pcProperties->addTab(page, caption);
    // The first tab is active after creation, whatever was added later.
    pcProperties->setCurrentIndex(0);
    m_firstTabMade = true;
}

TPaneGrid* TPropertyPane::AddGridTab(const QString& caption,
                                     std::function<QList<QVariantList>()> rows) {
    auto* grid = new TPaneGrid(pcProperties);
    AddTab(grid, caption, [this, grid, rows = std::move(rows)] {
        // Only the count decides which columns show. rows() runs after this call and reads the
        // SelectedObjects the refresh has just filled.
        grid->BeginLoad(int(SelectedObjects.size()));
        grid->EndLoad(rows());
        grid->fitColumnsToContents();
    });
    return grid;
}

TScriptTab* TPropertyPane::AddScriptTab() {
    m_scriptTab = new TScriptTab(pcProperties);
    AddTab(m_scriptTab, tr("Script"), [this] { LoadScript(); });
    return m_scriptTab;
}

// Without a tree nothing is selected, so the active tab loads from an empty list.
void TPropertyPane::RefreshPane() {
    if (Tree())
        Tree()->GetSelectedObjects(SelectedObjects);
    else
        SelectedObjects.clear();
    const WaitCursor wait(WaitCursor::SqlWait);
    LoadActiveTab();
}

void TPropertyPane::LoadActiveTab() {
    QWidget* active = pcProperties->currentWidget();
    // Tabs are matched by page pointer. A tab added with no loader loads nothing, and so does a
    // page not added through AddTab.
    for (const Tab& tab : std::as_const(m_tabs)) {
        if (tab.page == active && tab.load) {
            tab.load();
            return;
        }
    }
}

void TPropertyPane::LoadScript() {
    if (!m_scriptTab)
        return;
    const WaitCursor wait(WaitCursor::SqlWait);
    // This setting is read at every load, so a bracket change stored by the options window shows
    // at the next reload.
    const bool excludeBrackets = AppObject().Storage().Read(Settings::ExcludeBracketsInDdl);
    m_scriptTab->Load(SelectedObjects, SingleScriptType(), excludeBrackets, ScriptMaker());
}

void TPropertyPane::SelectionChanged() {
    const QItemSelectionModel* selection = Tree() ? Tree()->selectionModel() : nullptr;
    // With no tree or no selection model, the base class still handles the change.
    if (selection && !selection->hasSelection())
        return;
    TBrowserRSParentForm::SelectionChanged();
}

void TPropertyPane::ScriptOptionsChanged() {
    for (int i = 0; i < pcProperties->count(); ++i) {
        // Matches the caption AddScriptTab gives. The Script tab reloads even when it is not the
        // active tab, using the selection of the last refresh.
        if (pcProperties->tabText(i) == tr("Script")) {
            LoadScript();
            return;
        }
    }
}

void TPropertyPane::ForSelectedRows(const TPaneGrid& grid, RowOrder order,
                                    const std::function<void(int row)>& action) {
    // The rows are read once, before any action runs, so an action that changes the grid's
    // selection does not change which rows are visited.
    const QList<int> rows =
        order == RowOrder::AsSelected ? grid.selectedRowsInOrder() : grid.selectedRowsReversed();
    for (const int row : rows)
        action(row);
}

void TPropertyPane::showEvent(QShowEvent* event) {
    TBrowserRSParentForm::showEvent(event);
    // The Script tab's editor follows the editor settings (font, tab stops, margins).
    if (m_scriptTab)
        m_scriptTab->Parser->applyOptions(AppObject().Storage());
}

bool TPropertyPane::event(QEvent* event) {
    // The Script Options window posts this on each box change. Returning true marks it handled, so
    // the base class never sees it.
    if (TWindowMessageEvent::As(event, WindowMessage::ScriptOptionsChanged)) {
        RunGuarded([this] { ScriptOptionsChanged(); });
        return true;
    }
    return TBrowserRSParentForm::event(event);
}

} // namespace vorn

#pragma once

#include "browser/BrowserPanes.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QTabWidget;

namespace vorn {

class TPaneGrid;
class TScriptTab;

// The frame every property pane is built on: a page control whose tabs are the pane's views,
// each loaded only while it is the active tab, from the selection read from the list's tree at
// that moment. A pane adds its tabs (grids over in-memory tables, the shared Script tab) with
// their loaders and its actions; the frame does the rest: the first tab active at creation, a tab
// change refreshing the pane, the SQL-wait cursor while loading, the script options reloading the
// Script tab, and the editor settings on the Script tab's editor.
class TPropertyPane : public TBrowserRSParentForm {
    Q_OBJECT
public:
    explicit TPropertyPane(QWidget* owner);
    ~TPropertyPane() override;

    // The pane's views.
    QTabWidget* PageControl() const { return pcProperties; }
    // The shared Script tab, when the pane has one.
    TScriptTab* ScriptTab() const { return m_scriptTab; }

    // Reads the selection from the tree and loads the active tab from it.
    void RefreshPane() override;
    // Fills the Script tab from the selection of the last refresh.
    void LoadScript() override;
    // A change reported while nothing is selected (the list was cleared) keeps what the pane
    // shows.
    void SelectionChanged() override;
    // Reloads the Script tab when the pane has one.
    void ScriptOptionsChanged() override;

    // The rows an action works on, as a grid's selection gives them.
    enum class RowOrder { AsSelected, LastFirst };
    // Runs `action` for each selected row of `grid` (nothing when none is selected); errors end
    // the run, the rows before stay done.
    static void ForSelectedRows(const TPaneGrid& grid, RowOrder order,
                                const std::function<void(int row)>& action);

protected:
    // The selected objects of the pane's own kind, in selection order.
    template <typename T> QList<std::shared_ptr<T>> SelectedAs() const {
        QList<std::shared_ptr<T>> objects;
        for (const auto& object : SelectedObjects)
            if (auto typed = std::dynamic_pointer_cast<T>(object))
                objects.append(std::move(typed));
        return objects;
    }
    // Adds a tab; `load` fills it from SelectedObjects when it is the active tab at a refresh.
    void AddTab(QWidget* page, const QString& caption, std::function<void()> load);
    // Adds a grid tab: the pane defines its fields; `rows` gives the rows for SelectedObjects.
    TPaneGrid* AddGridTab(const QString& caption, std::function<QList<QVariantList>()> rows);
    // Adds the shared Script tab (last, by convention).
    TScriptTab* AddScriptTab();
    // The script type of one selected object's script. Base: 4, the plain creation script.
    virtual int SingleScriptType() const { return 4; }
    // How the pane makes one object's script when it shows something of its own; empty (the
    // base): the object's Script operation.
    virtual std::function<QString(ServerObject&, int)> ScriptMaker() const { return {}; }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Tab {
        QWidget* page;
        std::function<void()> load;
    };
    void LoadActiveTab();

    QTabWidget* pcProperties;
    QList<Tab> m_tabs;
    TScriptTab* m_scriptTab = nullptr;
    bool m_firstTabMade = false;
};

} // namespace vorn

#pragma once

#include "browser/BrowserPanes.h"
#include "browser/DMOVirtualStringTree.h"
#include "support/ShellFixture.h"

#include <QSplitter>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace vorn::test {

// A list pane of one kind holding a real list control, as the browser's panes do.
class TTestListPane : public TBrowserLSParentForm {
public:
    TTestListPane(TDBNodeType kind, QWidget* owner);
    TDBNodeType Kind() const override { return m_kind; }

private:
    TDBNodeType m_kind;
};

// A list pane and the property pane the registry gives for its kind, wired as the browser wires
// them, on the sample database of a fresh sandbox.
class BrowserPaneTest : public ShellTest {
protected:
    BrowserPaneTest();
    ~BrowserPaneTest() override;

    // Makes the pair for `kind` (replacing the previous one) and lists the kind's objects.
    TBrowserRSParentForm* Open(TDBNodeType kind);
    // Selects the rows of these names, in this order, as a user's clicks would (Ctrl+click).
    void Select(const QStringList& names);
    // Clears the tree's selection.
    void ClearSelection();
    TDMOVirtualStringTree* tree() const { return listPane->Tree(); }
    // The database the panes work in.
    std::shared_ptr<vorn::Database> database;

    QSplitter window;
    TvnConnection* connection = nullptr;
    TTestListPane* listPane = nullptr;
    TBrowserRSParentForm* pane = nullptr;
};

// Delivers posted events (the script options' notifications).
void ProcessPosted();

} // namespace vorn::test

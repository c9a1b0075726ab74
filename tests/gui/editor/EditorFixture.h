#pragma once

#include "app/ChildWindows.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "editor/EditorForm.h"
#include "editor/EditorResults.h"
#include "editor/EditorTab.h"
#include "support/ShellFixture.h"
#include "widgets/ResultTable.h"
#include "widgets/SyntaxEditor.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMdiArea>
#include <QTabWidget>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace vorn::test {

// SQL editors in a child area of their own, bound to a connection to the sandbox.
class EditorTest : public ShellTest {
protected:
    EditorTest() {
        area.resize(1000, 800);
        area.show();
        TMDIParentForm::SetChildArea(&area);
        connection = AppObject().Connect(env.AddSandboxRegistration(QStringLiteral("Sandbox")));
        AppObject().SetCurrentConnection(connection);
    }
    ~EditorTest() override { TMDIParentForm::SetChildArea(nullptr); }

    static TEditorForm* OpenEditor() {
        return qobject_cast<TEditorForm*>(OpenChildWindow(ChildWindowKind::Editor));
    }
    // Replaces the active tab's text and puts the caret on a line.
    static void SetText(TEditorForm* editor, const QString& text, int caretLine = 0) {
        editor->ActiveEditor()->setText(text);
        editor->ActiveEditor()->setCursorPosition(caretLine, 0);
    }
    // Runs the statement at the caret and waits until its rows are in.
    static void Run(TEditorForm* editor) {
        editor->ExecuteStatement();
        ASSERT_TRUE(editor->WaitForIdle());
    }
    static QString Outcome(TEditorForm* editor) {
        return editor->ActiveTab()->PanelText(TEditorTab::pnOutcome);
    }
    static int GridRows(TEditorForm* editor) {
        TResultTable* result = editor->pnResults->CurrentResult();
        return result ? result->rowCount() : -1;
    }
    static void DeleteClosedWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QMdiArea area;
    TvnConnection* connection = nullptr;
};

} // namespace vorn::test

#pragma once

#include "editor/TextFile.h"

#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QStatusBar;

namespace vorn {

class TSyntaxEditor;

// One tab of the SQL editor: its syntax editor, the file it holds (if any) with the encoding it
// was read in, and its own status bar with five panels (caret, connection, "Modified",
// insert/overwrite, outcome of the last statement).
class TEditorTab : public QWidget {
    Q_OBJECT
public:
    enum Panel { pnCaret = 0, pnConnection, pnModified, pnInsertMode, pnOutcome, PanelCount };

    // The status bar is made here and owned by whoever holds it (the window's status bar pages).
    TEditorTab(int serial, QWidget* parent);
    ~TEditorTab() override;

    TSyntaxEditor* Editor() const { return m_editor; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);

    // Unique among the tabs of the program run: names its journal entry.
    int Serial() const { return m_serial; }
    QString FileName;
    TextEncoding Encoding = TextEncoding::Utf8;
    // Whether the text is in the journal (removed when the tab is saved or closed).
    bool Journalled = false;

    // Replaces the text without counting as a change (a file was loaded or saved).
    void SetTextUnmodified(const QString& text);
    // The text source's modified flag is set and panel 2 reads "Modified".
    bool IsModified() const;
    void MarkModified();
    void MarkSaved();

private:
    int m_serial;
    TSyntaxEditor* m_editor;
    QStatusBar* m_statusBar;
    std::array<QLabel*, PanelCount> m_panels{};
};

} // namespace vorn

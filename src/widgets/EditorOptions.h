#pragma once

#include <QString>
#include <QtGlobal>

class QsciScintilla;

namespace vorn {

class TvnStorage;

// Bits of "EasyEditSourceOpts", one check box each in the options dialog.
enum TEasyEditOption : qint32 {
    eoAutoIndent = 1,
    eoBackspaceUnindents = 2,
    eoUseTabCharacter = 4,
    eoCursorThroughTabs = 8,
    eoOptimalFill = 16,
    eoSmartTab = 32,
    eoGroupUndo = 64,
    eoCursorBeyondEof = 128,
    eoCursorBeyondEol = 256,
    eoKeepTrailingBlanks = 512,
};

// "Key Mapping": the position in the options dialog's list.
enum TKeyMapping : int {
    kmDefault = 0,
    kmClassic = 1,
    kmBrief = 2,
    kmEpsilon = 3,
    kmVisualStudio = 4,
    kmOther = 5,
};

// Applies the editor settings of the "Editor" section to a syntax editor: text behaviour flags,
// tab stops, key mapping, block indent, font, right margin line and gutter. Applying again with
// other settings leaves nothing of the previous ones behind.
void ApplyEditorOptions(const TvnStorage& storage, QsciScintilla& editor);

// The editor font family for a stored "Font name": the stored one when it is installed, else the
// monospace font the program installs with it ("DejaVu Sans Mono"), else the system's fixed font.
QString EditorFontFamily(const QString& stored);

// The tab width a "Tab stops" text gives: its first position ("8", "4 8 12", "4,8"); 8 when the
// text holds no positive number.
int TabWidthFromStops(const QString& tabStops);

// Binds the keys of one scheme, starting from the editor's default bindings.
void ApplyKeyMapping(QsciScintilla& editor, int scheme);

} // namespace vorn

#pragma once

#include <Qsci/qsciscintilla.h>

namespace vorn {

class TsqlLexer;
class TvnStorage;

// The T-SQL editor of the SQL editor's tabs and the Script tabs: UTF-8 text coloured by a
// T-SQL lexer (the program's shared one unless another is given, as the options dialog's
// sample does) with the editor settings applied on request.
class TSyntaxEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSyntaxEditor(QWidget* parent = nullptr);
    // `lexer` must outlive the editor or be destroyed with it.
    TSyntaxEditor(TsqlLexer& lexer, QWidget* parent);

    // Applies the "Editor" settings (again) after they changed or when the tab is shown.
    void applyOptions(const TvnStorage& storage);

private:
    // A Ctrl+click on a highlighted web address opens it.
    void onIndicatorReleased(int line, int index, Qt::KeyboardModifiers state);
};

} // namespace vorn

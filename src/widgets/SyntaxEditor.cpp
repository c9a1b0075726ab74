/*
 * A QsciScintilla that colours T-SQL with a lexer (the shared one by default) and opens a link the
 * lexer marked with its URL indicator when it is Ctrl-clicked.
 */
#include "widgets/SyntaxEditor.h"

#include "widgets/EditorOptions.h"
#include "widgets/TsqlLexer.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorn {

TSyntaxEditor::TSyntaxEditor(QWidget* parent)
    : TSyntaxEditor(SharedTsqlLexer(), parent) {}

TSyntaxEditor::TSyntaxEditor(TsqlLexer& lexer, QWidget* parent)
    : QsciScintilla(parent) {
    setUtf8(true);
    setLexer(&lexer);
    // Only the line-number gutter; the symbol margin has nothing to show.
    setMarginWidth(1, 0);
    connect(this, &QsciScintilla::indicatorReleased, this, &TSyntaxEditor::onIndicatorReleased);
}

void TSyntaxEditor::applyOptions(const TvnStorage& storage) {
    ApplyEditorOptions(storage, *this);
}

void TSyntaxEditor::onIndicatorReleased(int line, int index, Qt::KeyboardModifiers state) {
    // A plain click only places the caret; only a Ctrl-click opens a link.
    if (!(state & Qt::ControlModifier))
        return;
    const long position = positionFromLineIndex(line, index);
    const long value = SendScintilla(SCI_INDICATORVALUEAT, TsqlLexer::UrlIndicator, position);
    // A value of 0 means no URL indicator covers the clicked position.
    if (value == 0)
        return;
    const long start = SendScintilla(SCI_INDICATORSTART, TsqlLexer::UrlIndicator, position);
    const long end = SendScintilla(SCI_INDICATOREND, TsqlLexer::UrlIndicator, position);
    // One byte more than the range for the terminator SCI_GETTEXTRANGE writes, chopped off
    // afterwards; the positions are byte offsets, so the bytes are decoded as UTF-8, which setUtf8
    // selected.
    QByteArray bytes(static_cast<qsizetype>(end - start) + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(bytes)));
}

} // namespace vorn

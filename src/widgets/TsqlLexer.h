#pragma once

#include "core/TsqlStyles.h"

#include <Qsci/qscilexercustom.h>

#include <QFont>
#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <string>
#include <vector>

class QsciScintilla;

namespace vorn {

// Colours T-SQL in syntax editors with the program's own tokenizer. Style N is token class N.
//
// One instance may serve any number of editors at once: each editor's styling requests are
// answered in that editor, and a change of styles or font reaches every editor through the
// lexer's change signals. Every line's end state is kept as the Scintilla line state, so a
// request restyles from the start of its first line with the right state and goes on past its
// end until a line ends in the state it had before (opening or closing a block comment thus
// restyles the lines below it).
//
// Web addresses (http://, https://, ftp://) are marked with UrlIndicator while styling; the
// editor options decide how the indicator looks.
class TsqlLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit TsqlLexer(QObject* parent = nullptr);
    ~TsqlLexer() override;

    static constexpr int UrlIndicator = 8; // the first indicator left to containers

    const char* language() const override;
    QString description(int style) const override;
    const char* wordCharacters() const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;

    void styleText(int start, int end) override;
    void setEditor(QsciScintilla* editor) override;

    const TTsqlStyles& styles() const { return m_styles; }
    // Takes new colours and font styles; every editor using the lexer shows them at once.
    void setStyles(const TTsqlStyles& styles);

    // The editor font every style is drawn in; a style's bold, italic and underline are added
    // to it.
    const QFont& baseFont() const { return m_baseFont; }
    void setBaseFont(const QFont& font);

    // Styles [start, end) of `editor`, which must use this lexer (the styling request handler,
    // public for editors that want a range styled at once).
    void styleRange(QsciScintilla& editor, int start, int end);

private:
    struct Attached {
        QPointer<QsciScintilla> editor;
        QMetaObject::Connection styleNeeded;
        QMetaObject::Connection destroyed;
    };

    void applyStyle(int style);
    void onStyleNeeded(QsciScintilla* editor, int position);
    void forget(QsciScintilla* editor);
    // Tokenizes the UTF-8 line [begin, end) from `state`, writes one style byte per text byte
    // into `styles`, and returns the end state.
    int styleLine(const char* begin, const char* end, char* styles, int state);
    void markUrls(QsciScintilla& editor, int position, const char* text, std::size_t length);

    TTsqlStyles m_styles;
    QFont m_baseFont;
    QList<Attached> m_editors;
    // Scratch buffers reused from call to call, so styling allocates only when a longer line
    // than any before comes along.
    std::string m_text;
    std::vector<char> m_styleBytes;
    std::u16string m_line;
    std::vector<int> m_byteOffsets;
};

// The one lexer every syntax editor of the program shares (created on first use, owned by the
// application object).
TsqlLexer& SharedTsqlLexer();

} // namespace vorn

#include "widgets/TsqlLexer.h"

#include "core/SettingsKeys.h"
#include "core/TsqlTokenizer.h"
#include "widgets/Colors.h"
#include "widgets/EditorOptions.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vorn {

namespace {

using Sci = QsciScintillaBase;

// Text fetched and styled per round; a visible page of text is one round.
constexpr long StylingChunk = 256 * 1024;

long Send(const QsciScintilla& editor, unsigned int message, unsigned long wParam = 0,
          long lParam = 0) {
    return editor.SendScintilla(message, wParam, lParam);
}

bool IsUrlEnd(unsigned char c) {
    return c <= ' ' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '(' || c == ')' ||
           c == '[' || c == ']' || c == '{' || c == '}' || c == 0x7F;
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsWebScheme(std::string_view scheme) {
    auto equals = [scheme](std::string_view name) {
        return scheme.size() == name.size() &&
               std::equal(scheme.begin(), scheme.end(), name.begin(),
                          [](char a, char b) { return (a | 0x20) == b; });
    };
    return equals("http") || equals("https") || equals("ftp");
}

// Decodes one UTF-8 sequence at p (p < end); malformed bytes count as one U+FFFD each, as
// Scintilla draws them.
char32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t code;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    if (end - p < extra)
        return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        code = code << 6 | (p[i] & 0x3F);
    }
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    p += extra;
    return code;
}

} // namespace

TsqlLexer::TsqlLexer(QObject* parent)
    : QsciLexerCustom(parent)
    , m_baseFont(EditorFontFamily(QString::fromLatin1(Settings::FontName.defaultValue)),
                 Settings::FontSize.defaultValue) {
    setDefaultFont(m_baseFont);
    setDefaultColor(Qt::black);
    setDefaultPaper(QGuiApplication::palette().color(QPalette::Base));
    setStyles(m_styles);
}

TsqlLexer::~TsqlLexer() = default;

const char* TsqlLexer::language() const {
    return "T-SQL";
}

QString TsqlLexer::description(int style) const {
    return style >= 0 && style < TTsqlStyles::Count ? m_styles[style].Description : QString();
}

// Variables and temporary objects are selected whole by a double click; everything the grammar
// treats as a delimiter ends a word.
const char* TsqlLexer::wordCharacters() const {
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@";
}

QColor TsqlLexer::defaultColor(int style) const {
    if (style < 0 || style >= TTsqlStyles::Count)
        return QsciLexerCustom::defaultColor(style);
    const QColor color = ToQColor(m_styles[style].Foreground);
    return color.isValid() ? color : QGuiApplication::palette().color(QPalette::Text);
}

QColor TsqlLexer::defaultPaper(int style) const {
    if (style < 0 || style >= TTsqlStyles::Count)
        return QsciLexerCustom::defaultPaper(style);
    const QColor color = ToQColor(m_styles[style].Background);
    return color.isValid() ? color : QGuiApplication::palette().color(QPalette::Base);
}

QFont TsqlLexer::defaultFont(int style) const {
    if (style < 0 || style >= TTsqlStyles::Count)
        return QsciLexerCustom::defaultFont(style);
    QFont font = m_baseFont;
    const TTsqlStyle& s = m_styles[style];
    font.setBold(m_baseFont.bold() || s.Bold);
    font.setItalic(s.Italic);
    font.setUnderline(s.Underline);
    return font;
}

void TsqlLexer::applyStyle(int style) {
    setColor(defaultColor(style), style);
    setPaper(defaultPaper(style), style);
    setFont(defaultFont(style), style);
}

void TsqlLexer::setStyles(const TTsqlStyles& styles) {
    m_styles = styles;
    for (int style = 0; style < TTsqlStyles::Count; ++style)
        applyStyle(style);
}

void TsqlLexer::setBaseFont(const QFont& font) {
    m_baseFont = font;
    setDefaultFont(font);
    for (int style = 0; style < TTsqlStyles::Count; ++style)
        setFont(defaultFont(style), style);
}

// The base class hooks a single editor; this lexer answers the styling requests of every editor
// that uses it, each in its own document.
void TsqlLexer::setEditor(QsciScintilla* editor) {
    QsciLexer::setEditor(editor);
    if (!editor)
        return; // an editor lets go; it is forgotten when it next asks or is destroyed
    for (const Attached& a : std::as_const(m_editors))
        if (a.editor == editor)
            return;
    Attached a;
    a.editor = editor;
    a.styleNeeded = connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
                            [this, editor](int position) { onStyleNeeded(editor, position); });
    a.destroyed = connect(editor, &QObject::destroyed, this, [this, editor] { forget(editor); });
    m_editors.append(a);
}

void TsqlLexer::forget(QsciScintilla* editor) {
    for (qsizetype i = 0; i < m_editors.size(); ++i) {
        if (m_editors[i].editor == editor || m_editors[i].editor.isNull()) {
            disconnect(m_editors[i].styleNeeded);
            disconnect(m_editors[i].destroyed);
            m_editors.removeAt(i--);
        }
    }
}

void TsqlLexer::onStyleNeeded(QsciScintilla* editor, int position) {
    if (editor->lexer() != this) { // the editor moved on to another lexer
        forget(editor);
        return;
    }
    styleRange(*editor, static_cast<int>(Send(*editor, Sci::SCI_GETENDSTYLED)), position);
}

void TsqlLexer::styleText(int start, int end) {
    if (QsciScintilla* e = editor())
        styleRange(*e, start, end);
}

int TsqlLexer::styleLine(const char* begin, const char* end, char* styles, int state) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin);
    const auto length = static_cast<std::size_t>(end - begin);
    if (length == 0)
        return state == scomment2 ? scomment2 : snormal;
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii) {
        // Byte and UTF-16 positions agree: widen and tokenize, token positions are byte offsets.
        if (m_line.size() < length)
            m_line.resize(length);
        std::copy(bytes, bytes + length, m_line.begin());
        return TokenizeTsqlLine(QStringView(m_line.data(), static_cast<qsizetype>(length)),
                                static_cast<TTsqlState>(state), [styles](const TTsqlToken& t) {
                                    std::memset(styles + t.Start, t.Class,
                                                static_cast<std::size_t>(t.Length));
                                });
    }
    // Decode to UTF-16, remembering the byte offset of each UTF-16 unit; both halves of a
    // surrogate pair point at the start of their character.
    if (m_line.size() < length)
        m_line.resize(length);
    if (m_byteOffsets.size() < length + 1)
        m_byteOffsets.resize(length + 1);
    std::size_t units = 0;
    for (const unsigned char* p = bytes; p < bytes + length;) {
        const int offset = static_cast<int>(p - bytes);
        const char32_t code = DecodeUtf8(p, bytes + length);
        if (code >= 0x10000) {
            m_line[units] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            m_byteOffsets[units++] = offset;
            m_line[units] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            m_line[units] = static_cast<char16_t>(code);
        }
        m_byteOffsets[units++] = offset;
    }
    m_byteOffsets[units] = static_cast<int>(length);
    const int* offsets = m_byteOffsets.data();
    return TokenizeTsqlLine(QStringView(m_line.data(), static_cast<qsizetype>(units)),
                            static_cast<TTsqlState>(state), [styles, offsets](const TTsqlToken& t) {
                                const int from = offsets[t.Start];
                                const int to = offsets[t.Start + t.Length];
                                std::memset(styles + from, t.Class,
                                            static_cast<std::size_t>(to - from));
                            });
}

void TsqlLexer::styleRange(QsciScintilla& editor, int start, int end) {
    const long length = Send(editor, Sci::SCI_GETLENGTH);
    const long lineCount = Send(editor, Sci::SCI_GETLINECOUNT);
    start = static_cast<int>(std::clamp<long>(start, 0, length));
    const long requestEnd = std::clamp<long>(end, start, length);

    long line = Send(editor, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    long position = Send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    int state = line > 0 ? static_cast<int>(Send(editor, Sci::SCI_GETLINESTATE,
                                                 static_cast<unsigned long>(line - 1)))
                         : snormal;
    if (state != scomment2)
        state = snormal;
    const long lastLine = requestEnd > position ? Send(editor, Sci::SCI_LINEFROMPOSITION,
                                                       static_cast<unsigned long>(requestEnd - 1))
                                                : line;

    bool more = true;
    while (more && line < lineCount) {
        // Whole lines of about a chunk's size at a time, so a request for a large document
        // needs no buffer of its size; past the requested lines, only while the end state of
        // the last line styled still differs from the one stored.
        long chunkLast = std::max(
            line, Send(editor, Sci::SCI_LINEFROMPOSITION,
                       static_cast<unsigned long>(std::min(length, position + StylingChunk))));
        if (line <= lastLine)
            chunkLast = std::min(chunkLast, lastLine);
        const long chunkEnd =
            chunkLast + 1 < lineCount
                ? Send(editor, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(chunkLast + 1))
                : length;
        const auto chunkLength = static_cast<std::size_t>(chunkEnd - position);
        m_text.resize(chunkLength + 1);
        editor.SendScintilla(Sci::SCI_GETTEXTRANGE, position, chunkEnd, m_text.data());
        if (m_styleBytes.size() < chunkLength)
            m_styleBytes.resize(chunkLength);

        // Lines end at "\r\n", "\n" or "\r", as Scintilla counts them; the chunk ends at a line
        // start, so a line end is never split.
        const char* const base = m_text.data();
        const char* const chunkStop = base + chunkLength;
        const char* p = base;
        while (line <= chunkLast) {
            const char* lineEnd = p;
            while (lineEnd < chunkStop && *lineEnd != '\n' && *lineEnd != '\r')
                ++lineEnd;
            const char* next = lineEnd;
            if (next < chunkStop)
                next += (*next == '\r' && next + 1 < chunkStop && next[1] == '\n') ? 2 : 1;
            char* styles = m_styleBytes.data() + (p - base);
            state = styleLine(p, lineEnd, styles, state);
            std::memset(styles + (lineEnd - p), state == scomment2 ? tcomment : twhitespace,
                        static_cast<std::size_t>(next - lineEnd));
            const long stored =
                Send(editor, Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
            if (stored != state)
                Send(editor, Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line), state);
            p = next;
            if (line++ >= lastLine && stored == state) {
                more = false;
                break;
            }
        }
        const auto styled = static_cast<std::size_t>(p - base);
        Send(editor, Sci::SCI_STARTSTYLING, static_cast<unsigned long>(position));
        editor.SendScintilla(Sci::SCI_SETSTYLINGEX, styled, m_styleBytes.data());
        markUrls(editor, static_cast<int>(position), base, styled);
        position += static_cast<long>(styled);
    }
}

void TsqlLexer::markUrls(QsciScintilla& editor, int position, const char* text,
                         std::size_t length) {
    const std::string_view view(text, length);
    Send(editor, Sci::SCI_SETINDICATORCURRENT, UrlIndicator);
    Send(editor, Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(position),
         static_cast<long>(length));
    std::size_t hit = view.find("://");
    while (hit != std::string_view::npos) {
        std::size_t from = hit;
        while (from > 0 && IsAsciiLetter(static_cast<unsigned char>(view[from - 1])))
            --from;
        std::size_t to = hit + 3;
        if (IsWebScheme(view.substr(from, hit - from))) {
            while (to < length && !IsUrlEnd(static_cast<unsigned char>(view[to])))
                ++to;
            // Sentence punctuation after an address is not part of it.
            while (to > hit + 3 && std::string_view(".,;:!?").find(view[to - 1]) != view.npos)
                --to;
            if (to > hit + 3)
                Send(editor, Sci::SCI_INDICATORFILLRANGE,
                     static_cast<unsigned long>(position) + from, static_cast<long>(to - from));
        }
        hit = view.find("://", to);
    }
}

TsqlLexer& SharedTsqlLexer() {
    static QPointer<TsqlLexer> lexer;
    if (lexer.isNull())
        lexer = new TsqlLexer(QCoreApplication::instance());
    return *lexer;
}

} // namespace vorn

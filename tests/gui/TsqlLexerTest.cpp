#include "widgets/TsqlLexer.h"
#include "widgets/SyntaxEditor.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <cstdlib>
#include <memory>
#include <string>

using namespace vorn;

namespace {

using Sci = QsciScintillaBase;

// One letter per token class, so a line's styles read like the line itself.
constexpr char ClassLetters[] = "._csifnvgtTKAMSDY";

void StyleAll(QsciScintilla& editor) {
    editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
}

// The style of every byte of [from, to) as class letters.
std::string Styles(const QsciScintilla& editor, long from, long to) {
    std::string letters;
    for (long pos = from; pos < to; ++pos) {
        const long style =
            editor.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos));
        letters += style >= 0 && style < 17 ? ClassLetters[style] : '?';
    }
    return letters;
}

std::string LineStyles(const QsciScintilla& editor, int line) {
    const long start =
        editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long end =
        editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    return Styles(editor, start, end);
}

long LineState(const QsciScintilla& editor, int line) {
    return editor.SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
}

// The editor keeps a Qt font weight, which Scintilla's own bold flag does not reflect.
bool StyleBold(const QsciScintilla& editor, int style) {
    return std::abs(editor.SendScintilla(Sci::SCI_STYLEGETWEIGHT,
                                         static_cast<unsigned long>(style))) >= QFont::DemiBold;
}

long BgrOf(const QColor& c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

// Each test gets its own lexer unless it is about the shared one.
struct Fixture {
    TsqlLexer lexer;
    TSyntaxEditor editor{lexer, nullptr};
};

} // namespace

TEST(TsqlLexer, ColoursEveryTokenClassOfALine) {
    struct Case {
        const char* text;
        const char* styles;
    };
    const Case cases[] = {
        {"SELECT @x, @@ROWCOUNT FROM #t, ##g", "KKKKKK_vv._gggggggggg_KKKK_tt._TTT"},
        {"select 'it''s' + \"q\" -- rest 'x'", "KKKKKK_sssssss_._sss_ccccccccccc"},
        {"Select 12 1.5 2e3 x_1 SUM(a) GETDATE", "KKKKKK_ii_fff_fff_nnn_AAA.n._DDDDDDD"},
        {"\tabs(1)/**/upper", ".MMM.i.ccccSSSSS"},
        {"'left open", "ssssssssss"},
    };
    Fixture f;
    for (const Case& c : cases) {
        f.editor.setText(QString::fromUtf8(c.text));
        StyleAll(f.editor);
        EXPECT_EQ(LineStyles(f.editor, 0), c.styles) << c.text;
    }
}

TEST(TsqlLexer, BlockCommentOverSeveralLinesKeepsItsStateAcrossLines) {
    Fixture f;
    // Mixed line ends: Scintilla counts "\r\n", "\n" and "\r" alike.
    f.editor.setText(QStringLiteral("go /* one\r\ntwo\nthree\rend */ go\n-- x\nselect"));
    StyleAll(f.editor);
    EXPECT_EQ(LineStyles(f.editor, 0), "nn_cccccc");
    EXPECT_EQ(LineStyles(f.editor, 1), "ccc");
    EXPECT_EQ(LineStyles(f.editor, 2), "ccccc");
    EXPECT_EQ(LineStyles(f.editor, 3), "cccccc_nn");
    EXPECT_EQ(LineStyles(f.editor, 4), "cccc");
    EXPECT_EQ(LineStyles(f.editor, 5), "KKKKKK"); // the line comment ended with its line
    EXPECT_EQ(LineState(f.editor, 0), scomment2);
    EXPECT_EQ(LineState(f.editor, 2), scomment2);
    EXPECT_EQ(LineState(f.editor, 3), snormal);
    EXPECT_EQ(LineState(f.editor, 4), snormal);
}

TEST(TsqlLexer, OpeningAndClosingACommentRestylesTheLinesBelow) {
    Fixture f;
    f.editor.setText(QStringLiteral("select 1\nselect 2\nselect 3\nselect 4"));
    StyleAll(f.editor);
    ASSERT_EQ(LineStyles(f.editor, 3), "KKKKKK_i");

    // Only the edited line is asked for; the lines below follow because its end state changed.
    const auto styleFirstLine = [&f] {
        const long end = f.editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0UL);
        f.editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, end);
    };
    f.editor.insertAt(QStringLiteral("/*"), 0, 0);
    styleFirstLine();
    EXPECT_EQ(LineStyles(f.editor, 0), "cccccccccc");
    EXPECT_EQ(LineStyles(f.editor, 3), "cccccccc");
    EXPECT_EQ(LineState(f.editor, 3), scomment2);

    f.editor.insertAt(QStringLiteral("*/"), 0, 10);
    styleFirstLine();
    EXPECT_EQ(LineStyles(f.editor, 0), "cccccccccccc");
    EXPECT_EQ(LineStyles(f.editor, 1), "KKKKKK_i");
    EXPECT_EQ(LineStyles(f.editor, 3), "KKKKKK_i");
    EXPECT_EQ(LineState(f.editor, 3), snormal);
}

TEST(TsqlLexer, LongDocumentsAreStyledPieceByPieceWithTheStateCarriedOver) {
    Fixture f;
    QString text = QStringLiteral("/* long\n");
    for (int i = 0; i < 40000; ++i) // about 400 KB, more than one piece of text
        text += QStringLiteral("select 1\n");
    text += QStringLiteral("*/ select");
    f.editor.setText(text);
    StyleAll(f.editor);
    const int last = f.editor.lines() - 1;
    EXPECT_EQ(LineStyles(f.editor, last - 1), "cccccccc");
    EXPECT_EQ(LineStyles(f.editor, last), "cc_KKKKKK");

    // Removing the opening mark and styling its line alone restyles the whole document below.
    f.editor.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 2L);
    f.editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, 5L);
    EXPECT_EQ(LineStyles(f.editor, 0), "_nnnn");
    EXPECT_EQ(LineStyles(f.editor, last - 1), "KKKKKK_i");
    EXPECT_EQ(LineStyles(f.editor, last), ".._KKKKKK");
}

TEST(TsqlLexer, NonAsciiTextIsStyledAtItsBytePositions) {
    Fixture f;
    // ü is two bytes, € three, 𝄞 four (a surrogate pair in UTF-16); malformed bytes never get here
    // because the editor holds valid UTF-8.
    f.editor.setText(QStringLiteral("select N'ü€𝄞' as n, ä -- ö\nselect"));
    StyleAll(f.editor);
    const std::string expected = std::string("KKKKKK_n") + std::string(1 + 2 + 3 + 4 + 1, 's') +
                                 "_KK_n._" + std::string(2, '.') + "_" + std::string(3 + 2, 'c');
    EXPECT_EQ(LineStyles(f.editor, 0), expected);
    EXPECT_EQ(LineStyles(f.editor, 1), "KKKKKK");
}

TEST(TsqlLexer, MarksWebAddresses) {
    Fixture f;
    const QString text = QStringLiteral("-- see https://example.com/a?b=1. and x://y, 'ftp://h/f'");
    f.editor.setText(text);
    StyleAll(f.editor);
    const auto marked = [&f](qsizetype pos) {
        return f.editor.SendScintilla(Sci::SCI_INDICATORVALUEAT, TsqlLexer::UrlIndicator,
                                      static_cast<long>(pos)) != 0;
    };
    const qsizetype http = text.indexOf(u"https");
    EXPECT_FALSE(marked(http - 1));
    EXPECT_TRUE(marked(http));
    EXPECT_TRUE(marked(text.indexOf(u"=1")));
    EXPECT_FALSE(marked(text.indexOf(u". and"))); // trailing punctuation stays outside
    EXPECT_FALSE(marked(text.indexOf(u"x://")));  // not a web scheme
    EXPECT_TRUE(marked(text.indexOf(u"ftp")));
    EXPECT_FALSE(marked(text.lastIndexOf(u'\'')));

    // A scheme edited into something else loses the mark that the edit stretched.
    f.editor.insertAt(QStringLiteral("x"), 0, static_cast<int>(http + 5));
    StyleAll(f.editor);
    EXPECT_FALSE(marked(http));
    EXPECT_FALSE(marked(text.indexOf(u"=1") + 1));
}

TEST(TsqlLexer, SharedLexerShowsAStyleChangeInEveryEditorAtOnce) {
    TsqlLexer& shared = SharedTsqlLexer();
    const TTsqlStyles saved = shared.styles();
    auto first = std::make_unique<TSyntaxEditor>();
    TSyntaxEditor second;
    EXPECT_EQ(first->lexer(), &shared);
    EXPECT_EQ(second.lexer(), &shared);
    // The designed colours arrive in the editors.
    EXPECT_EQ(second.SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(tcomment)),
              BgrOf(QColor(0x00, 0x80, 0x00)));
    EXPECT_TRUE(
        second.SendScintilla(Sci::SCI_STYLEGETITALIC, static_cast<unsigned long>(tcomment)));

    TTsqlStyles changed = saved;
    changed[tcomment].Foreground = RgbColor(0xC0, 0x10, 0x20);
    changed[tcomment].Bold = true;
    shared.setStyles(changed);
    for (const QsciScintilla* e :
         {static_cast<QsciScintilla*>(first.get()), static_cast<QsciScintilla*>(&second)}) {
        EXPECT_EQ(e->SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(tcomment)),
                  BgrOf(QColor(0xC0, 0x10, 0x20)));
        EXPECT_TRUE(StyleBold(*e, tcomment));
    }

    // Each editor is styled in its own document, and one going away leaves the other working.
    first->setText(QStringLiteral("-- one"));
    second.setText(QStringLiteral("select two"));
    StyleAll(*first);
    StyleAll(second);
    EXPECT_EQ(LineStyles(*first, 0), "cccccc");
    EXPECT_EQ(LineStyles(second, 0), "KKKKKK_nnn");
    first.reset();
    second.setText(QStringLiteral("/* three */"));
    StyleAll(second);
    EXPECT_EQ(LineStyles(second, 0), "ccccccccccc");

    shared.setStyles(saved);
    EXPECT_FALSE(StyleBold(second, tcomment));
}

TEST(TsqlLexer, SystemColoursFollowThePalette) {
    Fixture f;
    TTsqlStyles styles;
    styles[tstring].Background = clWindow;
    styles[tstring].Foreground = static_cast<TColor>(0xFF000008); // the window text colour
    f.lexer.setStyles(styles);
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(f.editor.SendScintilla(Sci::SCI_STYLEGETBACK, static_cast<unsigned long>(tstring)),
              BgrOf(palette.color(QPalette::Base)));
    EXPECT_EQ(f.editor.SendScintilla(Sci::SCI_STYLEGETFORE, static_cast<unsigned long>(tstring)),
              BgrOf(palette.color(QPalette::Text)));
}

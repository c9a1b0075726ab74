/*
 * Tests that ApplyEditorOptions carries each stored editor setting onto a TSyntaxEditor and its
 * lexer. Each test writes values into the fixture's storage, re-applies them, and then reads the
 * result back from the widget, the lexer or Scintilla messages. The areas covered are behaviour
 * flags, undo grouping, trailing blanks, tab width, fonts and margins, key schemes and
 * block-selection keys. Every apply() reads the whole storage, so values written by earlier steps
 * in a test stay in force for later steps.
 */
#include "widgets/EditorOptions.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "support/TestEnv.h"
#include "widgets/SyntaxEditor.h"
#include "widgets/TsqlLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace vorn;

namespace {

using Sci = QsciScintillaBase;

// Members are built in declaration order: the scoped home comes before the storage file placed
// inside it, and the lexer comes before the editor that is built over it.
class EditorOptions : public ::testing::Test {
protected:
    test::ScopedVornHome home;
    TvnStorage storage{home.file(QStringLiteral("VORN_SS.INI"))};
    TsqlLexer lexer;
    TSyntaxEditor editor{lexer, nullptr};

    void apply() { ApplyEditorOptions(storage, editor); }
    // Writes the whole flag word at once, so any bit not in flags is cleared for this apply.
    void applyFlags(qint32 flags) {
        storage.Write(Settings::EasyEditSourceOpts, flags);
        apply();
    }
    void applyScheme(int scheme) {
        storage.Write(Settings::KeyMapping, scheme);
        apply();
    }
    // wParam defaults to 0, which lets getter messages be sent with just their message number.
    long send(unsigned int message, unsigned long wParam = 0) const {
        return editor.SendScintilla(message, wParam);
    }
    // Returns 0 when no command is bound to the key, so an unbound key compares equal to 0 in the
    // scheme tests.
    int boundCommand(int key) const {
        const QsciCommand* c = editor.standardCommands()->boundTo(key);
        return c ? static_cast<int>(c->command()) : 0;
    }
};

// Folds a modifier and key into the single int that standardCommands()->boundTo() takes.
constexpr int Key(QKeyCombination k) {
    return k.toCombined();
}

} // namespace

TEST_F(EditorOptions, EachBehaviourFlagSwitchesItsEditorSetting) {
    struct Case {
        TEasyEditOption bit;
        std::function<bool(const TSyntaxEditor&)> on;
    };
    const Case cases[] = {
        {eoAutoIndent, [](const TSyntaxEditor& e) { return e.autoIndent(); }},
        {eoBackspaceUnindents, [](const TSyntaxEditor& e) { return e.backspaceUnindents(); }},
        {eoUseTabCharacter, [](const TSyntaxEditor& e) { return e.indentationsUseTabs(); }},
        {eoSmartTab, [](const TSyntaxEditor& e) { return e.tabIndents(); }},
        {eoCursorBeyondEof,
         [](const TSyntaxEditor& e) { return e.SendScintilla(Sci::SCI_GETENDATLASTLINE) == 0; }},
        {eoCursorBeyondEol,
         [](const TSyntaxEditor& e) {
             return (e.SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS) & Sci::SCVS_USERACCESSIBLE) !=
                    0;
         }},
    };
    for (const Case& c : cases) {
        // Only this bit is set, so the setting must turn on from its own bit alone.
        applyFlags(c.bit);
        EXPECT_TRUE(c.on(editor)) << "bit " << c.bit << " set";
        // 1023 sets the low ten bits; clearing c.bit leaves every other flag in that range on, so
        // the setting must turn off although its neighbours are set.
        applyFlags(1023 & ~c.bit);
        EXPECT_FALSE(c.on(editor)) << "bit " << c.bit << " cleared";
    }
    // Undo is always on, whatever turned it off.
    editor.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    // Flags 0 clears every behaviour bit, so no flag can account for undo being back on.
    applyFlags(0);
    EXPECT_TRUE(send(Sci::SCI_GETUNDOCOLLECTION));
}

TEST_F(EditorOptions, GroupUndoDecidesWhetherTypingIsUndoneAtOnce) {
    for (const bool group : {true, false}) {
        // Undo grouping is the only flag under test, so auto-indent and the other behaviours stay
        // off.
        applyFlags(group ? eoGroupUndo : 0);
        editor.setText(QString());
        // Emptying the undo buffer after setText keeps the clearing out of the undo history, so
        // the single undo below sees only the typed keys.
        editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
        QTest::keyClicks(&editor, QStringLiteral("abc"));
        ASSERT_EQ(editor.text(), QStringLiteral("abc"));
        editor.undo();
        // Grouped, the three keystrokes undo as one step and leave an empty text; ungrouped, only
        // the last typed "c" is undone.
        EXPECT_EQ(editor.text(), group ? QString() : QStringLiteral("ab")) << group;
    }
}

TEST_F(EditorOptions, TrailingBlanksAreRemovedOnEnterUnlessKept) {
    for (const bool keep : {false, true}) {
        // Auto-indent is needed so the new line repeats the two leading blanks, which shows the
        // leading blanks survive while the trailing ones are removed.
        applyFlags(eoAutoIndent | (keep ? eoKeepTrailingBlanks : 0));
        editor.setText(QString());
        QTest::keyClicks(&editor, QStringLiteral("  abc   "));
        QTest::keyClick(&editor, Qt::Key_Return);
        QTest::keyClicks(&editor, QStringLiteral("x"));
        EXPECT_EQ(editor.text(),
                  keep ? QStringLiteral("  abc   \n  x") : QStringLiteral("  abc\n  x"))
            << keep;
        if (!keep) { // the newline and the removed blanks are one undo step
            // The first undo removes the typed "x"; the second undoes the Return.
            editor.undo();
            editor.undo();
            EXPECT_EQ(editor.text(), QStringLiteral("  abc   "));
        }
    }
}

TEST_F(EditorOptions, TabStopsGiveTheTabWidth) {
    // Expected widths are the first listed stop, with blanks or a comma as separators. Empty,
    // non-numeric, zero or negative input expects the fallback 8.
    const std::pair<const char*, int> cases[] = {
        {"8", 8}, {"4 8 12", 4}, {"3,6", 3}, {" 2 ", 2}, {"", 8}, {"x", 8}, {"0", 8}, {"-4", 8},
    };
    for (const auto& [stops, width] : cases) {
        EXPECT_EQ(TabWidthFromStops(QString::fromLatin1(stops)), width) << stops;
    }
    storage.Write(Settings::TabStops, QStringLiteral("4 8 12"));
    apply();
    EXPECT_EQ(editor.tabWidth(), 4);
}

TEST_F(EditorOptions, IndentFontMarginAndGutterFollowTheSettings) {
    // With nothing written, storage yields the defaults: indent 2, tab 8, an edge line at column
    // 80 and a 32-pixel gutter showing line numbers.
    apply(); // the defaults
    EXPECT_EQ(editor.indentationWidth(), 2);
    EXPECT_EQ(editor.tabWidth(), 8);
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);
    EXPECT_EQ(editor.edgeColumn(), 80);
    EXPECT_EQ(editor.marginWidth(0), 32);
    EXPECT_TRUE(editor.marginLineNumbers(0));
    // The default name is not installed here: the packaged monospace font stands in.
    EXPECT_EQ(lexer.font(tcomment).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(lexer.font(tcomment).pointSize(), 10);

    storage.Write(Settings::BlockIndent, 4);
    storage.Write(Settings::FontName, QStringLiteral("DejaVu Sans Mono"));
    storage.Write(Settings::FontSize, 13);
    storage.Write(Settings::FontBold, true);
    // RightMargin false must switch the edge off yet still store the 100 column; Gutter false must
    // give margin 0 instead of 50.
    storage.Write(Settings::RightMargin, false);
    storage.Write(Settings::RightMarginSize, 100);
    storage.Write(Settings::Gutter, false);
    storage.Write(Settings::GutterWidth, 50);
    apply();
    EXPECT_EQ(editor.indentationWidth(), 4);
    EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeNone);
    EXPECT_EQ(editor.edgeColumn(), 100);
    EXPECT_EQ(editor.marginWidth(0), 0);
    // Covers three lexer styles, because the font settings must reach every style and not only the
    // default one.
    for (const int style : {int(tnone), int(tcomment), int(ttsqlresword)}) {
        const QFont font = lexer.font(style);
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans Mono")) << style;
        EXPECT_EQ(font.pointSize(), 13) << style;
        EXPECT_TRUE(font.bold()) << style;
        // The weight is compared through its absolute value against DemiBold as a lower bound, so
        // any bold weight passes.
        EXPECT_GE(std::abs(editor.SendScintilla(Sci::SCI_STYLEGETWEIGHT,
                                                static_cast<unsigned long>(style))),
                  QFont::DemiBold); // the editor keeps Qt's weight
    }
    EXPECT_TRUE(lexer.font(tcomment).italic()); // the style's own font style stays

    // Turning the gutter back on restores the stored width of 50, and turning bold off must reach
    // the styles again.
    storage.Write(Settings::Gutter, true);
    storage.Write(Settings::FontBold, false);
    apply();
    EXPECT_EQ(editor.marginWidth(0), 50);
    EXPECT_FALSE(lexer.font(ttsqlresword).bold());
}

TEST_F(EditorOptions, KeySchemesBindTheirKeysAndDefaultUnbindsThem) {
    struct Case {
        int scheme;
        int key;
        QsciCommand::Command command;
    };
    const Case cases[] = {
        {kmClassic, Key(Qt::ControlModifier | Qt::Key_E), QsciCommand::LineUp},
        {kmClassic, Key(Qt::ControlModifier | Qt::Key_Y), QsciCommand::LineDelete},
        {kmBrief, Key(Qt::AltModifier | Qt::Key_D), QsciCommand::LineDelete},
        {kmBrief, Key(Qt::AltModifier | Qt::Key_U), QsciCommand::Undo},
        {kmEpsilon, Key(Qt::ControlModifier | Qt::Key_F), QsciCommand::CharRight},
        {kmEpsilon, Key(Qt::ControlModifier | Qt::Key_K), QsciCommand::DeleteLineRight},
        {kmEpsilon, Key(Qt::AltModifier | Qt::Key_B), QsciCommand::WordLeft},
        {kmVisualStudio, Key(Qt::AltModifier | Qt::Key_Up), QsciCommand::MoveSelectedLinesUp},
    };
    // A second editor that never has options applied gives the stock bindings that kmDefault is
    // expected to restore.
    TSyntaxEditor fresh{lexer, nullptr};
    for (const Case& c : cases) {
        applyScheme(c.scheme);
        EXPECT_EQ(boundCommand(c.key), c.command) << c.scheme << " " << c.key;
        // Going back to kmDefault must restore the stock command for the key, or no binding (0) if
        // the stock editor has none.
        applyScheme(kmDefault);
        const QsciCommand* original = fresh.standardCommands()->boundTo(c.key);
        EXPECT_EQ(boundCommand(c.key), original ? static_cast<int>(original->command()) : 0)
            << c.scheme << " " << c.key;
    }
    // Switching between schemes keeps the default keys that neither scheme takes.
    applyScheme(kmEpsilon);
    // Epsilon binds Ctrl+F to CharRight. After switching to Classic, Ctrl+F must be back to its
    // stock WordRight, and Right and Ctrl+Insert must keep their stock commands.
    applyScheme(kmClassic);
    EXPECT_EQ(boundCommand(Key(Qt::ControlModifier | Qt::Key_F)), QsciCommand::WordRight);
    EXPECT_EQ(boundCommand(Key(Qt::Key_Right)), QsciCommand::CharRight);
    EXPECT_EQ(boundCommand(Key(Qt::ControlModifier | Qt::Key_Insert)), QsciCommand::SelectionCopy);
    // After kmOther, every command's key and alternate key must match the stock editor, one
    // command at a time.
    applyScheme(kmOther);
    for (QsciCommand* c : editor.standardCommands()->commands()) {
        const QsciCommand* f = fresh.standardCommands()->find(c->command());
        EXPECT_EQ(c->key(), f->key()) << c->description().toStdString();
        EXPECT_EQ(c->alternateKey(), f->alternateKey()) << c->description().toStdString();
    }
}

TEST_F(EditorOptions, BlockKeysSwitchTheSelectionMode) {
    editor.setText(QStringLiteral("first line\nsecond line"));
    const auto mode = [this] { return send(Sci::SCI_GETSELECTIONMODE); };
    const auto extending = [this] { return send(Sci::SCI_GETMOVEEXTENDSSELECTION) != 0; };

    applyScheme(kmBrief);
    // In Brief, Alt+L starts a line-mode selection that grows as the caret moves, so one Down
    // press covers both whole lines.
    QTest::keyClick(&editor, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(mode(), Sci::SC_SEL_LINES);
    QTest::keyClick(&editor, Qt::Key_Down);
    EXPECT_EQ(editor.selectedText(), QStringLiteral("first line\nsecond line"));
    // A second Alt+L closes the block: moving no longer extends it.
    QTest::keyClick(&editor, Qt::Key_L, Qt::AltModifier);
    EXPECT_FALSE(extending());
    QTest::keyClick(&editor, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(mode(), Sci::SC_SEL_RECTANGLE);

    // Classic: a Ctrl+K chord, with or without Ctrl on the second key.
    applyScheme(kmClassic);
    // Cancel drops the selection left by the Brief steps before the Classic chord is tried.
    editor.SendScintilla(Sci::SCI_CANCEL);
    editor.setCursorPosition(0, 0);
    QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
    // The second key of the chord is pressed without Ctrl; the Ctrl+K Ctrl+K press below uses it
    // with Ctrl.
    QTest::keyClick(&editor, Qt::Key_B);
    EXPECT_EQ(mode(), Sci::SC_SEL_STREAM);
    EXPECT_TRUE(extending());
    QTest::keyClick(&editor, Qt::Key_D, Qt::ControlModifier); // caret right
    QTest::keyClick(&editor, Qt::Key_D, Qt::ControlModifier);
    // Ctrl+K Ctrl+K ends extension and keeps the two characters that the Ctrl+D presses covered.
    QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(extending());
    EXPECT_EQ(editor.selectedText(), QStringLiteral("fi"));
    QTest::keyClick(&editor, Qt::Key_K, Qt::ControlModifier);
    // Ctrl+K then Y deletes the marked block "fi".
    QTest::keyClick(&editor, Qt::Key_Y);
    EXPECT_EQ(editor.text(), QStringLiteral("rst line\nsecond line"));

    // Epsilon: Ctrl+Space sets the mark.
    applyScheme(kmEpsilon);
    editor.setCursorPosition(0, 0);
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    // From the mark at column 0, Ctrl+E moves to the line end, so the selection is the whole first
    // line left after the deletion.
    QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(editor.selectedText(), QStringLiteral("rst line"));

    // The default scheme leaves these keys to the editor.
    applyScheme(kmDefault);
    editor.SendScintilla(Sci::SCI_CANCEL);
    // Sent twice so that, as the ASSERT below requires, move-extension is off before Alt+L is
    // pressed.
    editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, static_cast<unsigned long>(Sci::SC_SEL_STREAM));
    editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, static_cast<unsigned long>(Sci::SC_SEL_STREAM));
    ASSERT_FALSE(extending());
    // Under kmDefault, Alt+L must neither switch to line mode nor start extending.
    QTest::keyClick(&editor, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(mode(), Sci::SC_SEL_STREAM);
    EXPECT_FALSE(extending());
}

#include "widgets/EditorOptions.h"

#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "widgets/TsqlLexer.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QRegularExpression>

#include <span>
#include <vector>

namespace vorn {

namespace {

using Sci = QsciScintillaBase;
using Cmd = QsciCommand;

// Actions of the key schemes that Scintilla has no command for. They switch the selection mode,
// after which caret moves extend the selection until the same key is pressed again.
enum KeyAction : int {
    MarkStream = -1,  // a character block from the caret
    MarkLines = -2,   // whole lines
    MarkColumns = -3, // a column block
    EndMark = -4,     // stop extending, keep the block
};

constexpr int Key(QKeyCombination combination) {
    return combination.toCombined();
}
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Shift = Qt::ShiftModifier;

// One binding of a scheme: a key (or a two-key chord when `second` is set) and what it does,
// a Scintilla command or one of the KeyActions.
struct KeyBinding {
    int key;
    int second;
    int action;
};

// clang-format off
// Classic: the WordStar keys. The caret diamond and the single-key editing commands replace the
// desktop bindings of the same keys (copy, cut and paste stay on Ctrl+Ins, Shift+Del and
// Shift+Ins; undo on Alt+Backspace); block and quick commands are Ctrl+K and Ctrl+Q chords.
constexpr KeyBinding ClassicKeys[] = {
    {Key(Ctrl | Qt::Key_E), 0, Cmd::LineUp},
    {Key(Ctrl | Qt::Key_X), 0, Cmd::LineDown},
    {Key(Ctrl | Qt::Key_S), 0, Cmd::CharLeft},
    {Key(Ctrl | Qt::Key_D), 0, Cmd::CharRight},
    {Key(Ctrl | Qt::Key_A), 0, Cmd::WordLeft},
    {Key(Ctrl | Qt::Key_F), 0, Cmd::WordRight},
    {Key(Ctrl | Qt::Key_R), 0, Cmd::PageUp},
    {Key(Ctrl | Qt::Key_C), 0, Cmd::PageDown},
    {Key(Ctrl | Qt::Key_W), 0, Cmd::LineScrollUp},
    {Key(Ctrl | Qt::Key_Z), 0, Cmd::LineScrollDown},
    {Key(Ctrl | Qt::Key_G), 0, Cmd::Delete},
    {Key(Ctrl | Qt::Key_T), 0, Cmd::DeleteWordRight},
    {Key(Ctrl | Qt::Key_Y), 0, Cmd::LineDelete},
    {Key(Ctrl | Qt::Key_V), 0, Cmd::EditToggleOvertype},
    {Key(Ctrl | Qt::Key_Q), Key(Qt::Key_S), Cmd::Home},
    {Key(Ctrl | Qt::Key_Q), Key(Qt::Key_D), Cmd::LineEnd},
    {Key(Ctrl | Qt::Key_Q), Key(Qt::Key_R), Cmd::DocumentStart},
    {Key(Ctrl | Qt::Key_Q), Key(Qt::Key_C), Cmd::DocumentEnd},
    {Key(Ctrl | Qt::Key_Q), Key(Qt::Key_Y), Cmd::DeleteLineRight},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_B), MarkStream},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_K), EndMark},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_L), MarkLines},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_N), MarkColumns},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_Y), Sci::SCI_CLEAR},
    {Key(Ctrl | Qt::Key_K), Key(Qt::Key_H), Cmd::Cancel},
};

// BRIEF: Alt+letter commands. Alt+W (write) and Alt+X (exit) belong to the window, not the
// editor. The Home/End cycling (line, window, file) has no Scintilla command: Home and End go to
// the line's ends, Ctrl+Home/Ctrl+End keep the file's ends.
constexpr KeyBinding BriefKeys[] = {
    {Key(Alt | Qt::Key_M), 0, MarkStream},
    {Key(Alt | Qt::Key_A), 0, MarkStream},
    {Key(Alt | Qt::Key_L), 0, MarkLines},
    {Key(Alt | Qt::Key_C), 0, MarkColumns},
    {Key(Alt | Qt::Key_D), 0, Cmd::LineDelete},
    {Key(Alt | Qt::Key_K), 0, Cmd::DeleteLineRight},
    {Key(Alt | Qt::Key_U), 0, Cmd::Undo},
    {Key(Ctrl | Qt::Key_U), 0, Cmd::Redo},
    {Key(Alt | Qt::Key_I), 0, Cmd::EditToggleOvertype},
    {Key(Qt::Key_Insert), 0, Cmd::Paste},
    {Key(Qt::Key_Home), 0, Cmd::Home},
    {Key(Qt::Key_End), 0, Cmd::LineEnd},
};

// Epsilon: the Emacs keys. Ctrl+K deletes to the end of the line (Scintilla keeps no kill
// ring), Ctrl+W/Alt+W/Ctrl+Y cut, copy and paste, Ctrl+Space sets the mark.
constexpr KeyBinding EpsilonKeys[] = {
    {Key(Ctrl | Qt::Key_F), 0, Cmd::CharRight},
    {Key(Ctrl | Qt::Key_B), 0, Cmd::CharLeft},
    {Key(Ctrl | Qt::Key_N), 0, Cmd::LineDown},
    {Key(Ctrl | Qt::Key_P), 0, Cmd::LineUp},
    {Key(Ctrl | Qt::Key_A), 0, Cmd::Home},
    {Key(Ctrl | Qt::Key_E), 0, Cmd::LineEnd},
    {Key(Alt | Qt::Key_F), 0, Cmd::WordRight},
    {Key(Alt | Qt::Key_B), 0, Cmd::WordLeft},
    {Key(Ctrl | Qt::Key_D), 0, Cmd::Delete},
    {Key(Alt | Qt::Key_D), 0, Cmd::DeleteWordRight},
    {Key(Ctrl | Qt::Key_K), 0, Cmd::DeleteLineRight},
    {Key(Ctrl | Qt::Key_V), 0, Cmd::PageDown},
    {Key(Alt | Qt::Key_V), 0, Cmd::PageUp},
    {Key(Ctrl | Qt::Key_W), 0, Cmd::SelectionCut},
    {Key(Alt | Qt::Key_W), 0, Cmd::SelectionCopy},
    {Key(Ctrl | Qt::Key_Y), 0, Cmd::Paste},
    {Key(Ctrl | Qt::Key_G), 0, Cmd::Cancel},
    {Key(Ctrl | Qt::Key_Space), 0, MarkStream},
};

// Visual Studio: line cut and delete, case changes and moving lines. Commenting and the other
// Ctrl+K chords need a language service that a plain editor does not have.
constexpr KeyBinding VisualStudioKeys[] = {
    {Key(Ctrl | Qt::Key_L), 0, Cmd::LineCut},
    {Key(Ctrl | Shift | Qt::Key_L), 0, Cmd::LineDelete},
    {Key(Ctrl | Qt::Key_U), 0, Cmd::SelectionLowerCase},
    {Key(Ctrl | Shift | Qt::Key_U), 0, Cmd::SelectionUpperCase},
    {Key(Alt | Qt::Key_Up), 0, Cmd::MoveSelectedLinesUp},
    {Key(Alt | Qt::Key_Down), 0, Cmd::MoveSelectedLinesDown},
    {Key(Alt | Shift | Qt::Key_T), 0, Cmd::LineTranspose},
};
// clang-format on

// "Default" and "Other" (which names no keys of its own) use the editor's default bindings.
std::span<const KeyBinding> SchemeKeys(int scheme) {
    switch (scheme) {
    case kmClassic:
        return ClassicKeys;
    case kmBrief:
        return BriefKeys;
    case kmEpsilon:
        return EpsilonKeys;
    case kmVisualStudio:
        return VisualStudioKeys;
    default:
        return {};
    }
}

struct DefaultBinding {
    Cmd::Command command;
    int key;
    int alternateKey;
};

// The bindings a new editor starts with, read once from a scratch editor.
const std::vector<DefaultBinding>& DefaultBindings() {
    static const std::vector<DefaultBinding> bindings = [] {
        std::vector<DefaultBinding> list;
        QsciScintilla probe;
        for (const QsciCommand* c : probe.standardCommands()->commands())
            list.push_back({c->command(), c->key(), c->alternateKey()});
        return list;
    }();
    return bindings;
}

void BindKey(QsciCommandSet& commands, int key, Cmd::Command command) {
    if (QsciCommand* holder = commands.boundTo(key)) {
        if (holder->key() == key)
            holder->setKey(0);
        else
            holder->setAlternateKey(0);
    }
    QsciCommand* target = commands.find(command);
    if (!target)
        return;
    if (target->key() == 0)
        target->setKey(key);
    else
        target->setAlternateKey(key); // the default key stays; a default alternate gives way
}

int KeyOf(const QKeyEvent& event) {
    const auto modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                Qt::AltModifier | Qt::MetaModifier);
    return event.key() | static_cast<int>(modifiers.toInt());
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// The part of the options that Scintilla has no switch for, done on the editor's key presses:
// the scheme's chords and selection-mode keys, undo steps per key when group undo is off, and
// removing trailing blanks from a line left with Enter. One per editor, found by its name.
class EditorKeyHandler : public QObject {
public:
    static constexpr const char* Name = "vornEditorKeyHandler";

    explicit EditorKeyHandler(QsciScintilla& editor)
        : QObject(&editor)
        , m_editor(editor) {
        setObjectName(QLatin1String(Name));
        editor.installEventFilter(this);
    }

    void configure(int scheme, bool groupUndo, bool keepTrailingBlanks) {
        const auto keys = SchemeKeys(scheme);
        m_keys.assign(keys.begin(), keys.end());
        m_groupUndo = groupUndo;
        m_keepTrailingBlanks = keepTrailingBlanks;
        m_pending = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_editor)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // The scheme's own keys win over menu shortcuts while the editor has the focus.
            const int key = KeyOf(*static_cast<QKeyEvent*>(event));
            if (m_pending != 0 || findSingle(key) || isChordPrefix(key)) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = KeyOf(*keyEvent);
        if (IsModifierKey(keyEvent->key()))
            return false;
        if (m_pending != 0) {
            const int prefix = m_pending;
            m_pending = 0;
            // The second key of a chord counts with or without Ctrl held ("^K B" or "^K ^B").
            const int bare = key & ~static_cast<int>(Qt::ControlModifier);
            for (const KeyBinding& b : m_keys)
                if (b.key == prefix && (b.second == key || b.second == bare))
                    run(b.action);
            return true; // an unknown second key is swallowed, as the chord is
        }
        if (isChordPrefix(key)) {
            m_pending = key;
            return true;
        }
        if (const KeyBinding* b = findSingle(key); b && b->action < 0) {
            run(b->action);
            return true;
        }
        const bool enter = keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter;
        const bool trim = enter && !m_keepTrailingBlanks;
        if (m_groupUndo && !trim)
            return false;
        // Handle the key here, inside an undo action of its own: each key is then one undo step,
        // and the blanks removed after Enter go with it.
        m_editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
        const long line = m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                 m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
        event->accept();
        static_cast<QObject&>(m_editor).event(event);
        if (trim)
            trimTrailingBlanks(line);
        m_editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
        // A key the editor ignored (it did nothing with it) goes on to the editor's parents.
        return event->isAccepted();
    }

private:
    const KeyBinding* findSingle(int key) const {
        for (const KeyBinding& b : m_keys)
            if (b.key == key && b.second == 0)
                return &b;
        return nullptr;
    }
    bool isChordPrefix(int key) const {
        for (const KeyBinding& b : m_keys)
            if (b.key == key && b.second != 0)
                return true;
        return false;
    }

    void run(int action) {
        if (action >= 0) {
            m_editor.SendScintilla(static_cast<unsigned int>(action));
            return;
        }
        const long current = m_editor.SendScintilla(Sci::SCI_GETSELECTIONMODE);
        long mode = current;
        switch (action) {
        case MarkStream:
            mode = Sci::SC_SEL_STREAM;
            break;
        case MarkLines:
            mode = Sci::SC_SEL_LINES;
            break;
        case MarkColumns:
            mode = Sci::SC_SEL_RECTANGLE;
            break;
        case EndMark:
            if (!m_editor.SendScintilla(Sci::SCI_GETMOVEEXTENDSSELECTION))
                return;
            break;
        default:
            return;
        }
        // Setting a mode starts extending; setting the mode in force again stops it.
        m_editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, static_cast<unsigned long>(mode));
    }

    void trimTrailingBlanks(long line) {
        const long start =
            m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end =
            m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        long from = end;
        while (from > start) {
            const long c =
                m_editor.SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(from - 1));
            if (c != ' ' && c != '\t')
                break;
            --from;
        }
        if (from < end)
            m_editor.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(from),
                                   end - from);
    }

    QsciScintilla& m_editor;
    std::vector<KeyBinding> m_keys;
    int m_pending = 0;
    bool m_groupUndo = true;
    bool m_keepTrailingBlanks = true;
};

EditorKeyHandler& KeyHandler(QsciScintilla& editor) {
    auto* handler = editor.findChild<EditorKeyHandler*>(QLatin1String(EditorKeyHandler::Name),
                                                        Qt::FindDirectChildrenOnly);
    return handler ? *handler : *new EditorKeyHandler(editor);
}

} // namespace

QString EditorFontFamily(const QString& stored) {
    if (!stored.isEmpty() && QFontDatabase::hasFamily(stored))
        return stored;
    // A name from another system (the default among them) is not installed here; a font Qt
    // would substitute for it is proportional, which no code editor should be.
    const QString packaged = QStringLiteral("DejaVu Sans Mono");
    if (QFontDatabase::hasFamily(packaged))
        return packaged;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

int TabWidthFromStops(const QString& tabStops) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList items = tabStops.split(separators, Qt::SkipEmptyParts);
    bool ok = false;
    const int first = items.isEmpty() ? 0 : items.first().toInt(&ok);
    return ok && first > 0 ? first : 8;
}

void ApplyKeyMapping(QsciScintilla& editor, int scheme) {
    QsciCommandSet& commands = *editor.standardCommands();
    // Unbind everything first, so that restoring one command's key cannot take it from another
    // command that still holds it from the previous scheme.
    for (QsciCommand* c : commands.commands()) {
        c->setKey(0);
        c->setAlternateKey(0);
    }
    for (const DefaultBinding& d : DefaultBindings()) {
        if (QsciCommand* c = commands.find(d.command)) {
            c->setKey(d.key);
            c->setAlternateKey(d.alternateKey);
        }
    }
    for (const KeyBinding& b : SchemeKeys(scheme)) {
        if (b.second == 0 && b.action >= 0)
            BindKey(commands, b.key, static_cast<Cmd::Command>(b.action));
        else if (QsciCommand* holder = commands.boundTo(b.key)) {
            // A chord prefix or a selection key is handled before Scintilla sees it; unbinding
            // it keeps the command list honest about what the key does.
            if (holder->key() == b.key)
                holder->setKey(0);
            else
                holder->setAlternateKey(0);
        }
    }
}

// How each behaviour flag maps onto the editor:
//   1 auto indent mode        -> auto indent
//   2 backspace unindents     -> backspace unindents inside the indentation
//   4 use tab character       -> the Tab key and indentation insert tab characters
//   8 cursor through tabs     -> no Scintilla equivalent: the caret always steps over a tab as
//                                one character, whatever the bit says
//  16 optimal fill            -> no separate switch: indentation with tabs is always filled with
//                                the fewest tabs and spaces, so the bit rides on bit 4
//  32 smart tab               -> nearest: Tab inside the indentation indents to the next level
//  64 group undo              -> Scintilla merges runs of typing by itself; with the bit off
//                                every key press becomes an undo step of its own
// 128 cursor beyond EOF       -> nearest: the view scrolls past the last line
// 256 cursor beyond EOL       -> virtual space for the caret and for column blocks
// 512 keep trailing blanks    -> with the bit off, blanks at the end of a line are removed when
//                                Enter leaves it
// Undo and web address highlighting are always on.
void ApplyEditorOptions(const TvnStorage& storage, QsciScintilla& editor) {
    const qint32 flags = storage.Read(Settings::EasyEditSourceOpts);
    const auto has = [flags](TEasyEditOption bit) { return (flags & bit) != 0; };

    editor.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1UL);
    editor.SendScintilla(Sci::SCI_INDICSETSTYLE, TsqlLexer::UrlIndicator, Sci::INDIC_PLAIN);
    editor.SendScintilla(Sci::SCI_INDICSETFORE, TsqlLexer::UrlIndicator, QColor(Qt::blue));
    editor.SendScintilla(Sci::SCI_INDICSETHOVERSTYLE, TsqlLexer::UrlIndicator, Sci::INDIC_BOX);

    editor.setAutoIndent(has(eoAutoIndent));
    editor.setBackspaceUnindents(has(eoBackspaceUnindents));
    editor.setIndentationsUseTabs(has(eoUseTabCharacter));
    editor.setTabIndents(has(eoSmartTab));
    editor.SendScintilla(Sci::SCI_SETENDATLASTLINE, has(eoCursorBeyondEof) ? 0UL : 1UL);
    editor.SendScintilla(
        Sci::SCI_SETVIRTUALSPACEOPTIONS,
        has(eoCursorBeyondEol)
            ? static_cast<unsigned long>(Sci::SCVS_USERACCESSIBLE | Sci::SCVS_RECTANGULARSELECTION)
            : static_cast<unsigned long>(Sci::SCVS_NONE));

    // Scintilla knows one tab width; stops past the first are not kept per line, so "4 8 12"
    // and "4" behave alike.
    editor.setTabWidth(TabWidthFromStops(storage.Read(Settings::TabStops)));
    const int scheme = storage.Read(Settings::KeyMapping);
    ApplyKeyMapping(editor, scheme);
    KeyHandler(editor).configure(scheme, has(eoGroupUndo), has(eoKeepTrailingBlanks));
    editor.setIndentationWidth(std::max(1, storage.Read(Settings::BlockIndent)));

    QFont font(EditorFontFamily(storage.Read(Settings::FontName)),
               std::max(1, storage.Read(Settings::FontSize)));
    font.setBold(storage.Read(Settings::FontBold));
    editor.setFont(font);
    editor.setMarginsFont(font);
    if (auto* lexer = qobject_cast<TsqlLexer*>(editor.lexer()))
        lexer->setBaseFont(font); // shared: the font is one setting for every editor
    else if (QsciLexer* other = editor.lexer())
        other->setFont(font);

    editor.setEdgeMode(storage.Read(Settings::RightMargin) ? QsciScintilla::EdgeLine
                                                           : QsciScintilla::EdgeNone);
    editor.setEdgeColumn(std::max(0, storage.Read(Settings::RightMarginSize)));
    editor.setMarginType(0, QsciScintilla::NumberMargin);
    editor.setMarginLineNumbers(0, true);
    editor.setMarginWidth(
        0, storage.Read(Settings::Gutter) ? std::max(0, storage.Read(Settings::GutterWidth)) : 0);
}

} // namespace vorn

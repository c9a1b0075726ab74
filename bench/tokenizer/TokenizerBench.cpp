// Throughput of the T-SQL tokenizer, highlighting a ~10 MB generated script line by line with the
// state carried over, against QScintilla's built-in SQL lexer styling the same text in an
// offscreen editor. Both sides produce one style byte per character and a state per line.
//
//   bench_tokenizer [megabytes] [rounds]     (defaults: 10, 5)
#include "ScriptGenerator.h"
#include "core/TsqlTokenizer.h"

#include <QApplication>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace vorn;
using vorn::bench::GenerateScript;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Our side: every line tokenized from the previous line's end state, each token's class written
// into the style buffer, each line's end state kept, as the highlighter does.
double OurRound(const QString& text, std::vector<char>& styles,
                std::vector<std::uint8_t>& lineStates) {
    const auto start = Clock::now();
    const QChar* chars = text.constData();
    const qsizetype length = text.size();
    TTsqlState state = snormal;
    std::size_t line = 0;
    for (qsizetype begin = 0; begin <= length;) {
        qsizetype end = QStringView(text).indexOf(u'\n', begin);
        if (end < 0)
            end = length;
        char* lineStyles = styles.data() + begin;
        state = TokenizeTsqlLine(
            QStringView(chars + begin, end - begin), state, [lineStyles](const TTsqlToken& t) {
                std::memset(lineStyles + t.Start, t.Class, static_cast<std::size_t>(t.Length));
            });
        if (end < length)
            styles[static_cast<std::size_t>(end)] = twhitespace;
        lineStates[line++] = state;
        begin = end + 1;
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::string script = GenerateScript(static_cast<std::size_t>(megabytes * 1e6));
    const double mb = static_cast<double>(script.size()) / 1e6;
    const QString text = QString::fromLatin1(script.data(), static_cast<qsizetype>(script.size()));
    const auto lineCount =
        static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n')) + 1;
    std::printf("script: %.2f MB, %zu lines\n", mb, lineCount);

    std::vector<char> styles(script.size());
    std::vector<std::uint8_t> lineStates(lineCount);
    QsciScintilla editor;
    QsciLexerSQL lexer;
    editor.setLexer(&lexer);
    editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, script.c_str());

    // Rounds alternate between the two sides so that a busy machine slows both alike; the best
    // round of each side counts.
    double ours = 1e30;
    double theirs = 1e30;
    for (int r = 0; r < rounds; ++r) {
        ours = std::min(ours, OurRound(text, styles, lineStates));
        const auto start = Clock::now();
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        theirs = std::min(theirs, Seconds(start));
    }
    const auto comments =
        static_cast<std::size_t>(std::count(styles.begin(), styles.end(), tcomment));
    const long endStyled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    std::printf("ours:   best of %d rounds %.3f s  %.1f MB/s  (%zu comment characters)\n", rounds,
                ours, mb / ours, comments);
    std::printf("theirs: best of %d rounds %.3f s  %.1f MB/s  (styled to %ld of %zu bytes)\n",
                rounds, theirs, mb / theirs, endStyled, script.size());
    std::printf("ratio ours/theirs: %.2f\n", theirs / ours);
    editor.setLexer(nullptr);
    return 0;
}

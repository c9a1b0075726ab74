// Throughput of the syntax editor's T-SQL lexer against QScintilla's built-in SQL lexer, each
// styling the same ~10 MB generated script in an offscreen editor (two editors set up alike,
// one per lexer, so neither restyles after the other) from the first byte to the
// last (the whole document is requested, as when a large file is opened and scrolled to its
// end). Our side includes everything the editor pays for: fetching the text, tokenizing,
// storing line states, setting the style bytes and marking web addresses.
//
//   bench_lexer [megabytes] [rounds]     (defaults: 10, 5)
#include "ScriptGenerator.h"
#include "widgets/TsqlLexer.h"

#include <QApplication>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vorn;

namespace {

using Clock = std::chrono::steady_clock;
using Sci = QsciScintillaBase;

// Styles the whole document again; both lexers restyle everything they are asked for.
double StyleAll(QsciScintilla& editor) {
    const auto start = Clock::now();
    editor.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long CountStyle(const QsciScintilla& editor, int style, long step) {
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    long count = 0;
    for (long pos = 0; pos < length; pos += step)
        count +=
            editor.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) == style;
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::string script = bench::GenerateScript(static_cast<std::size_t>(megabytes * 1e6));
    const double mb = static_cast<double>(script.size()) / 1e6;

    TsqlLexer ourLexer;
    QsciScintilla ours;
    ours.setUtf8(true);
    ours.setLexer(&ourLexer);
    ours.SendScintilla(Sci::SCI_SETTEXT, 0UL, script.c_str());

    QsciLexerSQL theirLexer;
    QsciScintilla theirs;
    theirs.setUtf8(true);
    theirs.setLexer(&theirLexer);
    theirs.SendScintilla(Sci::SCI_SETTEXT, 0UL, script.c_str());
    std::printf("script: %.2f MB, %ld lines\n", mb, ours.SendScintilla(Sci::SCI_GETLINECOUNT));

    // Rounds alternate between the two sides so that a busy machine slows both alike; the best
    // round of each side counts.
    double ourBest = 1e30;
    double theirBest = 1e30;
    for (int r = 0; r < rounds; ++r) {
        ourBest = std::min(ourBest, StyleAll(ours));
        theirBest = std::min(theirBest, StyleAll(theirs));
    }
    const long length = ours.SendScintilla(Sci::SCI_GETLENGTH);
    std::printf("ours:   best of %d rounds %.3f s  %.1f MB/s  (styled to %ld of %ld bytes, "
                "~%ld comment bytes)\n",
                rounds, ourBest, mb / ourBest, ours.SendScintilla(Sci::SCI_GETENDSTYLED), length,
                CountStyle(ours, tcomment, 64) * 64);
    std::printf("theirs: best of %d rounds %.3f s  %.1f MB/s  (styled to %ld of %ld bytes)\n",
                rounds, theirBest, mb / theirBest, theirs.SendScintilla(Sci::SCI_GETENDSTYLED),
                length);
    std::printf("time ours/theirs: %.2f\n", ourBest / theirBest);
    ours.setLexer(nullptr);
    theirs.setLexer(nullptr);
    return 0;
}

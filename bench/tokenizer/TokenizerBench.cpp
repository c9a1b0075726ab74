// Throughput of the bare T-SQL tokenizer, highlighting a ~10 MB generated script line by line
// with the state carried over, as the highlighter does: each token's class written into a style
// buffer, each line's end state kept.
//
// The editor component's own SQL lexer runs only inside an editor, so it has no like-for-like
// partner here: bench_lexer compares the two lexers, each styling the same text in the same kind
// of editor. The partner here is the floor of the same pass: the same line walk writing the same
// style bytes and line states, without tokenizing. Their ratio is what tokenizing costs over
// touching every character once.
//
//   bench_tokenizer [megabytes] [rounds]     (defaults: 10, 5)
#include "ScriptGenerator.h"
#include "core/TsqlTokenizer.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// The partner: the same walk over the lines and the same writes, every character given one class
// and every line ending in the normal state.
double FloorRound(const QString& text, std::vector<char>& styles,
                  std::vector<std::uint8_t>& lineStates) {
    const auto start = Clock::now();
    const qsizetype length = text.size();
    std::size_t line = 0;
    for (qsizetype begin = 0; begin <= length;) {
        qsizetype end = QStringView(text).indexOf(u'\n', begin);
        if (end < 0)
            end = length;
        std::memset(styles.data() + begin, tidentifier, static_cast<std::size_t>(end - begin));
        if (end < length)
            styles[static_cast<std::size_t>(end)] = twhitespace;
        lineStates[line++] = snormal;
        begin = end + 1;
    }
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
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
    // Rounds alternate between the two sides so that a busy machine slows both alike; the best
    // round of each side counts.
    double ours = 1e30;
    double floor = 1e30;
    std::size_t comments = 0;
    std::size_t floorStyled = 0;
    for (int r = 0; r < rounds; ++r) {
        ours = std::min(ours, OurRound(text, styles, lineStates));
        comments = static_cast<std::size_t>(std::count(styles.begin(), styles.end(), tcomment));
        // The floor takes milliseconds, so one slice of a busy machine shows in a round of it:
        // it gets more rounds.
        for (int f = 0; f < 10; ++f)
            floor = std::min(floor, FloorRound(text, styles, lineStates));
        floorStyled =
            static_cast<std::size_t>(std::count(styles.begin(), styles.end(), tidentifier));
    }
    std::printf("ours: tokenizer, best of %d rounds     %.4f s  %6.1f MB/s  (%zu comment "
                "characters)\n",
                rounds, ours, mb / ours, comments);
    std::printf("partner: same pass without tokenizing %.4f s  %6.1f MB/s  (%zu characters "
                "styled)\n",
                floor, mb / floor, floorStyled);
    std::printf("time ours/partner: %.2f\n", ours / floor);
    std::printf("(the editor component's SQL lexer beside ours, both in an editor: bench_lexer)\n");
    return 0;
}

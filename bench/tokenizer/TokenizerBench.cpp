// Throughput of the T-SQL tokenizer, highlighting a ~10 MB generated script line by line with the
// state carried over, against QScintilla's built-in SQL lexer styling the same text in an
// offscreen editor. Both sides produce one style byte per character and a state per line.
//
//   bench_tokenizer [megabytes] [rounds]     (defaults: 10, 5)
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

namespace {

// A deterministic script with every kind of token: keywords of each list, names, variables,
// temp tables, strings with doubled quotes, integers, floats, line and block comments, tabs
// and bracketed names.
std::string GenerateScript(std::size_t bytes) {
    static const char* const reserved[] = {
        "SELECT", "FROM",    "WHERE", "INSERT", "INTO", "UPDATE", "SET",   "DELETE", "JOIN",
        "INNER",  "ON",      "AND",   "OR",     "NOT",  "NULL",   "ORDER", "BY",     "GROUP",
        "HAVING", "DECLARE", "BEGIN", "END",    "IF",   "ELSE",   "EXEC"};
    static const char* const functions[] = {
        "COUNT",  "SUM",   "AVG",       "STDEV",     "ABS",       "ROUND",    "FLOOR",    "POWER",
        "LTRIM",  "RTRIM", "SUBSTRING", "REPLACE",   "CHARINDEX", "DATEADD",  "DATEDIFF", "GETDATE",
        "ISNULL", "CAST",  "CONVERT",   "OBJECT_ID", "DB_NAME",   "USER_NAME"};
    static const char* const names[] = {"CustomerID", "OrderDate", "t",  "amount", "dbo",
                                        "Products",   "qty",       "x1", "_tmp",   "LineTotal"};
    std::mt19937 rng(20240601);
    auto pick = [&rng](const auto& list) {
        return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(rng)];
    };
    auto chance = [&rng](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
    };
    std::string out;
    out.reserve(bytes + 256);
    while (out.size() < bytes) {
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
            out += "-- ";
            out += pick(names);
            out += " is computed from [";
            out += pick(names);
            out += "] and 'quotes'\n";
            break;
        case 1:
            out += "/* block comment about ";
            out += pick(names);
            out += "\n * second line with * stars ** and / slashes\n */\n";
            break;
        default: {
            if (chance(30))
                out += '\t';
            out += pick(reserved);
            out += ' ';
            for (int i = std::uniform_int_distribution<int>(4, 12)(rng); i > 0; --i) {
                switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
                case 0:
                    out += pick(functions);
                    out += '(';
                    out += pick(names);
                    out += ')';
                    break;
                case 1:
                    out += '@';
                    out += pick(names);
                    break;
                case 2:
                    out += chance(20) ? "@@ROWCOUNT" : (chance(50) ? "#temp" : "##shared");
                    break;
                case 3:
                    out += chance(50) ? "'it''s a string'" : "N'text'";
                    break;
                case 4:
                    out += std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng));
                    break;
                case 5:
                    out += chance(50) ? "12.75" : "1.5e-3";
                    break;
                case 6:
                    out += '[';
                    out += pick(names);
                    out += "].[";
                    out += pick(names);
                    out += ']';
                    break;
                default:
                    out += chance(50) ? pick(reserved) : pick(names);
                    break;
                }
                out += chance(20) ? ", " : (chance(20) ? " = " : " ");
            }
            if (chance(15))
                out += " -- trailing note";
            out += '\n';
        }
        }
    }
    return out;
}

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

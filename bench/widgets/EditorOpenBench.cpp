// Opening a 10 MB T-SQL file into the syntax editor with highlighting on: the file read and
// decoded, its text set into a TSyntaxEditor (our lexer), the first screen painted (what the
// user waits for), then the whole text styled (what scrolling to the end costs). The partner is
// the same file in a plain editor component with its own SQL lexer, timed the same way.
//
//   bench_editor_open [megabytes] [rounds]     (defaults: 10, 3; best round of each side)
#include "../tokenizer/ScriptGenerator.h"
#include "widgets/SyntaxEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <Qsci/qscilexersql.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace vorn;

namespace {

struct Timing {
    double shownMs = 0;  // read, set and the first screen painted
    double styledMs = 0; // and every line styled
};

template <typename MakeEditor> Timing Open(const QString& path, MakeEditor make) {
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    const QString text = QString::fromUtf8(file.readAll());
    std::unique_ptr<QsciScintilla> editor = make();
    editor->resize(1000, 700);
    editor->setText(text);
    editor->show();
    editor->viewport()->repaint();
    Timing timing;
    timing.shownMs = double(clock.nsecsElapsed()) / 1e6;
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    timing.styledMs = double(clock.nsecsElapsed()) / 1e6;
    if (editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) <
        editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) {
        std::fprintf(stderr, "the text was not styled to its end\n");
        std::exit(1);
    }
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("VORN_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 10.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    const QString path = home.filePath(QStringLiteral("big.sql"));
    {
        const std::string script = bench::GenerateScript(std::size_t(megabytes * 1e6));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(script.data(), qint64(script.size())) != qint64(script.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("file: %.2f MB of T-SQL\n", double(QFile(path).size()) / 1e6);

    QsciLexerSQL theirLexer;
    Timing ours{1e30, 1e30};
    Timing theirs{1e30, 1e30};
    for (int r = 0; r < rounds; ++r) {
        const Timing our = Open(path, [] { return std::make_unique<TSyntaxEditor>(); });
        ours = {std::min(ours.shownMs, our.shownMs), std::min(ours.styledMs, our.styledMs)};
        const Timing their = Open(path, [&] {
            auto editor = std::make_unique<QsciScintilla>();
            editor->setUtf8(true);
            editor->setLexer(&theirLexer);
            return editor;
        });
        theirs = {std::min(theirs.shownMs, their.shownMs),
                  std::min(theirs.styledMs, their.styledMs)};
    }
    std::printf("ours (syntax editor, T-SQL lexer), best of %d: shown after %.0f ms, every line "
                "styled after %.0f ms\n",
                rounds, ours.shownMs, ours.styledMs);
    std::printf("partner (editor component, its SQL lexer): shown after %.0f ms, every line styled "
                "after %.0f ms\n",
                theirs.shownMs, theirs.styledMs);
    std::printf("time ours/theirs, shown: %.2f; styled: %.2f\n", ours.shownMs / theirs.shownMs,
                ours.styledMs / theirs.styledMs);
    return 0;
}

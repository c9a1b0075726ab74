#include "core/SqlBatch.h"

#include "core/CodeText.h"
#include "core/SqlScript.h"

namespace vorn {

namespace {

// GO ends a batch only alone on its line.
bool IsGoLine(const QString& text, const CodeToken& token) {
    if (!token.isWord(QLatin1StringView("GO")))
        return false;
    for (qsizetype i = token.start - 1; i >= 0 && text.at(i) != QLatin1Char('\n'); --i)
        if (!text.at(i).isSpace())
            return false;
    for (qsizetype i = token.end; i < text.size() && text.at(i) != QLatin1Char('\n'); ++i)
        if (!text.at(i).isSpace())
            return false;
    return true;
}

} // namespace

QList<SqlBatchPart> SplitSqlBatch(const QString& text) {
    QList<SqlBatchPart> parts;
    const QList<CodeToken> tokens = CodeTokens(text);
    int first = -1;
    int markers = 0;
    const auto finish = [&](int last) {
        if (first >= 0 && last >= first)
            parts.append(
                {text.mid(tokens.at(first).start, tokens.at(last).end - tokens.at(first).start),
                 markers});
        first = -1;
        markers = 0;
    };
    for (int i = 0; i < tokens.size(); ++i) {
        const CodeToken& t = tokens.at(i);
        if (t.isSymbol(u';') || IsGoLine(text, t)) {
            finish(i - 1);
            continue;
        }
        if (first < 0)
            first = i;
        if (t.isSymbol(u'?'))
            ++markers;
    }
    finish(int(tokens.size()) - 1);
    return parts;
}

QList<SqlScriptBatch> SplitSqlScript(const QString& text) {
    QList<SqlScriptBatch> batches;
    qsizetype begin = 0;
    qsizetype firstCode = -1;
    const auto finish = [&](qsizetype end) {
        // The batch keeps its comments; its line is the one its first code stands on.
        if (firstCode >= 0)
            batches.append({text.mid(begin, end - begin).trimmed(),
                            int(QStringView(text).left(firstCode).count(QLatin1Char('\n'))) + 1});
        firstCode = -1;
    };
    for (const CodeToken& t : CodeTokens(text)) {
        if (IsGoLine(text, t)) {
            finish(t.start);
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), t.end);
            begin = lineEnd < 0 ? text.size() : lineEnd + 1;
            continue;
        }
        if (firstCode < 0)
            firstCode = t.start;
    }
    finish(text.size());
    return batches;
}

} // namespace vorn

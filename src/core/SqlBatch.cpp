/*
 * Splits SQL text into batches at token boundaries from CodeTokens, so separators inside strings,
 * quoted names or comments never count. SplitSqlBatch cuts at ';' and at GO lines and counts the
 * '?' markers in each part. SplitSqlScript cuts only at GO lines, reads an optional repeat count
 * and records the line where each batch starts.
 */
#include "core/SqlBatch.h"

#include "core/CodeText.h"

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
        // When nothing lies between two separators, first stays -1, so "a;;b" gives two parts, not
        // three.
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

QList<SqlScriptBatch> SplitSqlScript(const QString& script) {
    QList<SqlScriptBatch> batches;
    // Strings, quoted names and comments are read as a server reads them, across line ends, so a
    // GO inside them is no token at all.
    const QList<CodeToken> tokens = CodeTokens(script);
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype end = script.indexOf(QLatin1Char('\n'), from);
        return end < 0 ? script.size() : end;
    };
    const auto lineOf = [&](qsizetype at) {
        return int(QStringView(script).left(at).count(QLatin1Char('\n'))) + 1;
    };
    qsizetype batchStart = 0;
    int firstOfBatch = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const CodeToken& t = tokens.at(i);
        if (!t.isWord(QLatin1StringView("GO")))
            continue;
        qsizetype lineStart = t.start;
        while (lineStart > 0 && script.at(lineStart - 1) != QLatin1Char('\n'))
            --lineStart;
        if (!script.mid(lineStart, t.start - lineStart).trimmed().isEmpty())
            continue;
        // After GO: an optional count, then blanks or a "--" comment to the line's end.
        const qsizetype end = lineEnd(t.end);
        qsizetype rest = t.end;
        int count = 1;
        int next = i + 1;
        if (next < tokens.size() && tokens.at(next).kind == CodeTokenKind::Number &&
            tokens.at(next).start < end) {
            bool ok = false;
            count = tokens.at(next).text.toInt(&ok);
            // A count that is zero, negative or unreadable makes this no GO line at all; the loop
            // moves on and the text stays in the current batch.
            if (!ok || count < 1)
                continue;
            rest = tokens.at(next).end;
            ++next;
        }
        const QString tail = script.mid(rest, end - rest).trimmed();
        if (!tail.isEmpty() && !tail.startsWith(QLatin1String("--")))
            continue;
        // With no tokens since the last GO there is nothing to run, so no empty batch is added.
        if (i > firstOfBatch) {
            QString text = script.mid(batchStart, lineStart - batchStart);
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            batches.append({text, count, lineOf(tokens.at(firstOfBatch).start)});
        }
        // The next batch starts after the GO line's newline. The count and any comment tokens on
        // that line are skipped so that none of them becomes the batch's first token.
        batchStart = end < script.size() ? end + 1 : end;
        while (next < tokens.size() && tokens.at(next).start < batchStart)
            ++next;
        firstOfBatch = next;
        // The loop's ++i then lands on next.
        i = next - 1;
    }
    if (firstOfBatch < tokens.size())
        batches.append({script.mid(batchStart), 1, lineOf(tokens.at(firstOfBatch).start)});
    return batches;
}

} // namespace vorn

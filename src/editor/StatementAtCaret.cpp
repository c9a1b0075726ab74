#include "editor/StatementAtCaret.h"

#include "core/QuoteName.h"
#include "core/SqlBatch.h"
#include "core/TsqlTokenizer.h"

namespace vorn {

namespace {

bool IsBlankLine(const QString& line) {
    return line.trimmed().isEmpty();
}

} // namespace

TStatementAtCaret GetStatementAtCaret(const QStringList& lines, int caretLine) {
    TStatementAtCaret result;
    if (caretLine < 0 || caretLine >= lines.size())
        return result;
    int first = caretLine;
    while (first >= 0 && !IsBlankLine(lines.at(first)))
        --first;
    QStringList paragraph;
    for (int i = first + 1; i < lines.size() && !IsBlankLine(lines.at(i)); ++i)
        paragraph << lines.at(i);
    if (paragraph.isEmpty())
        return result;

    TTsqlTokenizer tokens(paragraph);
    qsizetype line = 0;
    bool reservedSeen = false;
    for (bool more = tokens.First(); more; more = tokens.Next()) {
        if (tokens.Line() != line) {
            // A "--" comment ends with its line, so the next line's tokens never join it.
            result.Text += QLatin1Char(' ');
            line = tokens.Line();
        }
        if (tokens.TokenClass() == tcomment)
            continue;
        if (!reservedSeen && tokens.TokenClass() == ttsqlresword) {
            reservedSeen = true;
            result.IsQuery = tokens.TokenView().compare(u"SELECT", Qt::CaseInsensitive) == 0;
        }
        result.Text += tokens.TokenView();
    }
    return result;
}

QStringList SplitStatementWords(const QString& statement) {
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') && word.isEmpty()) {
            word += c;
            for (++i; i < statement.size(); ++i) {
                word += statement.at(i);
                if (statement.at(i) != QLatin1Char('\''))
                    continue;
                if (i + 1 < statement.size() && statement.at(i + 1) == QLatin1Char('\''))
                    word += statement.at(++i);
                else
                    break;
            }
            flush();
            continue;
        }
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char(',') ||
            c == QLatin1Char(';')) {
            flush();
            continue;
        }
        word += c;
    }
    flush();
    return words;
}

QStringList SplitScriptAtGo(const QString& script) {
    QStringList batches;
    for (const SqlScriptBatch& batch : SplitSqlScript(script))
        for (int i = 0; i < batch.count; ++i)
            batches << batch.text;
    return batches;
}

QString TypedUseDatabase(const QString& statement) {
    QString text = statement.trimmed();
    if (!text.startsWith(QStringLiteral("USE"), Qt::CaseInsensitive) || text.size() < 4 ||
        !(text.at(3).isSpace() || text.at(3) == QLatin1Char('[') || text.at(3) == QLatin1Char('"')))
        return {};
    text = text.mid(3).trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        const std::optional<QString> name = ReadQuotedName(text, 0, end);
        return name && text.mid(end).trimmed().isEmpty() ? *name : QString();
    }
    // A plain name is one word: what follows it is not part of the name.
    const QStringList words = SplitStatementWords(text);
    return words.isEmpty() ? QString() : words.first();
}

QString LoneUseDatabase(const QString& statement) {
    const QString name = TypedUseDatabase(statement);
    if (name.isEmpty())
        return {};
    QString rest = statement.trimmed().mid(3).trimmed();
    while (rest.endsWith(QLatin1Char(';')))
        rest.chop(1);
    rest = rest.trimmed();
    // A quoted name was read up to its end with nothing after it; a plain one is a single word.
    if (rest.startsWith(QLatin1Char('[')) || rest.startsWith(QLatin1Char('"')))
        return name;
    return SplitStatementWords(rest).size() == 1 ? name : QString();
}

bool StartsWithUse(const QString& statement) {
    const QStringList words = SplitStatementWords(statement);
    return !words.isEmpty() &&
           words.first().compare(QLatin1String("USE"), Qt::CaseInsensitive) == 0;
}

} // namespace vorn

/*
 * Quotes names for T-SQL text and removes that quoting again, also inside comma-separated lists.
 * ReadQuotedName does the scanning for both the bracket form and the double-quote form.
 * UnquoteName accepts its result only when the quote spans the whole text, and SplitNameList
 * leaves it to the tokenizer to find the commas that lie outside quoted names.
 */
#include "core/QuoteName.h"

#include "core/CodeText.h"

namespace vorn {

QString QuoteName(const QString& name) {
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted.append(QLatin1Char('['));
    for (const QChar c : name) {
        quoted.append(c);
        // Example: "a]b" becomes "[a]]b]".
        if (c == QLatin1Char(']'))
            quoted.append(c);
    }
    quoted.append(QLatin1Char(']'));
    return quoted;
}

std::optional<QString> ReadQuotedName(const QString& text, qsizetype pos, qsizetype& end) {
    if (pos < 0 || pos >= text.size())
        return std::nullopt;
    QChar close;
    if (text.at(pos) == QLatin1Char('['))
        close = QLatin1Char(']');
    else if (text.at(pos) == QLatin1Char('"'))
        close = QLatin1Char('"');
    else
        return std::nullopt;
    QString name;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text.at(i) != close) {
            name.append(text.at(i));
            continue;
        }
        // A doubled closing character stands for one literal character: in "[a]]b]" the pair adds
        // one "]" and scanning goes on.
        if (i + 1 < text.size() && text.at(i + 1) == close) {
            name.append(close);
            ++i;
            continue;
        }
        // end is written only on success; when the result is nullopt, the caller's value is left
        // unchanged.
        end = i + 1;
        return name;
    }
    return std::nullopt;
}

QString UnquoteName(const QString& text) {
    qsizetype end = 0;
    // "[a]x" reads as "a", but end stops before "x", so the text comes back unchanged.
    if (const auto name = ReadQuotedName(text, 0, end); name && end == text.size())
        return *name;
    return text;
}

QStringList SplitNameList(const QString& text) {
    // The tokens find the separating commas: a comma inside a quoted name, a string or a
    // comment is part of that token, not a separator.
    QStringList names;
    qsizetype itemStart = 0;
    const auto finish = [&](qsizetype itemEnd) {
        const QString item = UnquoteName(text.mid(itemStart, itemEnd - itemStart).trimmed());
        if (!item.isEmpty())
            names.append(item);
    };
    for (const CodeToken& token : CodeTokens(text)) {
        if (!token.isSymbol(u','))
            continue;
        finish(token.start);
        itemStart = token.end;
    }
    // The last item has no comma after it, so it ends at the end of the text; "a," gives only "a"
    // because the empty item is dropped.
    finish(text.size());
    return names;
}

} // namespace vorn

#include "server/sandbox/SandboxSqlRewriter.h"

#include "server/sandbox/SqliteDb.h"

namespace vorn::sandbox {

// The select list of the statement's outermost SELECT: columns are named as the server
// names them. `name = expr` names the column; an expression without an alias has an
// empty name (SQLite would name it after its own text).
void Rewriter::planSelectList() {
    if (m_tokens.isEmpty() || !m_tokens.first().isWord(QLatin1StringView("SELECT")))
        return;
    int i = 1;
    if (isWordAt(i, "DISTINCT") || isWordAt(i, "ALL"))
        ++i;
    if (isWordAt(i, "TOP")) {
        ++i;
        i = isSymbolAt(i, u'(') ? closingParen(i) + 1 : i + 1;
        if (isWordAt(i, "PERCENT"))
            ++i;
        if (isWordAt(i, "WITH") && isWordAt(i + 1, "TIES"))
            i += 2;
    }
    const int listEnd = findAtDepth(i, int(m_tokens.size()), [](const CodeToken& t) {
        return IsAnyWord(t, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT",
                             "INTERSECT", "FOR", "OPTION"}) ||
               t.isSymbol(u';');
    });
    while (i < listEnd) {
        const int end =
            findAtDepth(i, listEnd, [](const CodeToken& t) { return t.isSymbol(u','); });
        if (m_tokens.at(i).kind == CodeTokenKind::Variable && isSymbolAt(i + 1, u'='))
            return; // SELECT @v = ...: assigns, makes no result
        planSelectItem(i, end);
        i = end + 1;
    }
}

void Rewriter::planSelectItem(int first, int end) {
    const int count = end - first;
    if (count <= 0)
        return;
    m_columnTypes.append(itemType(first, end));
    const CodeToken& head = m_tokens.at(first);
    if (count >= 3 && (head.isIdentifier() || head.kind == CodeTokenKind::String) &&
        isSymbolAt(first + 1, u'=')) {
        m_drop.insert(first);
        m_drop.insert(first + 1);
        m_insertBefore[end] += QStringLiteral(" AS ") + SqliteDb::quoteIdentifier(head.text);
        return;
    }
    if (head.isSymbol(u'*') || (m_tokens.at(end - 1).isSymbol(u'*') && isSymbolAt(end - 2, u'.')))
        return; // * and x.*
    // A name (or x.*) names its column itself.
    int at = first;
    if (!(count == 1 && IsNiladic(head)) && !ReadNameParts(m_tokens, at).isEmpty() &&
        (at == end || (at + 1 == end && m_tokens.at(at).isSymbol(u'*'))))
        return;
    if (count >= 2) {
        const CodeToken& last = m_tokens.at(end - 1);
        const CodeToken& before = m_tokens.at(end - 2);
        const bool aliasWord = last.kind == CodeTokenKind::Name ||
                               (last.kind == CodeTokenKind::Word &&
                                (!IsClauseWord(last) || last.isWord(QLatin1StringView("GO"))) &&
                                TsqlKeywordClass(last.text) != ttsqlresword);
        const bool afterValue = before.isWord(QLatin1StringView("AS")) || before.isSymbol(u')') ||
                                before.isIdentifier() || before.kind == CodeTokenKind::Number ||
                                before.kind == CodeTokenKind::String;
        if (aliasWord && afterValue && !before.isSymbol(u'.') && last.kind == CodeTokenKind::Word) {
            // A bare alias may be one of SQLite's keywords (NOTHING, GO is none of the server's):
            // quoted, SQLite takes it as a name.
            m_replace[end - 1] = SqliteDb::quoteIdentifier(last.text);
            return;
        }
        if ((aliasWord && afterValue && !before.isSymbol(u'.')) ||
            (last.kind == CodeTokenKind::String && before.isWord(QLatin1StringView("AS"))))
            return;
    }
    m_insertBefore[end] += QStringLiteral(" AS \"\"");
}

// The type the server gives a select list item that is a call of CONVERT, CAST or a date
// function (with or without an alias): the type converted to, datetime or int. SQLite knows
// none of these (its results have no declared type), so without this the column would be
// typed by its first value and a date or a decimal would come back as text. "*" for `*` and
// `x.*` (they stand for columns the statement does not list); empty when the item is other.
QString Rewriter::itemType(int first, int end) const {
    if (m_tokens.at(first).isSymbol(u'*') ||
        (end - first >= 2 && m_tokens.at(end - 1).isSymbol(u'*') && isSymbolAt(end - 2, u'.')))
        return QStringLiteral("*");
    if (end - first >= 3 && m_tokens.at(first).isIdentifier() && isSymbolAt(first + 1, u'='))
        first += 2; // name = expression
    // Other expressions of datetimes (GETDATE() + 1) are datetimes too.
    const auto other = [&]() -> QString {
        for (int last = end; last > first && last >= end - 2; --last) {
            if (last < end && !(last == end - 1 || isWordAt(last, "AS")))
                continue;
            if (kindOf(first, last) == ValueKind::DateTime)
                return QStringLiteral("datetime");
        }
        return {};
    };
    if (end - first < 3 || m_tokens.at(first).kind != CodeTokenKind::Word ||
        !isSymbolAt(first + 1, u'('))
        return other();
    const int close = closingParen(first + 1);
    // Only an alias may follow the call: `f(...)`, `f(...) x`, `f(...) AS x`.
    const int rest = end - close - 1;
    if (close >= end ||
        !(rest == 0 || (rest == 1 && m_tokens.at(end - 1).kind != CodeTokenKind::Symbol) ||
          (rest == 2 && isWordAt(close + 1, "AS"))))
        return other();
    const CodeToken& call = m_tokens.at(first);
    QString type;
    if (IsAnyWord(call, {"CAST", "TRY_CAST"})) {
        const int as = findAtDepth(
            first + 2, close, [](const CodeToken& t) { return t.isWord(QLatin1StringView("AS")); });
        if (as < close - 1)
            type = textOf(as + 1, close - 1);
    } else if (IsAnyWord(call, {"CONVERT", "TRY_CONVERT"})) {
        const int comma =
            findAtDepth(first + 2, close, [](const CodeToken& t) { return t.isSymbol(u','); });
        if (comma < close && comma > first + 2)
            type = textOf(first + 2, comma - 1);
    } else if (IsAnyWord(call, {"DATEADD", "GETDATE"})) {
        return QStringLiteral("datetime");
    } else if (IsAnyWord(call, {"DATEDIFF", "DATEPART"})) {
        return QStringLiteral("int");
    } else if (call.isWord(QLatin1StringView("DATENAME"))) {
        return QStringLiteral("nvarchar(30)");
    }
    // Text types without a length are 30 characters long in CAST and CONVERT.
    static const QStringList texts = {QStringLiteral("char"), QStringLiteral("varchar"),
                                      QStringLiteral("nchar"), QStringLiteral("nvarchar")};
    if (texts.contains(type.trimmed().toLower()))
        type += QStringLiteral("(30)");
    return type;
}

} // namespace vorn::sandbox

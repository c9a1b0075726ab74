#include "server/sandbox/SandboxSqlRewriter.h"

namespace vorn::sandbox {

// The functions whose first argument is a type or a date part (CONVERT, CAST, DATEADD, ...)
// call the session's own functions with that argument as a string.
void Rewriter::planFunctions() {
    for (int i = 0; i + 2 < m_tokens.size(); ++i) {
        const CodeToken& t = m_tokens.at(i);
        if (t.kind != CodeTokenKind::Word || !isSymbolAt(i + 1, u'(') ||
            m_slots.at(i) != Slot::None || m_drop.contains(i))
            continue;
        const int close = closingParen(i + 1);
        if (close >= m_tokens.size())
            continue; // unbalanced: SQLite reports the syntax error
        // TRY_CAST and TRY_CONVERT give NULL where CAST and CONVERT fail on the value.
        const bool tries = IsAnyWord(t, {"TRY_CAST", "TRY_CONVERT"});
        const QString convert =
            tries ? QStringLiteral("tsql_try_convert") : QStringLiteral("tsql_convert");
        if (IsAnyWord(t, {"CAST", "TRY_CAST"})) {
            const int as = findAtDepth(
                i + 2, close, [](const CodeToken& x) { return x.isWord(QLatin1StringView("AS")); });
            if (as >= close - 1 || as == i + 2)
                continue;
            m_replace[i] = convert;
            m_insertBefore[i + 2] += literal(textOf(as + 1, close - 1)) + QStringLiteral(", ");
            for (int d = as; d < close; ++d)
                m_drop.insert(d);
        } else if (IsAnyWord(t, {"CONVERT", "TRY_CONVERT"})) {
            const int comma =
                findAtDepth(i + 2, close, [](const CodeToken& x) { return x.isSymbol(u','); });
            if (comma >= close || comma == i + 2)
                continue;
            m_replace[i] = convert;
            m_replace[i + 2] = literal(textOf(i + 2, comma - 1));
            for (int d = i + 3; d < comma; ++d)
                m_drop.insert(d);
        } else if (IsAnyWord(t, {"DATEADD", "DATEDIFF", "DATEPART", "DATENAME"})) {
            if (m_tokens.at(i + 2).isIdentifier() && isSymbolAt(i + 3, u','))
                m_replace[i + 2] = literal(m_tokens.at(i + 2).text);
        } else if (IsAnyWord(t, {"LEFT", "RIGHT"})) {
            m_replace[i] = QStringLiteral("tsql_") + t.text.toLower(); // keywords to SQLite
        } else if (t.isWord(QLatin1StringView("DATALENGTH"))) {
            m_insertBefore[close] += QStringLiteral(", %1").arg(wideness(i + 2, close));
        }
    }
}

// Whether the text DATALENGTH measures is Unicode (2 bytes a character): 1 or 0 for a
// string or a column of a table the statement names, -1 when the sandbox cannot tell.
int Rewriter::wideness(int first, int close) const {
    if (close == first + 1 && m_tokens.at(first).kind == CodeTokenKind::String)
        return original(first).startsWith(QLatin1Char('N'), Qt::CaseInsensitive) ? 1 : 0;
    const QString type = columnTypeOf(first, close).toLower();
    if (type.isEmpty())
        return -1;
    return type.startsWith(QLatin1Char('n')) || type == QLatin1String("sysname") ? 1 : 0;
}

// The declared type of the column that tokens [first, end) name, looked up in the tables
// the statement names; empty when they name none.
QString Rewriter::columnTypeOf(int first, int end) const {
    int at = first;
    QStringList parts = ReadNameParts(m_tokens, at);
    if (parts.isEmpty() || at != end)
        return {};
    const QString column = parts.takeLast();
    for (const TableRef& table : m_tables) {
        if (!parts.isEmpty() && parts.last().compare(table.alias, Qt::CaseInsensitive) != 0 &&
            parts.last().compare(table.parts.last(), Qt::CaseInsensitive) != 0)
            continue;
        const QStringList& p = table.parts;
        const QString type =
            m_resolver.columnType(p.size() == 3 ? p.at(0) : QString(),
                                  p.size() >= 2 ? p.at(p.size() - 2) : QString(), p.last(), column);
        if (!type.isEmpty())
            return type;
    }
    return {};
}

// A division or modulo by zero fails on a server (SQLite gives NULL): the divisor goes through
// tsql_divisor, which raises the server's error for a zero. The divisor is the operand right
// after '/' or '%' (they bind tighter than anything after it), so only it is wrapped.
void Rewriter::planDivisors() {
    for (int i = 1; i + 1 < m_tokens.size(); ++i) {
        if (!m_tokens.at(i).isSymbol(u'/') && !m_tokens.at(i).isSymbol(u'%'))
            continue;
        const int last = operandEnd(i + 1);
        if (last < 0)
            continue; // not an operand SQLite would take: it reports the syntax error
        m_insertBefore[i + 1] += QStringLiteral("tsql_divisor(");
        m_insertAfter[last].prepend(QLatin1Char(')'));
    }
}

// The last token of the operand that starts at `from` (a sign, then a literal, variable, name,
// call, CASE ... END or parenthesised expression); -1 when there is none.
int Rewriter::operandEnd(int from) const {
    int i = from;
    while (isSymbolAt(i, u'-') || isSymbolAt(i, u'+') || isSymbolAt(i, u'~'))
        ++i;
    if (i >= m_tokens.size())
        return -1;
    const CodeToken& t = m_tokens.at(i);
    if (t.isSymbol(u'(')) {
        const int close = closingParen(i);
        return close < m_tokens.size() ? close : -1;
    }
    if (t.isWord(QLatin1StringView("CASE"))) {
        int depth = 0;
        for (int j = i; j < m_tokens.size(); ++j) {
            if (m_tokens.at(j).isWord(QLatin1StringView("CASE")))
                ++depth;
            else if (m_tokens.at(j).isWord(QLatin1StringView("END")) && --depth == 0)
                return j;
        }
        return -1;
    }
    if (t.kind == CodeTokenKind::Number || t.kind == CodeTokenKind::String ||
        t.kind == CodeTokenKind::Variable)
        return i;
    if (t.isSymbol(u'?'))
        return i;
    if (t.kind == CodeTokenKind::Word && isSymbolAt(i + 1, u'(')) { // LEFT(...) and the like
        const int close = closingParen(i + 1);
        return close < m_tokens.size() ? close : -1;
    }
    int end = i;
    if (ReadNameParts(m_tokens, end).isEmpty())
        return -1;
    if (isSymbolAt(end, u'(')) {
        const int close = closingParen(end);
        return close < m_tokens.size() ? close : -1;
    }
    return end - 1;
}

} // namespace vorn::sandbox

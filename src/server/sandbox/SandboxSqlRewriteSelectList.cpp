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
    if (!ReadNameParts(m_tokens, at).isEmpty() &&
        (at == end || (at + 1 == end && m_tokens.at(at).isSymbol(u'*'))))
        return;
    if (count >= 2) {
        const CodeToken& last = m_tokens.at(end - 1);
        const CodeToken& before = m_tokens.at(end - 2);
        const bool aliasWord = last.kind == CodeTokenKind::Name ||
                               (last.kind == CodeTokenKind::Word && !IsClauseWord(last) &&
                                TsqlKeywordClass(last.text) != ttsqlresword);
        const bool afterValue = before.isWord(QLatin1StringView("AS")) || before.isSymbol(u')') ||
                                before.isIdentifier() || before.kind == CodeTokenKind::Number ||
                                before.kind == CodeTokenKind::String;
        if ((aliasWord && afterValue && !before.isSymbol(u'.')) ||
            (last.kind == CodeTokenKind::String && before.isWord(QLatin1StringView("AS"))))
            return;
    }
    m_insertBefore[end] += QStringLiteral(" AS \"\"");
}

} // namespace vorn::sandbox

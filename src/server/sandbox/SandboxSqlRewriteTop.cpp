#include "server/sandbox/SandboxSqlRewriter.h"

#include "server/sandbox/SandboxErrors.h"

namespace vorn::sandbox {

QString Rewriter::percentLimit(const PercentTop& top) {
    const QString share = QStringLiteral("(c * %1 / 100.0)").arg(top.percent);
    return QStringLiteral(" LIMIT (SELECT CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)) "
                          "FROM (SELECT count(*) AS c FROM (SELECT %2%3)))")
        .arg(share, top.distinct ? QStringLiteral("DISTINCT ") : QString(),
             run(top.selectFrom, top.selectTo));
}

// SELECT [DISTINCT | ALL] TOP n ... becomes SELECT ... LIMIT n, the LIMIT at the end of that
// SELECT (the end of the statement or of its parentheses). TOP (@n) takes the variable.
void Rewriter::planTop() {
    for (int i = 1; i < m_tokens.size(); ++i) {
        if (!m_tokens.at(i).isWord(QLatin1StringView("TOP")))
            continue;
        const CodeToken& before = m_tokens.at(i - 1);
        const bool distinct = before.isWord(QLatin1StringView("DISTINCT"));
        const bool afterSelect = before.isWord(QLatin1StringView("SELECT")) ||
                                 (IsAnyWord(before, {"DISTINCT", "ALL"}) && i >= 2 &&
                                  m_tokens.at(i - 2).isWord(QLatin1StringView("SELECT")));
        if (!afterSelect)
            continue;
        int last = i + 1;
        const bool parenthesised = isSymbolAt(last, u'(');
        if (parenthesised)
            ++last;
        if (last >= m_tokens.size())
            continue;
        const CodeToken& count = m_tokens.at(last);
        if (count.kind != CodeTokenKind::Number && count.kind != CodeTokenKind::Variable) {
            if (parenthesised)
                RaiseNotSupported(QStringLiteral("TOP with an expression"));
            continue;
        }
        if (parenthesised && !isSymbolAt(++last, u')'))
            RaiseNotSupported(QStringLiteral("TOP with an expression"));
        const bool percent = isWordAt(last + 1, "PERCENT");
        if (percent)
            ++last;
        if (isWordAt(last + 1, "WITH"))
            RaiseNotSupported(QStringLiteral("TOP ... WITH TIES"));
        int end = last + 1;
        for (int depth = 0; end < m_tokens.size(); ++end) {
            if (m_tokens.at(end).isSymbol(u'('))
                ++depth;
            else if (m_tokens.at(end).isSymbol(u')') && depth-- == 0)
                break;
            else if (depth == 0 && m_tokens.at(end).isSymbol(u';'))
                break;
        }
        for (int d = i; d <= last; ++d)
            m_drop.insert(d);
        if (percent) {
            if (count.kind == CodeTokenKind::Number && count.text.toDouble() > 100)
                RaiseServerError(1031, QStringLiteral("Percent values must be between 0 and "
                                                      "100."));
            // The rows counted are the SELECT's without its ORDER BY.
            const int orderBy = findAtDepth(last + 1, end, [](const CodeToken& t) {
                return t.isWord(QLatin1StringView("ORDER"));
            });
            m_percentAt.insert(end, PercentTop{count.text, last + 1, orderBy, distinct});
            continue;
        }
        bool ok = false;
        if (count.kind == CodeTokenKind::Number && (count.text.toLongLong(&ok) < 0 || !ok))
            RaiseNotSupported(QStringLiteral("TOP with a count that is not a whole number"));
        m_insertBefore[end] += QStringLiteral(" LIMIT ") + count.text;
    }
}

} // namespace vorn::sandbox

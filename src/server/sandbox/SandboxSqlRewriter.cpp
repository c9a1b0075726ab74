#include "server/sandbox/SandboxSqlRewriter.h"

#include "server/sandbox/SqliteDb.h"

namespace vorn::sandbox {

Rewriter::Rewriter(const QString& text, SqlNameResolver& resolver)
    : m_text(text)
    , m_tokens(StatementTokens(text))
    , m_resolver(resolver)
    , m_slots(m_tokens.size() + 1, Slot::None) {
    planTableSlots();
    planStatement();
    planSelectList();
    planFunctions();
    planCalls();
    planOperators();
    planDivisors();
    planTop();
}

// The statement from token `from` on, rewritten.
QString Rewriter::run(int from) {
    if (from >= m_tokens.size())
        return {};
    QString out = run(from, int(m_tokens.size()));
    out += m_insertBefore.value(int(m_tokens.size()));
    if (const auto percent = m_percentAt.constFind(int(m_tokens.size()));
        percent != m_percentAt.constEnd())
        out += percentLimit(*percent);
    out += m_text.mid(m_tokens.last().end);
    return out;
}

// Tokens [from, to) rewritten, with the text between them (comments and blanks) as written.
QString Rewriter::run(int from, int to) {
    QString out;
    qsizetype pos = m_tokens.at(from).start;
    for (int i = from; i < to;) {
        out += m_insertBefore.value(i);
        if (const auto percent = m_percentAt.constFind(i); percent != m_percentAt.constEnd())
            out += percentLimit(*percent);
        int next = i + 1;
        if (!m_drop.contains(i)) // a dropped token takes the blanks before it along
            out += m_text.mid(pos, m_tokens.at(i).start - pos) + rewriteAt(i, next);
        for (int j = i; j < next; ++j)
            out += m_insertAfter.value(j);
        pos = m_tokens.at(next - 1).end;
        i = next;
    }
    return out;
}

// The index of the ')' that closes the '(' at `open`; the token count when it is missing.
int Rewriter::closingParen(int open) const {
    int depth = 0;
    for (int i = open; i < m_tokens.size(); ++i) {
        if (m_tokens.at(i).isSymbol(u'('))
            ++depth;
        else if (m_tokens.at(i).isSymbol(u')') && --depth == 0)
            return i;
    }
    return int(m_tokens.size());
}

// Tokens [first, end) as SQLite reads them: quoted names in SQLite's quotes.
QString Rewriter::plainName(int first, int end) const {
    QString out;
    for (int i = first; i < end; ++i) {
        const CodeToken& t = m_tokens.at(i);
        out += t.kind == CodeTokenKind::Name ? SqliteDb::quoteIdentifier(t.text) : original(i);
    }
    return out;
}

QString Rewriter::rewriteAt(int i, int& next) {
    if (const auto it = m_replace.constFind(i); it != m_replace.constEnd())
        return *it;
    const CodeToken& t = m_tokens.at(i);
    switch (t.kind) {
    case CodeTokenKind::String: {
        const QString text = original(i); // N'...' is just a string to SQLite
        return text.startsWith(QLatin1Char('\'')) ? text : text.mid(1);
    }
    case CodeTokenKind::Word:
    case CodeTokenKind::Name:
        break;
    default:
        return original(i);
    }
    // A word before '(' calls a function, except where a table (and its column list) goes.
    if (t.kind == CodeTokenKind::Word && isSymbolAt(i + 1, u'(') && m_slots.at(i) == Slot::None) {
        if (t.isWord(QLatin1StringView("ISNULL")))
            return QStringLiteral("IFNULL");
        if (t.isWord(QLatin1StringView("GETDATE")) && isSymbolAt(i + 2, u')')) {
            next = i + 3;
            return QStringLiteral("datetime('now', 'localtime')");
        }
        return original(i);
    }
    // CURRENT_TIMESTAMP is GETDATE(): the server's local time, where SQLite's is UTC.
    if (t.isWord(QLatin1StringView("CURRENT_TIMESTAMP")) && m_slots.at(i) == Slot::None)
        return QStringLiteral("datetime('now', 'localtime')");
    if (t.isWord(QLatin1StringView("TRAN")) && i > 0 &&
        IsAnyWord(m_tokens.at(i - 1), {"BEGIN", "COMMIT", "ROLLBACK"}))
        return QStringLiteral("TRANSACTION");
    int end = i;
    const QStringList parts = ReadNameParts(m_tokens, end);
    if (parts.isEmpty())
        return plainName(i, i + 1);
    next = end;
    return rewriteName(i, end, parts);
}

QString Rewriter::rewriteName(int first, int end, const QStringList& parts) {
    const Slot slot = m_slots.at(first);
    QString resolved;
    switch (parts.size()) {
    case 1:
        if (slot != Slot::None)
            resolved = m_resolver.tableName({}, {}, parts.at(0));
        break;
    case 2:
        if (slot != Slot::None || !isSymbolAt(end, u'(')) // not owner.function(...)
            resolved = m_resolver.tableName({}, parts.at(0), parts.at(1));
        break;
    case 3:
        if (slot != Slot::None || m_resolver.isDatabase(parts.at(0))) {
            resolved = m_resolver.tableName(parts.at(0), parts.at(1), parts.at(2));
            if (resolved.isEmpty()) // SQLite then reports the name as written
                resolved = SqliteDb::quoteIdentifier(parts.join(QLatin1Char('.')));
        } else if (!m_resolver.tableName({}, parts.at(0), parts.at(1)).isEmpty()) {
            // owner.table.column: the table goes by its own name in the FROM list
            return SqliteDb::quoteIdentifier(parts.at(1)) + QLatin1Char('.') +
                   plainName(end - 1, end);
        }
        break;
    default:
        break;
    }
    if (resolved.isEmpty())
        return plainName(first, end);
    if (slot != Slot::None) {
        const qsizetype n = parts.size();
        m_resolver.requireAccess(n == 3 ? parts.at(0) : QString(),
                                 n >= 2 ? parts.at(n - 2) : QString(), parts.last(),
                                 m_access.value(first, QStringLiteral("SELECT")));
    }
    // Columns may be qualified by the table's name: the table keeps it as its alias.
    if (slot == Slot::AliasedTable && !hasAlias(end))
        resolved += QStringLiteral(" AS ") + SqliteDb::quoteIdentifier(parts.last());
    return resolved;
}

} // namespace vorn::sandbox

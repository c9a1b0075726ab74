#include "server/sandbox/SandboxSqlRewrite.h"

#include "core/CodeText.h"
#include "core/TsqlTokenizer.h"
#include "server/sandbox/SqliteDb.h"

#include <QHash>
#include <QSet>

namespace vorn::sandbox {

namespace {

bool IsAnyWord(const CodeToken& token, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (token.isWord(QLatin1StringView(word)))
            return true;
    return false;
}

// Where a token stands in its statement: at the start of a table reference, and whether a
// reference there may take an alias.
enum class Slot { None, Table, AliasedTable };

class Rewriter {
public:
    Rewriter(const QString& text, SqlNameResolver& resolver)
        : m_text(text)
        , m_tokens(CodeTokens(text))
        , m_resolver(resolver)
        , m_slots(m_tokens.size() + 1, Slot::None) {
        planTableSlots();
        planTop();
    }

    const QList<CodeToken>& tokens() const { return m_tokens; }

    // The statement from token `from` on, rewritten.
    QString run(int from) {
        if (from >= m_tokens.size())
            return {};
        QString out;
        qsizetype pos = m_tokens.at(from).start;
        for (int i = from; i < m_tokens.size();) {
            out += m_insertBefore.value(i);
            int next = i + 1;
            if (!m_drop.contains(i)) // a dropped token takes the blanks before it along
                out += m_text.mid(pos, m_tokens.at(i).start - pos) + rewriteAt(i, next);
            pos = m_tokens.at(next - 1).end;
            i = next;
        }
        out += m_insertBefore.value(int(m_tokens.size()));
        out += m_text.mid(pos);
        return out;
    }

private:
    bool isSymbolAt(int i, char16_t c) const {
        return i >= 0 && i < m_tokens.size() && m_tokens.at(i).isSymbol(c);
    }

    // Table references follow FROM, JOIN, INTO and UPDATE, and commas of a FROM list.
    void planTableSlots() {
        QList<bool> fromList{false}; // by depth of parentheses
        for (int i = 0; i < m_tokens.size(); ++i) {
            const CodeToken& t = m_tokens.at(i);
            if (t.isSymbol(u'(')) {
                fromList.append(false);
            } else if (t.isSymbol(u')')) {
                if (fromList.size() > 1)
                    fromList.removeLast();
            } else if (IsAnyWord(t, {"FROM", "JOIN"})) {
                fromList.last() = true;
                m_slots[i + 1] = Slot::AliasedTable;
            } else if (t.isWord(QLatin1StringView("UPDATE"))) {
                m_slots[i + 1] = Slot::AliasedTable;
            } else if (t.isWord(QLatin1StringView("INTO"))) {
                m_slots[i + 1] = Slot::Table;
            } else if (IsAnyWord(t, {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT",
                                     "INTERSECT", "ON", "USING", "SET", "VALUES", "SELECT",
                                     "LIMIT"})) {
                fromList.last() = false;
            } else if (t.isSymbol(u',') && fromList.last()) {
                m_slots[i + 1] = Slot::AliasedTable;
            }
        }
    }

    // SELECT [DISTINCT | ALL] TOP n ... becomes SELECT ... LIMIT n, the LIMIT at the end of that
    // SELECT (the end of the statement or of its parentheses).
    void planTop() {
        for (int i = 1; i < m_tokens.size(); ++i) {
            if (!m_tokens.at(i).isWord(QLatin1StringView("TOP")))
                continue;
            const CodeToken& before = m_tokens.at(i - 1);
            const bool afterSelect = before.isWord(QLatin1StringView("SELECT")) ||
                                     (IsAnyWord(before, {"DISTINCT", "ALL"}) && i >= 2 &&
                                      m_tokens.at(i - 2).isWord(QLatin1StringView("SELECT")));
            if (!afterSelect)
                continue;
            int last = i + 1;
            const bool parenthesised = isSymbolAt(last, u'(');
            if (parenthesised)
                ++last;
            if (last >= m_tokens.size() || m_tokens.at(last).kind != CodeTokenKind::Number)
                continue;
            bool ok = false;
            const qint64 count = m_tokens.at(last).text.toLongLong(&ok);
            if (!ok || count < 0)
                continue;
            if (parenthesised && !isSymbolAt(++last, u')'))
                continue;
            if (last + 1 < m_tokens.size() && IsAnyWord(m_tokens.at(last + 1), {"PERCENT", "WITH"}))
                continue; // no SQLite form: left for SQLite to refuse
            int end = last + 1;
            for (int depth = 0; end < m_tokens.size(); ++end) {
                if (m_tokens.at(end).isSymbol(u'('))
                    ++depth;
                else if (m_tokens.at(end).isSymbol(u')') && depth-- == 0)
                    break;
            }
            for (int d = i; d <= last; ++d)
                m_drop.insert(d);
            m_insertBefore[end] += QStringLiteral(" LIMIT %1").arg(count);
        }
    }

    QString original(int i) const {
        const CodeToken& t = m_tokens.at(i);
        return m_text.mid(t.start, t.end - t.start);
    }

    // Tokens [first, end) as SQLite reads them: quoted names in SQLite's quotes.
    QString plainName(int first, int end) const {
        QString out;
        for (int i = first; i < end; ++i) {
            const CodeToken& t = m_tokens.at(i);
            out += t.kind == CodeTokenKind::Name ? SqliteDb::quoteIdentifier(t.text) : original(i);
        }
        return out;
    }

    bool hasAlias(int i) const {
        if (i >= m_tokens.size())
            return false;
        const CodeToken& t = m_tokens.at(i);
        if (t.kind == CodeTokenKind::Name || t.isWord(QLatin1StringView("AS")))
            return true;
        return t.kind == CodeTokenKind::Word && !IsClauseWord(t) &&
               TsqlKeywordClass(t.text) != ttsqlresword &&
               !IsAnyWord(t, {"LIMIT", "NATURAL", "USING", "OFFSET", "RETURNING", "INDEXED", "NOT",
                              "WINDOW"});
    }

    QString rewriteAt(int i, int& next) {
        const CodeToken& t = m_tokens.at(i);
        switch (t.kind) {
        case CodeTokenKind::String: {
            const QString text = original(i); // N'...' is just a string to SQLite
            return text.startsWith(QLatin1Char('\'')) ? text : text.mid(1);
        }
        case CodeTokenKind::Symbol: {
            const bool nextToString =
                i + 1 < m_tokens.size() && m_tokens.at(i + 1).kind == CodeTokenKind::String;
            const bool afterString = i > 0 && m_tokens.at(i - 1).kind == CodeTokenKind::String;
            if (t.isSymbol(u'+') && (afterString || nextToString))
                return QStringLiteral("||"); // string concatenation
            return original(i);
        }
        case CodeTokenKind::Word:
        case CodeTokenKind::Name:
            break;
        default:
            return original(i);
        }
        // A word before '(' calls a function, except where a table (and its column list) goes.
        if (t.kind == CodeTokenKind::Word && isSymbolAt(i + 1, u'(') &&
            m_slots.at(i) == Slot::None) {
            if (t.isWord(QLatin1StringView("ISNULL")))
                return QStringLiteral("IFNULL");
            if (t.isWord(QLatin1StringView("GETDATE")) && isSymbolAt(i + 2, u')')) {
                next = i + 3;
                return QStringLiteral("datetime('now', 'localtime')");
            }
            return original(i);
        }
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

    QString rewriteName(int first, int end, const QStringList& parts) {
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
        // Columns may be qualified by the table's name: the table keeps it as its alias.
        if (slot == Slot::AliasedTable && !hasAlias(end))
            resolved += QStringLiteral(" AS ") + SqliteDb::quoteIdentifier(parts.last());
        return resolved;
    }

    const QString& m_text;
    QList<CodeToken> m_tokens;
    SqlNameResolver& m_resolver;
    QList<Slot> m_slots;
    QSet<int> m_drop;
    QHash<int, QString> m_insertBefore;
};

} // namespace

SandboxSql RewriteSqlStatement(const QString& statement, SqlNameResolver& resolver) {
    Rewriter rewriter(statement, resolver);
    const QList<CodeToken>& tokens = rewriter.tokens();
    if (tokens.isEmpty())
        return {};
    const CodeToken& head = tokens.first();
    if (head.isWord(QLatin1StringView("USE")) && tokens.size() == 2 && tokens.at(1).isIdentifier())
        return {SqlAction::Use, tokens.at(1).text, false};
    if (head.isWord(QLatin1StringView("PRINT")) && tokens.size() > 1)
        return {SqlAction::Print, rewriter.run(1), false};
    return {SqlAction::Run, rewriter.run(0),
            IsAnyWord(head, {"INSERT", "UPDATE", "DELETE", "REPLACE"})};
}

} // namespace vorn::sandbox

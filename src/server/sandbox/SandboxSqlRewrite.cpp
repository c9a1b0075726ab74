#include "server/sandbox/SandboxSqlRewrite.h"

#include "core/CodeText.h"
#include "core/TsqlTokenizer.h"
#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SqliteDb.h"

#include <QHash>
#include <QSet>

namespace vorn::sandbox {

namespace {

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
        planStatement();
        planSelectList();
        planFunctions();
        planTop();
    }

    const QList<CodeToken>& tokens() const { return m_tokens; }

    // The statement from token `from` on, rewritten.
    QString run(int from) {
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

    bool countsRows() const { return m_countsRows; }

private:
    // Tokens [from, to) rewritten, with the text between them (comments and blanks) as written.
    QString run(int from, int to) {
        QString out;
        qsizetype pos = m_tokens.at(from).start;
        for (int i = from; i < to;) {
            out += m_insertBefore.value(i);
            if (const auto percent = m_percentAt.constFind(i); percent != m_percentAt.constEnd())
                out += percentLimit(*percent);
            int next = i + 1;
            if (!m_drop.contains(i)) // a dropped token takes the blanks before it along
                out += m_text.mid(pos, m_tokens.at(i).start - pos) + rewriteAt(i, next);
            pos = m_tokens.at(next - 1).end;
            i = next;
        }
        return out;
    }

    bool isWordAt(int i, const char* word) const {
        return i >= 0 && i < m_tokens.size() && m_tokens.at(i).isWord(QLatin1StringView(word));
    }

    // The index of the ')' that closes the '(' at `open`; the token count when it is missing.
    int closingParen(int open) const {
        int depth = 0;
        for (int i = open; i < m_tokens.size(); ++i) {
            if (m_tokens.at(i).isSymbol(u'('))
                ++depth;
            else if (m_tokens.at(i).isSymbol(u')') && --depth == 0)
                return i;
        }
        return int(m_tokens.size());
    }

    // The first token in [from, to) at the depth of `from` that `match` accepts; `to` for none.
    template <typename Match> int findAtDepth(int from, int to, Match&& match) const {
        int depth = 0;
        for (int i = from; i < to; ++i) {
            const CodeToken& t = m_tokens.at(i);
            if (depth == 0 && match(t))
                return i;
            if (t.isSymbol(u'('))
                ++depth;
            else if (t.isSymbol(u')') && --depth < 0)
                return to;
        }
        return to;
    }

    QString textOf(int first, int last) const { // tokens [first, last] as written
        return m_text.mid(m_tokens.at(first).start,
                          m_tokens.at(last).end - m_tokens.at(first).start);
    }

    static QString literal(const QString& text) {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }

    // What the statement's head does to the tables it names: INSERT [INTO], UPDATE, DELETE
    // [FROM] and TRUNCATE TABLE name their target, which needs its own permission.
    void planStatement() {
        if (m_tokens.isEmpty())
            return;
        const CodeToken& head = m_tokens.first();
        if (head.isWord(QLatin1StringView("TRUNCATE"))) {
            if (!isWordAt(1, "TABLE") || m_tokens.size() < 3)
                return;
            m_replace[0] = QStringLiteral("DELETE");
            m_replace[1] = QStringLiteral("FROM");
            m_slots[2] = Slot::Table;
            m_access[2] = QStringLiteral("TRUNCATE");
            recordTable(2);
        } else if (head.isWord(QLatin1StringView("INSERT"))) {
            m_countsRows = true;
            const int target = isWordAt(1, "INTO") ? 2 : 1;
            if (target == 1) {
                m_replace[0] = QStringLiteral("INSERT INTO");
                m_slots[1] = Slot::Table;
                recordTable(1);
            }
            m_access[target] = QStringLiteral("INSERT");
        } else if (head.isWord(QLatin1StringView("UPDATE"))) {
            m_countsRows = true;
            m_access[1] = QStringLiteral("UPDATE");
        } else if (head.isWord(QLatin1StringView("DELETE"))) {
            m_countsRows = true;
            int target = 2;
            if (!isWordAt(1, "FROM")) {
                target = 1;
                m_replace[0] = QStringLiteral("DELETE FROM");
                m_slots[1] = Slot::AliasedTable;
                recordTable(1);
            }
            int end = target;
            ReadNameParts(m_tokens, end);
            if (findAtDepth(end, int(m_tokens.size()), [](const CodeToken& t) {
                    return t.isWord(QLatin1StringView("FROM"));
                }) < m_tokens.size())
                RaiseNotSupported(QStringLiteral("DELETE with a second FROM clause"));
            m_access[target] = QStringLiteral("DELETE");
        } else if (head.isWord(QLatin1StringView("REPLACE"))) {
            m_countsRows = true;
        } else if (head.isWord(QLatin1StringView("SELECT"))) {
            // SELECT ... INTO makes a table the catalog would not know.
            if (findAtDepth(1, int(m_tokens.size()), [](const CodeToken& t) {
                    return t.isWord(QLatin1StringView("INTO"));
                }) < m_tokens.size())
                RaiseNotSupported(QStringLiteral("SELECT ... INTO"));
        }
    }

    // The select list of the statement's outermost SELECT: columns are named as the server
    // names them. `name = expr` names the column; an expression without an alias has an
    // empty name (SQLite would name it after its own text).
    void planSelectList() {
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
            return IsAnyWord(t, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                 "EXCEPT", "INTERSECT", "FOR", "OPTION"}) ||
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

    void planSelectItem(int first, int end) {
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
        if (head.isSymbol(u'*') ||
            (m_tokens.at(end - 1).isSymbol(u'*') && isSymbolAt(end - 2, u'.')))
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
            const bool afterValue = before.isWord(QLatin1StringView("AS")) ||
                                    before.isSymbol(u')') || before.isIdentifier() ||
                                    before.kind == CodeTokenKind::Number ||
                                    before.kind == CodeTokenKind::String;
            if ((aliasWord && afterValue && !before.isSymbol(u'.')) ||
                (last.kind == CodeTokenKind::String && before.isWord(QLatin1StringView("AS"))))
                return;
        }
        m_insertBefore[end] += QStringLiteral(" AS \"\"");
    }

    // The functions whose first argument is a type or a date part (CONVERT, CAST, DATEADD, ...)
    // call the session's own functions with that argument as a string.
    void planFunctions() {
        for (int i = 0; i + 2 < m_tokens.size(); ++i) {
            const CodeToken& t = m_tokens.at(i);
            if (t.kind != CodeTokenKind::Word || !isSymbolAt(i + 1, u'(') ||
                m_slots.at(i) != Slot::None || m_drop.contains(i))
                continue;
            const int close = closingParen(i + 1);
            if (close >= m_tokens.size())
                continue; // unbalanced: SQLite reports the syntax error
            if (t.isWord(QLatin1StringView("CAST"))) {
                const int as = findAtDepth(i + 2, close, [](const CodeToken& x) {
                    return x.isWord(QLatin1StringView("AS"));
                });
                if (as >= close - 1 || as == i + 2)
                    continue;
                m_replace[i] = QStringLiteral("tsql_convert");
                m_insertBefore[i + 2] += literal(textOf(as + 1, close - 1)) + QStringLiteral(", ");
                for (int d = as; d < close; ++d)
                    m_drop.insert(d);
            } else if (t.isWord(QLatin1StringView("CONVERT"))) {
                const int comma =
                    findAtDepth(i + 2, close, [](const CodeToken& x) { return x.isSymbol(u','); });
                if (comma >= close || comma == i + 2)
                    continue;
                m_replace[i] = QStringLiteral("tsql_convert");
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
    int wideness(int first, int close) const {
        if (close == first + 1 && m_tokens.at(first).kind == CodeTokenKind::String)
            return original(first).startsWith(QLatin1Char('N'), Qt::CaseInsensitive) ? 1 : 0;
        const QString type = columnTypeOf(first, close).toLower();
        if (type.isEmpty())
            return -1;
        return type.startsWith(QLatin1Char('n')) || type == QLatin1String("sysname") ? 1 : 0;
    }

    // The declared type of the column that tokens [first, end) name, looked up in the tables
    // the statement names; empty when they name none.
    QString columnTypeOf(int first, int end) const {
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
            const QString type = m_resolver.columnType(
                p.size() == 3 ? p.at(0) : QString(), p.size() >= 2 ? p.at(p.size() - 2) : QString(),
                p.last(), column);
            if (!type.isEmpty())
                return type;
        }
        return {};
    }

    static bool IsTextType(const QString& type) {
        const QString t = type.toLower();
        return t.endsWith(QLatin1String("char")) || t.endsWith(QLatin1String("text")) ||
               t == QLatin1String("sysname");
    }

    static bool IsTextFunction(const CodeToken& t) {
        return IsAnyWord(t, {"UPPER", "LOWER", "LTRIM", "RTRIM", "SUBSTRING", "REPLACE", "LEFT",
                             "RIGHT", "SPACE", "REPLICATE", "REVERSE", "DATENAME", "DB_NAME",
                             "USER_NAME", "SUSER_SNAME", "OBJECT_NAME", "NEWID", "CHAR", "NCHAR"});
    }

    // Whether the operand after (at `from`) or before (ending before `to`) a '+' is text, so
    // that '+' concatenates as on a server: a string, a call of a text function or a column
    // of a character type.
    bool textAfter(int from) const {
        if (from >= m_tokens.size())
            return false;
        const CodeToken& t = m_tokens.at(from);
        if (t.kind == CodeTokenKind::String)
            return true;
        if (t.kind == CodeTokenKind::Word && isSymbolAt(from + 1, u'('))
            return IsTextFunction(t);
        int at = from;
        if (ReadNameParts(m_tokens, at).isEmpty() || isSymbolAt(at, u'('))
            return false;
        return IsTextType(columnTypeOf(from, at));
    }

    bool textBefore(int to) const {
        const int last = to - 1;
        if (last < 0)
            return false;
        const CodeToken& t = m_tokens.at(last);
        if (t.kind == CodeTokenKind::String)
            return true;
        if (t.isSymbol(u')')) {
            int depth = 0;
            for (int i = last; i >= 0; --i) {
                if (m_tokens.at(i).isSymbol(u')'))
                    ++depth;
                else if (m_tokens.at(i).isSymbol(u'(') && --depth == 0)
                    return i > 0 && IsTextFunction(m_tokens.at(i - 1));
            }
            return false;
        }
        if (!t.isIdentifier())
            return false;
        int first = last;
        while (first >= 2 && isSymbolAt(first - 1, u'.') && m_tokens.at(first - 2).isIdentifier())
            first -= 2;
        return IsTextType(columnTypeOf(first, to));
    }

    // A table reference at i: its name's parts and the name columns may qualify it by.
    void recordTable(int i) {
        int end = i;
        const QStringList parts = ReadNameParts(m_tokens, end);
        if (parts.isEmpty() || parts.last().isEmpty())
            return;
        QString alias = parts.last();
        if (isWordAt(end, "AS") && end + 1 < m_tokens.size() && m_tokens.at(end + 1).isIdentifier())
            alias = m_tokens.at(end + 1).text;
        else if (hasAlias(end) && m_tokens.at(end).isIdentifier())
            alias = m_tokens.at(end).text;
        m_tables.append({alias, parts});
    }

    struct TableRef {
        QString alias;
        QStringList parts;
    };

    // SELECT TOP p PERCENT: as many rows as p percent of the rows, rounded up.
    struct PercentTop {
        QString percent;    // the number as written
        int selectFrom = 0; // the SELECT's rows: its text from `selectFrom` to `selectTo`
        int selectTo = 0;
        bool distinct = false;
    };

    QString percentLimit(const PercentTop& top) {
        const QString share = QStringLiteral("(c * %1 / 100.0)").arg(top.percent);
        return QStringLiteral(" LIMIT (SELECT CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)) "
                              "FROM (SELECT count(*) AS c FROM (SELECT %2%3)))")
            .arg(share, top.distinct ? QStringLiteral("DISTINCT ") : QString(),
                 run(top.selectFrom, top.selectTo));
    }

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
        for (int i = 0; i < m_tokens.size(); ++i)
            if (m_slots.at(i) != Slot::None)
                recordTable(i);
    }

    // SELECT [DISTINCT | ALL] TOP n ... becomes SELECT ... LIMIT n, the LIMIT at the end of that
    // SELECT (the end of the statement or of its parentheses). TOP (@n) takes the variable.
    void planTop() {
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
        if (const auto it = m_replace.constFind(i); it != m_replace.constEnd())
            return *it;
        const CodeToken& t = m_tokens.at(i);
        switch (t.kind) {
        case CodeTokenKind::String: {
            const QString text = original(i); // N'...' is just a string to SQLite
            return text.startsWith(QLatin1Char('\'')) ? text : text.mid(1);
        }
        case CodeTokenKind::Symbol: {
            if (t.isSymbol(u'+') && (textBefore(i) || textAfter(i + 1)))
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

    const QString& m_text;
    QList<CodeToken> m_tokens;
    SqlNameResolver& m_resolver;
    QList<Slot> m_slots;
    QSet<int> m_drop;
    QHash<int, QString> m_insertBefore;
    QHash<int, QString> m_replace;      // a token's text in the rewritten statement
    QHash<int, QString> m_access;       // the privilege a table reference needs (else SELECT)
    QHash<int, PercentTop> m_percentAt; // TOP ... PERCENT limits, by where they go
    QList<TableRef> m_tables;
    bool m_countsRows = false;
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
    const QString text = rewriter.run(0);
    return {SqlAction::Run, text, rewriter.countsRows()};
}

} // namespace vorn::sandbox

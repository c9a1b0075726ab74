#pragma once

#include "core/CodeText.h"
#include "core/TsqlTokenizer.h"
#include "server/sandbox/SandboxBatch.h"
#include "server/sandbox/SandboxSqlFunctionTable.h"
#include "server/sandbox/SandboxSqlRewrite.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace vorn::sandbox {

// Where a token stands in its statement: at the start of a table reference, and whether a
// reference there may take an alias.
enum class Slot { None, Table, AliasedTable };

// RewriteSqlStatement's worker. It first plans the rewrites token by token (which tokens to
// drop or replace, what to insert before a token), then writes the statement out with them,
// copying everything between tokens (comments, blanks) as written. The plans live in one file
// each: table references and the statement's head (SandboxSqlRewriteTables.cpp), the select
// list's column names (SandboxSqlRewriteSelectList.cpp), functions and string concatenation
// (SandboxSqlRewriteExpressions.cpp), the check and translation of every call against the table
// of functions (SandboxSqlRewriteCalls.cpp), the operators by the kinds of their operands
// (SandboxSqlRewriteOperators.cpp), TOP (SandboxSqlRewriteTop.cpp); the writing out and the
// resolution of names in SandboxSqlRewriter.cpp.
class Rewriter {
public:
    Rewriter(const QString& text, SqlNameResolver& resolver);

    const QList<CodeToken>& tokens() const { return m_tokens; }

    // The statement from token `from` on, rewritten.
    QString run(int from);

    bool countsRows() const { return m_countsRows; }

    // The declared types of the select list's columns as SandboxSql::columnTypes gives them.
    const QStringList& columnTypes() const { return m_columnTypes; }

private:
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

    // Tokens [from, to) rewritten, with the text between them (comments and blanks) as written.
    QString run(int from, int to);

    bool isWordAt(int i, const char* word) const {
        return i >= 0 && i < m_tokens.size() && m_tokens.at(i).isWord(QLatin1StringView(word));
    }
    bool isSymbolAt(int i, char16_t c) const {
        return i >= 0 && i < m_tokens.size() && m_tokens.at(i).isSymbol(c);
    }

    // The index of the ')' that closes the '(' at `open`; the token count when it is missing.
    int closingParen(int open) const;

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

    QString original(int i) const {
        const CodeToken& t = m_tokens.at(i);
        return m_text.mid(t.start, t.end - t.start);
    }

    static QString literal(const QString& text) {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }

    // Table references and the statement's head.
    void planStatement();
    void planInsertDefaults(int target);
    void planTableSlots();
    void recordTable(int i);
    bool hasAlias(int i) const;

    // The select list's column names.
    void planSelectList();
    void planSelectItem(int first, int end);
    QString itemType(int first, int end) const;

    // Functions and operators.
    void planFunctions();
    int wideness(int first, int close) const;
    QString columnTypeOf(int first, int end) const;
    void planDivisors();
    int operandEnd(int from) const;

    // Every call checked against the table of functions, and translated.
    void planCalls();
    void planCall(int i, const SqlFunction& function, int close);
    void planRound(int i, const QList<std::pair<int, int>>& args, int close);
    void planNiladic(int i);
    static bool IsNiladic(const CodeToken& t); // CURRENT_TIMESTAMP, SYSTEM_USER, ...
    QList<std::pair<int, int>> arguments(int open, int close) const; // [first, end) each
    void renameCall(int i, const QString& sqliteName);

    // The kinds of values (SandboxSqlRewriteOperators.cpp).
    void planOperators();
    int operandStart(int last) const;
    ValueKind operandKind(int first, int last) const;
    ValueKind kindOf(int first, int end) const;
    ValueKind callKind(int i, int close) const;
    static ValueKind KindOfType(const QString& type);

    // TOP n [PERCENT].
    void planTop();
    QString percentLimit(const PercentTop& top);

    // Writing out.
    QString plainName(int first, int end) const;
    QString rewriteAt(int i, int& next);
    QString rewriteName(int first, int end, const QStringList& parts);

    const QString& m_text;
    QList<CodeToken> m_tokens;
    SqlNameResolver& m_resolver;
    QList<Slot> m_slots;
    QSet<int> m_drop;
    QHash<int, QString> m_insertBefore;
    QHash<int, QString> m_insertAfter;
    QHash<int, QString> m_replace;      // a token's text in the rewritten statement
    QHash<int, QString> m_access;       // the privilege a table reference needs (else SELECT)
    QHash<int, PercentTop> m_percentAt; // TOP ... PERCENT limits, by where they go
    QList<TableRef> m_tables;
    QStringList m_columnTypes;
    bool m_countsRows = false;
};

} // namespace vorn::sandbox

#include "server/sandbox/SandboxSqlRewriter.h"

#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SqliteDb.h"

namespace vorn::sandbox {

// What the statement's head does to the tables it names: INSERT [INTO], UPDATE, DELETE
// [FROM] and TRUNCATE TABLE name their target, which needs its own permission.
void Rewriter::planStatement() {
    if (m_tokens.isEmpty())
        return;
    const CodeToken& head = m_tokens.first();
    // INSERT TOP (n), UPDATE TOP (n) and DELETE TOP (n) change at most n rows; SQLite's INSERT,
    // UPDATE and DELETE take no LIMIT here, so they are refused rather than left to a syntax
    // error or run on every row.
    if (IsAnyWord(head, {"INSERT", "UPDATE", "DELETE"}) && isWordAt(1, "TOP"))
        RaiseNotSupported(head.text.toUpper() + QStringLiteral(" TOP"));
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
        planInsertDefaults(target);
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

namespace {

// The items of a parenthesised list: [first, last] token ranges between its commas.
QList<std::pair<int, int>> ListItems(const QList<CodeToken>& tokens, int open, int close) {
    QList<std::pair<int, int>> items;
    int depth = 0;
    int first = open + 1;
    for (int i = open + 1; i <= close; ++i) {
        const CodeToken& t = tokens.at(i);
        if (t.isSymbol(u'('))
            ++depth;
        else if (t.isSymbol(u')') && depth > 0)
            --depth;
        else if (depth == 0 && (t.isSymbol(u',') || i == close)) {
            items.append({first, i - 1});
            first = i + 1;
        }
    }
    return items;
}

} // namespace

// INSERT ... VALUES with the DEFAULT keyword for a value: the column is left out of the
// INSERT (its column list made explicit when the statement has none), so the row takes the
// column's default as when the statement does not name it. Every row must say DEFAULT for the
// same columns; a VALUES row of DEFAULTs alone is DEFAULT VALUES.
void Rewriter::planInsertDefaults(int target) {
    int at = target;
    const QStringList parts = ReadNameParts(m_tokens, at);
    if (parts.isEmpty())
        return;
    const int nameEnd = at;
    int listClose = -1;
    if (isSymbolAt(at, u'(')) {
        listClose = closingParen(at);
        at = listClose + 1;
    }
    if (!isWordAt(at, "VALUES"))
        return;
    QList<QList<std::pair<int, int>>> rows;
    QList<int> defaults; // the positions every row says DEFAULT at
    for (int open = at + 1; isSymbolAt(open, u'(');) {
        const int close = closingParen(open);
        if (close >= m_tokens.size())
            return;
        rows.append(ListItems(m_tokens, open, close));
        QList<int> here;
        for (int k = 0; k < rows.last().size(); ++k) {
            const auto [first, last] = rows.last().at(k);
            if (first == last && isWordAt(first, "DEFAULT"))
                here.append(k);
        }
        if (rows.size() > 1 && here != defaults)
            RaiseNotSupported(QStringLiteral("DEFAULT for a column in some rows of a VALUES list "
                                             "but not in others"));
        defaults = here;
        open = close + 1;
        if (!isSymbolAt(open, u','))
            break;
        ++open;
    }
    if (defaults.isEmpty())
        return;
    const qsizetype width = rows.first().size();
    if (defaults.size() == width) {
        if (rows.size() > 1)
            RaiseNotSupported(QStringLiteral("several rows of DEFAULT values in one INSERT"));
        // INSERT t [(columns)] VALUES (DEFAULT, ...): DEFAULT VALUES.
        for (int i = nameEnd; i < m_tokens.size() && !isSymbolAt(i, u';'); ++i)
            m_drop.insert(i);
        m_insertBefore[nameEnd] += QStringLiteral(" DEFAULT VALUES");
        return;
    }
    const auto dropItems = [&](const QList<std::pair<int, int>>& items) {
        for (int k = 0; k < items.size(); ++k) {
            if (!defaults.contains(k))
                continue;
            for (int i = items.at(k).first; i <= items.at(k).second; ++i)
                m_drop.insert(i);
            // Its comma goes with it: the one after while a kept item follows, else the one
            // before.
            bool keptAfter = false;
            for (int j = k + 1; j < items.size(); ++j)
                keptAfter = keptAfter || !defaults.contains(j);
            m_drop.insert(keptAfter ? items.at(k).second + 1 : items.at(k).first - 1);
        }
    };
    for (const auto& row : std::as_const(rows))
        dropItems(row);
    if (listClose >= 0) {
        const auto columns = ListItems(m_tokens, nameEnd, listClose);
        if (columns.size() != width)
            return; // SQLite reports the mismatch
        dropItems(columns);
        return;
    }
    const qsizetype n = parts.size();
    const QStringList columns = m_resolver.insertColumns(
        n == 3 ? parts.at(0) : QString(), n >= 2 ? parts.at(n - 2) : QString(), parts.last());
    if (columns.size() != width)
        RaiseNotSupported(QStringLiteral("DEFAULT in VALUES without a column list for this "
                                         "table"));
    QStringList kept;
    for (int k = 0; k < columns.size(); ++k)
        if (!defaults.contains(k))
            kept.append(SqliteDb::quoteIdentifier(columns.at(k)));
    m_insertBefore[nameEnd] += QStringLiteral(" (%1)").arg(kept.join(QStringLiteral(", ")));
}

// Table references follow FROM, JOIN, INTO and UPDATE, and commas of a FROM list.
void Rewriter::planTableSlots() {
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
                                 "INTERSECT", "ON", "USING", "SET", "VALUES", "SELECT", "LIMIT"})) {
            fromList.last() = false;
        } else if (t.isSymbol(u',') && fromList.last()) {
            m_slots[i + 1] = Slot::AliasedTable;
        }
    }
    for (int i = 0; i < m_tokens.size(); ++i)
        if (m_slots.at(i) != Slot::None)
            recordTable(i);
}

// A table reference at i: its name's parts and the name columns may qualify it by.
void Rewriter::recordTable(int i) {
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

bool Rewriter::hasAlias(int i) const {
    if (i >= m_tokens.size())
        return false;
    const CodeToken& t = m_tokens.at(i);
    if (t.kind == CodeTokenKind::Name || t.isWord(QLatin1StringView("AS")))
        return true;
    return t.kind == CodeTokenKind::Word && !IsClauseWord(t) &&
           TsqlKeywordClass(t.text) != ttsqlresword &&
           !IsAnyWord(
               t, {"LIMIT", "NATURAL", "USING", "OFFSET", "RETURNING", "INDEXED", "NOT", "WINDOW"});
}

} // namespace vorn::sandbox

#include "server/sandbox/SandboxSqlRewriter.h"

#include "server/sandbox/SandboxErrors.h"

namespace vorn::sandbox {

// What the statement's head does to the tables it names: INSERT [INTO], UPDATE, DELETE
// [FROM] and TRUNCATE TABLE name their target, which needs its own permission.
void Rewriter::planStatement() {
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

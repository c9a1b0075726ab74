#include "server/sandbox/SandboxBatch.h"

#include "server/sandbox/SandboxErrors.h"

#include <QRegularExpression>

namespace vorn::sandbox {

namespace {

// Words that start a statement wherever they stand outside parentheses.
bool StartsStatement(const CodeToken& token) {
    return IsAnyWord(token,
                     {"SELECT",   "INSERT",     "UPDATE",      "DELETE",    "TRUNCATE", "CREATE",
                      "ALTER",    "DROP",       "IF",          "WHILE",     "BEGIN",    "BREAK",
                      "CONTINUE", "RETURN",     "PRINT",       "RAISERROR", "DECLARE",  "SET",
                      "EXEC",     "EXECUTE",    "USE",         "GRANT",     "REVOKE",   "DENY",
                      "COMMIT",   "ROLLBACK",   "SAVE",        "WAITFOR",   "GOTO",     "DBCC",
                      "BACKUP",   "RESTORE",    "CHECKPOINT",  "KILL",      "OPEN",     "CLOSE",
                      "FETCH",    "DEALLOCATE", "RECONFIGURE", "SHUTDOWN"});
}

class Parser {
public:
    explicit Parser(BatchProgram& program)
        : m_p(program)
        , m_t(program.tokens) {}

    void parseAll(int from) {
        m_i = from;
        while (skipSemicolons())
            parseStatement();
    }

private:
    bool atEnd() const { return m_i >= m_t.size(); }
    const CodeToken& cur() const { return m_t.at(m_i); }
    bool curIs(const char* word) const { return !atEnd() && cur().isWord(QLatin1StringView(word)); }

    bool skipSemicolons() {
        while (!atEnd() && cur().isSymbol(u';'))
            ++m_i;
        return !atEnd();
    }

    [[noreturn]] void syntaxError(int at) const {
        const QString near = at < m_t.size() ? m_t.at(at).text : QString();
        if (at < m_t.size() && m_t.at(at).kind == CodeTokenKind::Word && IsClauseWordLike(at))
            RaiseServerError(
                156, QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(near.toLower()));
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
    }
    bool IsClauseWordLike(int at) const {
        return StartsStatement(m_t.at(at)) || IsAnyWord(m_t.at(at), {"ELSE", "END"});
    }

    int addStep(BatchOp op, int first, int last, int target = -1) {
        m_p.steps.append({op, first, last, target, m_p.markersAt(first)});
        return int(m_p.steps.size()) - 1;
    }

    // Where an expression that starts at m_i ends: at the first word outside parentheses that
    // starts a statement (conditions of IF and WHILE, RETURN's value).
    int expressionEnd(int from) const {
        int depth = 0;
        int cases = 0;
        for (int j = from; j < m_t.size(); ++j) {
            const CodeToken& t = m_t.at(j);
            if (t.isSymbol(u'('))
                ++depth;
            else if (t.isSymbol(u')'))
                --depth;
            else if (depth == 0 && t.isWord(QLatin1StringView("CASE")))
                ++cases;
            else if (depth == 0 && cases > 0 && t.isWord(QLatin1StringView("END")))
                --cases;
            else if (depth == 0 && cases == 0 &&
                     (t.isSymbol(u';') || StartsStatement(t) || IsAnyWord(t, {"ELSE", "END"})))
                return j;
        }
        return int(m_t.size());
    }

    // Where the batch that holds token `from` ends: its GO line, or the end of the text.
    int batchEnd(int from) const {
        for (int go : m_p.goLines)
            if (go > from)
                return go;
        return int(m_t.size());
    }

    // Where a plain statement that starts at `from` ends.
    int statementEnd(int from) const {
        const CodeToken& head = m_t.at(from);
        const bool isCreate = IsAnyWord(head, {"CREATE", "ALTER"});
        if (isCreate && from + 1 < m_t.size() &&
            IsAnyWord(m_t.at(from + 1),
                      {"PROC", "PROCEDURE", "TRIGGER", "VIEW", "FUNCTION", "DEFAULT", "RULE"}))
            return batchEnd(from); // the rest of the batch is its body
        const bool isPermission = IsAnyWord(head, {"GRANT", "REVOKE", "DENY"});
        const bool isAlterTable = head.isWord(QLatin1StringView("ALTER"));
        bool grantees = false; // a permission statement has reached TO / FROM
        bool insertSource = head.isWord(QLatin1StringView("INSERT"));
        bool cteBody = head.isWord(QLatin1StringView("WITH")); // WITH c AS (...) SELECT ...
        bool updateSet = head.isWord(QLatin1StringView("UPDATE"));
        // ALTER TABLE t DROP ... / ALTER COLUMN, ALTER DATABASE d SET ...: the word right after
        // the table's or database's name.
        int alterAction = -1;
        if (isAlterTable && from + 1 < m_t.size() &&
            IsAnyWord(m_t.at(from + 1), {"TABLE", "DATABASE"})) {
            alterAction = from + 2;
            ReadNameParts(m_t, alterAction);
        }
        const bool isDdl = IsAnyWord(head, {"CREATE", "ALTER"});
        int depth = 0;
        int cases = 0;
        for (int j = from + 1; j < m_t.size(); ++j) {
            const CodeToken& t = m_t.at(j);
            const CodeToken* before = j > 0 ? &m_t.at(j - 1) : nullptr;
            if (t.isSymbol(u'(')) {
                ++depth;
                continue;
            }
            if (t.isSymbol(u')')) {
                --depth;
                continue;
            }
            if (depth > 0)
                continue;
            if (t.isWord(QLatin1StringView("CASE"))) {
                ++cases;
                continue;
            }
            if (cases > 0) {
                if (t.isWord(QLatin1StringView("END")))
                    --cases;
                continue;
            }
            if (t.isSymbol(u';') || IsAnyWord(t, {"ELSE", "END"}))
                return j;
            if (t.isWord(QLatin1StringView("VALUES")))
                insertSource = false; // INSERT ... VALUES (...) SELECT starts a new statement
            if (isPermission && IsAnyWord(t, {"TO", "FROM"}))
                grantees = true;
            if (!StartsStatement(t))
                continue;
            if (isPermission && !grantees)
                continue; // GRANT SELECT, CREATE TABLE ... TO
            if (t.isWord(QLatin1StringView("SELECT")) && before &&
                IsAnyWord(*before, {"UNION", "ALL", "EXCEPT", "INTERSECT"}))
                continue;
            if (cteBody && IsAnyWord(t, {"SELECT", "INSERT", "UPDATE", "DELETE"})) {
                cteBody = false;
                insertSource = t.isWord(QLatin1StringView("INSERT"));
                updateSet = t.isWord(QLatin1StringView("UPDATE"));
                continue;
            }
            if (insertSource && IsAnyWord(t, {"SELECT", "EXEC", "EXECUTE"})) {
                insertSource = false;
                continue;
            }
            if (updateSet && t.isWord(QLatin1StringView("SET"))) {
                updateSet = false;
                continue;
            }
            if (j == alterAction && IsAnyWord(t, {"DROP", "ALTER", "SET"}))
                continue;
            // ON DELETE CASCADE, ON UPDATE SET NULL of a foreign key.
            if (isDdl && IsAnyWord(t, {"DELETE", "UPDATE"}) && before &&
                before->isWord(QLatin1StringView("ON")))
                continue;
            // DROP TABLE IF EXISTS t
            if (t.isWord(QLatin1StringView("IF")) && j == from + 2 &&
                head.isWord(QLatin1StringView("DROP")))
                continue;
            if (isDdl && t.isWord(QLatin1StringView("SET")) && j >= 2 &&
                IsAnyWord(*before, {"DELETE", "UPDATE"}) &&
                m_t.at(j - 2).isWord(QLatin1StringView("ON")))
                continue;
            return j;
        }
        return int(m_t.size());
    }

    void parseStatement() {
        const int start = m_i;
        const CodeToken& head = cur();
        if (head.isWord(QLatin1StringView("IF")) || head.isWord(QLatin1StringView("WHILE"))) {
            const bool loop = head.isWord(QLatin1StringView("WHILE"));
            const int condEnd = expressionEnd(start + 1);
            if (condEnd == start + 1 || condEnd >= m_t.size() || m_t.at(condEnd).isSymbol(u';'))
                syntaxError(condEnd);
            const int loopStart = int(m_p.steps.size());
            const int test = addStep(BatchOp::JumpIfNot, start + 1, condEnd);
            m_i = condEnd;
            if (loop)
                m_loops.append(Loop{loopStart, {}});
            requireStatement();
            parseStatement();
            if (loop) {
                addStep(BatchOp::Jump, 0, 0, loopStart);
                m_p.steps[test].target = int(m_p.steps.size());
                for (int brk : m_loops.last().breaks)
                    m_p.steps[brk].target = int(m_p.steps.size());
                m_loops.removeLast();
                return;
            }
            skipSemicolons();
            if (curIs("ELSE")) {
                ++m_i;
                const int skip = addStep(BatchOp::Jump, 0, 0);
                m_p.steps[test].target = int(m_p.steps.size());
                requireStatement();
                parseStatement();
                m_p.steps[skip].target = int(m_p.steps.size());
            } else {
                m_p.steps[test].target = int(m_p.steps.size());
            }
            return;
        }
        if (head.isWord(QLatin1StringView("BEGIN")) &&
            !(m_i + 1 < m_t.size() &&
              IsAnyWord(m_t.at(m_i + 1), {"TRAN", "TRANSACTION", "DISTRIBUTED", "TRY", "CATCH"}))) {
            ++m_i;
            while (skipSemicolons() && !curIs("END"))
                parseStatement();
            if (atEnd())
                syntaxError(int(m_t.size()) - 1);
            ++m_i; // END
            return;
        }
        if (IsAnyWord(head, {"BREAK", "CONTINUE"})) {
            if (m_loops.isEmpty())
                RaiseServerError(135, QStringLiteral("Cannot use a %1 statement outside the scope "
                                                     "of a WHILE statement.")
                                          .arg(head.text.toUpper()));
            ++m_i;
            if (head.isWord(QLatin1StringView("BREAK")))
                m_loops.last().breaks.append(addStep(BatchOp::Jump, 0, 0));
            else
                addStep(BatchOp::Jump, 0, 0, m_loops.last().start);
            return;
        }
        if (head.isWord(QLatin1StringView("RETURN"))) {
            const int end = expressionEnd(start + 1);
            addStep(BatchOp::Return, start + 1, end);
            m_i = end;
            return;
        }
        if (IsAnyWord(head, {"ELSE", "END"}))
            syntaxError(start);
        const int end = statementEnd(start);
        addStep(BatchOp::Statement, start, end);
        m_i = end;
    }

    void requireStatement() {
        skipSemicolons();
        if (atEnd() || IsAnyWord(cur(), {"ELSE", "END"}))
            syntaxError(m_i);
    }

    struct Loop {
        int start;
        QList<int> breaks;
    };

    BatchProgram& m_p;
    const QList<CodeToken>& m_t;
    int m_i = 0;
    QList<Loop> m_loops;
};

// A line holding only GO (with an optional count and comment) separates batches in a script;
// inside one text sent to the session it ends the statement before it, as ';' does, and the
// count is dropped with it. Returns the places of those tokens, in order.
QList<int> EndStatementsAtGoLines(const QString& text, QList<CodeToken>& tokens) {
    QList<int> goLines;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        CodeToken& t = tokens[i];
        if (!t.isWord(QLatin1StringView("GO")))
            continue;
        const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), t.start) + 1;
        if (!QStringView(text).mid(lineStart, t.start - lineStart).trimmed().isEmpty())
            continue;
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), t.end);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype next = i + 1;
        const bool counted = next < tokens.size() && tokens.at(next).start < lineEnd &&
                             tokens.at(next).kind == CodeTokenKind::Number;
        if (counted)
            ++next;
        if (next < tokens.size() && tokens.at(next).start < lineEnd)
            continue; // more code on the line: GO is a name here
        t.kind = CodeTokenKind::Symbol;
        t.text = QStringLiteral(";");
        goLines.append(int(i));
        if (counted)
            tokens.removeAt(i + 1);
    }
    return goLines;
}

} // namespace

bool IsAnyWord(const CodeToken& token, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (token.isWord(QLatin1StringView(word)))
            return true;
    return false;
}

int ItemEnd(const QList<CodeToken>& tokens, int from, int last) {
    int depth = 0;
    for (int j = from; j < last; ++j) {
        if (tokens.at(j).isSymbol(u'('))
            ++depth;
        else if (tokens.at(j).isSymbol(u')'))
            --depth;
        else if (depth == 0 && tokens.at(j).isSymbol(u','))
            return j;
    }
    return last;
}

bool IsStatementWord(const CodeToken& token) {
    return StartsStatement(token) || token.isWord(QLatin1StringView("WITH"));
}

QString BatchProgram::textOf(int first, int last) const {
    if (first >= last || first >= tokens.size())
        return {};
    return text.mid(tokens.at(first).start, tokens.at(last - 1).end - tokens.at(first).start);
}

QList<CodeToken> StatementTokens(const QString& text) {
    QList<CodeToken> tokens = CodeTokens(text);
    static const QRegularExpression hexDigits(QStringLiteral("^[xX][0-9A-Fa-f]*$"));
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        CodeToken& zero = tokens[i];
        const CodeToken& rest = tokens.at(i + 1);
        if (zero.kind != CodeTokenKind::Number || zero.text != QLatin1String("0") ||
            rest.kind != CodeTokenKind::Word || rest.start != zero.end ||
            !hexDigits.match(rest.text).hasMatch())
            continue;
        zero.text += rest.text;
        zero.end = rest.end;
        tokens.removeAt(i + 1);
    }
    return tokens;
}

std::shared_ptr<const BatchProgram> ParseBatch(const QString& text, int from) {
    auto program = std::make_shared<BatchProgram>();
    program->text = text;
    program->tokens = StatementTokens(text);
    program->goLines = EndStatementsAtGoLines(text, program->tokens);
    program->markersBefore.reserve(program->tokens.size());
    for (const CodeToken& t : program->tokens) {
        program->markersBefore.append(program->markerCount);
        if (t.isSymbol(u'?'))
            ++program->markerCount;
    }
    Parser(*program).parseAll(from);
    return program;
}

QString StatementHead(const QList<CodeToken>& tokens, int first, int last) {
    if (first >= last)
        return {};
    const CodeToken& head = tokens.at(first);
    if (head.kind != CodeTokenKind::Word)
        return head.text;
    QString word = head.text.toUpper();
    if (word == QLatin1String("EXECUTE"))
        word = QStringLiteral("EXEC");
    if (first + 1 < last && tokens.at(first + 1).kind == CodeTokenKind::Word &&
        IsAnyWord(head,
                  {"CREATE", "ALTER", "DROP", "BEGIN", "COMMIT", "ROLLBACK", "SAVE", "TRUNCATE"})) {
        QString second = tokens.at(first + 1).text.toUpper();
        if (second == QLatin1String("PROC"))
            second = QStringLiteral("PROCEDURE");
        if (second == QLatin1String("TRAN"))
            second = QStringLiteral("TRANSACTION");
        // CREATE UNIQUE CLUSTERED INDEX reads as CREATE INDEX.
        if (IsAnyWord(tokens.at(first + 1), {"UNIQUE", "CLUSTERED", "NONCLUSTERED"}))
            second = QStringLiteral("INDEX");
        word += QLatin1Char(' ') + second;
    }
    return word;
}

} // namespace vorn::sandbox

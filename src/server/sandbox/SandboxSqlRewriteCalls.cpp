// Every function a query calls is one the sandbox knows: a built-in it runs as the server does
// (under the SQLite name that gives the server's answer), a built-in it refuses, or no built-in
// at all (the server's error 195) -- never a function of SQLite's with SQLite's meaning.
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSqlRewriter.h"

namespace vorn::sandbox {

namespace {

// A name in the server's messages about argument counts: "The round function requires ...".
QString Lower(const SqlFunction& f) {
    return QString::fromLatin1(f.name).toLower();
}

} // namespace

void Rewriter::planCalls() {
    for (int i = 0; i < m_tokens.size(); ++i) {
        const CodeToken& t = m_tokens.at(i);
        if (t.kind != CodeTokenKind::Word || m_slots.at(i) != Slot::None || m_drop.contains(i) ||
            isSymbolAt(i - 1, u'.') || t.text.startsWith(QLatin1Char('@')))
            continue; // owner.function(...) calls stay as they are: the sandbox has none
        if (!isSymbolAt(i + 1, u'(')) {
            planNiladic(i);
            continue;
        }
        if (m_drop.contains(i + 1))
            continue; // a type's length inside CONVERT: written out as a string
        const int close = closingParen(i + 1);
        if (close >= m_tokens.size())
            continue; // unbalanced: SQLite reports the syntax error
        const SqlFunction* function = FindSqlFunction(t.text);
        if (!function) {
            if (IsSyntaxWordBeforeParen(t.text))
                continue;
            // A common table expression's column list: WITH name (a, b) AS (...).
            if ((isWordAt(i - 1, "WITH") || isWordAt(i - 1, "RECURSIVE") ||
                 isSymbolAt(i - 1, u',')) &&
                isWordAt(close + 1, "AS"))
                continue;
            RaiseServerError(
                195,
                QStringLiteral("'%1' is not a recognized built-in function name.").arg(t.text));
        }
        planCall(i, *function, close);
    }
}

QList<std::pair<int, int>> Rewriter::arguments(int open, int close) const {
    QList<std::pair<int, int>> out;
    if (close == open + 1)
        return out;
    int from = open + 1;
    while (from <= close) {
        const int comma =
            findAtDepth(from, close, [](const CodeToken& x) { return x.isSymbol(u','); });
        out.append({from, comma});
        from = comma + 1;
    }
    return out;
}

void Rewriter::renameCall(int i, const QString& sqliteName) {
    if (!m_replace.contains(i))
        m_replace[i] = sqliteName;
}

void Rewriter::planCall(int i, const SqlFunction& f, int close) {
    const QList<std::pair<int, int>> args = arguments(i + 1, close);
    const int count = int(args.size());
    const QString name = QString::fromLatin1(f.name);
    // CAST and TRY_CAST have one argument, "value AS type": their commas are the type's own.
    if (!IsAnyWord(m_tokens.at(i), {"CAST", "TRY_CAST"}) &&
        (count < f.minArguments || (f.maxArguments >= 0 && count > f.maxArguments))) {
        if (f.minArguments == f.maxArguments)
            RaiseServerError(174, QStringLiteral("The %1 function requires %2 argument(s).")
                                      .arg(Lower(f))
                                      .arg(f.minArguments));
        RaiseServerError(189, QStringLiteral("The %1 function requires %2 to %3 arguments.")
                                  .arg(Lower(f))
                                  .arg(f.minArguments)
                                  .arg(f.maxArguments < 0 ? 254 : f.maxArguments));
    }
    if (!f.sqlite)
        RaiseNotSupported(QStringLiteral("the function %1").arg(name));
    if (f.runsUpTo >= 0 && count > f.runsUpTo)
        RaiseNotSupported(QStringLiteral("the function %1 with %2 argument%3")
                              .arg(name)
                              .arg(count)
                              .arg(count == 1 ? QString() : QStringLiteral("s")));
    // The aggregate's operand, without DISTINCT or ALL.
    const auto operand = [&]() -> std::pair<int, int> {
        auto [first, end] = args.value(0);
        if (isWordAt(first, "DISTINCT") || isWordAt(first, "ALL"))
            ++first;
        return {first, end};
    };
    if (name == QLatin1String("AVG") || name == QLatin1String("SUM")) {
        if (isSymbolAt(i + 2, u'*'))
            return; // SQLite's error for AVG(*) stands
        const auto [first, end] = operand();
        const ValueKind kind = kindOf(first, end);
        const bool avg = name == QLatin1String("AVG");
        // Of integers, the server's AVG is an integer too (the sum divided, truncated) and a
        // SUM of int fails when it leaves int's range; of decimals and floats SQLite's give the
        // server's values.
        if (kind == ValueKind::Int)
            return renameCall(i, avg ? QStringLiteral("tsql_avg_int")
                                     : QStringLiteral("tsql_sum_int"));
        if (kind == ValueKind::BigInt)
            return renameCall(i, avg ? QStringLiteral("tsql_avg_bigint") : QStringLiteral("sum"));
        if (kind == ValueKind::Decimal || kind == ValueKind::Float ||
            (!avg && kind == ValueKind::Unknown))
            return renameCall(i, name.toLower());
        RaiseNotSupported(QStringLiteral("%1 of an expression whose type it cannot tell; CAST it "
                                         "to a numeric type")
                              .arg(name));
    }
    if (name == QLatin1String("ROUND")) {
        planRound(i, args, close);
        return;
    }
    if (IsAnyWord(m_tokens.at(i), {"YEAR", "MONTH", "DAY"})) {
        m_replace[i] = QStringLiteral("datepart");
        m_insertBefore[i + 2] += literal(name.toLower()) + QStringLiteral(", ");
        return;
    }
    if (name == QLatin1String("FORMAT")) {
        const auto [first, end] = args.at(0);
        const ValueKind kind = kindOf(first, end);
        if (kind == ValueKind::Text)
            RaiseServerError(8116, QStringLiteral("Argument data type varchar is invalid for "
                                                  "argument 1 of format function."));
        if (kind == ValueKind::DateTime)
            return renameCall(i, QStringLiteral("tsql_format_date"));
        if (kind == ValueKind::Unknown)
            RaiseNotSupported(QStringLiteral("FORMAT of a value whose type it cannot tell"));
        return renameCall(i, QStringLiteral("tsql_format_number"));
    }
    const QString sqlite = QString::fromLatin1(f.sqlite);
    if (!sqlite.isEmpty() && sqlite != name.toLower())
        renameCall(i, sqlite);
}

// ROUND of a decimal keeps the decimal's type: a result with more digits before the point than
// the type holds (ROUND(748.58, -3) of a decimal(5, 2)) overflows. The call gets the digits the
// type holds and its name where the rewrite can tell them: of a literal or of a column.
void Rewriter::planRound(int i, const QList<std::pair<int, int>>& args, int close) {
    m_replace[i] = QStringLiteral("tsql_round");
    const auto [first, end] = args.at(0);
    int digits = -1;
    QString type = QStringLiteral("numeric");
    const CodeToken& t = m_tokens.at(first);
    if (end == first + 1 && t.kind == CodeTokenKind::Number && t.text.contains(QLatin1Char('.')) &&
        !t.text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        QString whole = t.text.left(t.text.indexOf(QLatin1Char('.')));
        while (whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
        digits = int(whole.size());
    } else if (const QString column = columnTypeOf(first, end).toLower(); !column.isEmpty()) {
        if (const auto decl = ParseTypeText(column)) {
            if ((decl->name == QLatin1String("decimal") || decl->name == QLatin1String("numeric")))
                digits = (decl->precision < 0 ? 18 : decl->precision) - qMax(decl->scale, 0);
            else if (decl->name == QLatin1String("money") ||
                     decl->name == QLatin1String("smallmoney")) {
                digits = decl->name == QLatin1String("money") ? 15 : 6;
                type = decl->name;
            }
        }
    }
    if (digits < 0)
        return;
    QString extra = args.size() == 2 ? QStringLiteral(", 0") : QString();
    extra += QStringLiteral(", %1, %2").arg(digits).arg(literal(type));
    m_insertBefore[close] += extra;
}

bool Rewriter::IsNiladic(const CodeToken& t) {
    return IsAnyWord(t, {"CURRENT_TIMESTAMP", "USER", "CURRENT_USER", "SESSION_USER", "SYSTEM_USER",
                         "CURRENT_DATE", "CURRENT_TIME"});
}

// The functions called without parentheses.
void Rewriter::planNiladic(int i) {
    if (isSymbolAt(i + 1, u'.') || m_replace.contains(i))
        return;
    const CodeToken& t = m_tokens.at(i);
    if (t.isWord(QLatin1StringView("CURRENT_TIMESTAMP")))
        m_replace[i] = QStringLiteral("datetime('now', 'localtime')");
    else if (IsAnyWord(t, {"USER", "CURRENT_USER", "SESSION_USER"}))
        m_replace[i] = QStringLiteral("user_name()");
    else if (t.isWord(QLatin1StringView("SYSTEM_USER")))
        m_replace[i] = QStringLiteral("suser_sname()");
    else if (IsAnyWord(t, {"CURRENT_DATE", "CURRENT_TIME"}))
        RaiseNotSupported(t.text.toUpper()); // SQLite's would be the UTC date or time
}

} // namespace vorn::sandbox

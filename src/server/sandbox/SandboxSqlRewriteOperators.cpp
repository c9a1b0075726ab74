// The arithmetic operators work by the kinds of their operands, as on a server: '+' between
// strings concatenates, between a string and a number converts the string to the number's type
// (failing with the server's error 245), between a datetime and a number adds days. SQLite
// would concatenate, add the string's numeric prefix or read a date's year as a number.
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSqlRewriter.h"
#include "server/sandbox/SqliteDb.h"

#include <climits>

namespace vorn::sandbox {

namespace {

bool IsNumber(ValueKind k) {
    return k == ValueKind::Int || k == ValueKind::BigInt || k == ValueKind::Decimal ||
           k == ValueKind::Float;
}

// The kind of the result of arithmetic on two numbers: the one of higher precedence.
ValueKind Wider(ValueKind a, ValueKind b) {
    return int(a) > int(b) ? a : b;
}

bool IsArithmetic(const CodeToken& t) {
    return t.isSymbol(u'+') || t.isSymbol(u'-') || t.isSymbol(u'*') || t.isSymbol(u'/') ||
           t.isSymbol(u'%');
}

bool BindsTighter(const CodeToken& t) {
    return t.isSymbol(u'*') || t.isSymbol(u'/') || t.isSymbol(u'%');
}

} // namespace

ValueKind Rewriter::KindOfType(const QString& type) {
    QString t = type.trimmed().toLower();
    if (const qsizetype paren = t.indexOf(QLatin1Char('(')); paren >= 0)
        t = t.left(paren).trimmed();
    if (t == QLatin1String("int") || t == QLatin1String("smallint") ||
        t == QLatin1String("tinyint"))
        return ValueKind::Int;
    if (t == QLatin1String("bigint"))
        return ValueKind::BigInt;
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric") ||
        t == QLatin1String("money") || t == QLatin1String("smallmoney"))
        return ValueKind::Decimal;
    if (t == QLatin1String("float") || t == QLatin1String("real"))
        return ValueKind::Float;
    if (t.endsWith(QLatin1String("char")) || t == QLatin1String("sysname"))
        return ValueKind::Text;
    if (t == QLatin1String("datetime") || t == QLatin1String("smalldatetime"))
        return ValueKind::DateTime;
    return ValueKind::Unknown; // text, bit, date, binary, user datatypes: no arithmetic here
}

// The first token of the operand that ends at `last`; -1 when the sandbox cannot tell.
int Rewriter::operandStart(int last) const {
    if (last < 0)
        return -1;
    const CodeToken& t = m_tokens.at(last);
    if (t.kind == CodeTokenKind::String || t.kind == CodeTokenKind::Number ||
        t.kind == CodeTokenKind::Variable || t.isSymbol(u'?'))
        return last;
    if (t.isSymbol(u')')) {
        int depth = 0;
        for (int i = last; i >= 0; --i) {
            if (m_tokens.at(i).isSymbol(u')'))
                ++depth;
            else if (m_tokens.at(i).isSymbol(u'(') && --depth == 0) {
                if (i > 0 && m_tokens.at(i - 1).kind == CodeTokenKind::Word &&
                    !IsSyntaxWordBeforeParen(m_tokens.at(i - 1).text))
                    return isSymbolAt(i - 2, u'.') ? -1 : i - 1; // a call
                return i;
            }
        }
        return -1;
    }
    if (!t.isIdentifier() || (t.kind == CodeTokenKind::Word && IsClauseWord(t)))
        return -1;
    int first = last;
    while (first >= 2 && isSymbolAt(first - 1, u'.') && m_tokens.at(first - 2).isIdentifier())
        first -= 2;
    return first;
}

ValueKind Rewriter::operandKind(int first, int last) const {
    while (first < last && (isSymbolAt(first, u'-') || isSymbolAt(first, u'+')))
        ++first;
    const CodeToken& t = m_tokens.at(first);
    if (first == last) {
        if (t.kind == CodeTokenKind::String)
            return ValueKind::Text;
        if (t.kind == CodeTokenKind::Number) {
            if (t.text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                return ValueKind::Float;
            if (t.text.contains(QLatin1Char('.')))
                return ValueKind::Decimal;
            bool ok = false;
            const qint64 n = t.text.toLongLong(&ok);
            return ok && n <= INT_MAX ? ValueKind::Int : ValueKind::Decimal;
        }
        if (t.kind == CodeTokenKind::Word) {
            if (t.isWord(QLatin1StringView("CURRENT_TIMESTAMP")))
                return ValueKind::DateTime;
            if (IsAnyWord(t, {"USER", "CURRENT_USER", "SESSION_USER", "SYSTEM_USER"}))
                return ValueKind::Text;
        }
    }
    if (t.isSymbol(u'(') && closingParen(first) == last)
        return kindOf(first + 1, last);
    if (t.kind == CodeTokenKind::Word && isSymbolAt(first + 1, u'(') &&
        closingParen(first + 1) == last)
        return callKind(first, last);
    if (t.isIdentifier()) {
        int at = first;
        if (!ReadNameParts(m_tokens, at).isEmpty() && at == last + 1)
            return KindOfType(columnTypeOf(first, at));
    }
    return ValueKind::Unknown;
}

ValueKind Rewriter::callKind(int i, int close) const {
    const CodeToken& t = m_tokens.at(i);
    if (IsAnyWord(t, {"CAST", "TRY_CAST"})) {
        const int as = findAtDepth(
            i + 2, close, [](const CodeToken& x) { return x.isWord(QLatin1StringView("AS")); });
        return as < close - 1 ? KindOfType(textOf(as + 1, close - 1)) : ValueKind::Unknown;
    }
    if (IsAnyWord(t, {"CONVERT", "TRY_CONVERT"})) {
        const int comma =
            findAtDepth(i + 2, close, [](const CodeToken& x) { return x.isSymbol(u','); });
        return comma < close && comma > i + 2 ? KindOfType(textOf(i + 2, comma - 1))
                                              : ValueKind::Unknown;
    }
    const SqlFunction* f = FindSqlFunction(t.text);
    if (!f)
        return ValueKind::Unknown;
    if (f->result != ValueKind::FirstArgument)
        return f->result;
    const QList<std::pair<int, int>> args = arguments(i + 1, close);
    if (args.isEmpty())
        return ValueKind::Unknown;
    int first = args.first().first;
    if (isWordAt(first, "DISTINCT") || isWordAt(first, "ALL"))
        ++first;
    return kindOf(first, args.first().second);
}

// The kind of the expression in tokens [first, end): of an operand, or of arithmetic on numbers.
ValueKind Rewriter::kindOf(int first, int end) const {
    if (first >= end)
        return ValueKind::Unknown;
    ValueKind kind = ValueKind::Unknown;
    bool any = false;
    bool date = false; // a datetime moved by numbers of days is a datetime
    int i = first;
    while (i < end) {
        const int last = operandEnd(i);
        if (last < 0 || last >= end)
            return ValueKind::Unknown;
        const ValueKind k = operandKind(i, last);
        if (k == ValueKind::DateTime && !date && (i == first || !isSymbolAt(i - 1, u'-'))) {
            date = true;
        } else if (!IsNumber(k)) {
            return last == end - 1 && i == first ? k : ValueKind::Unknown;
        } else {
            kind = any ? Wider(kind, k) : k;
            any = true;
        }
        if (last + 1 == end)
            return date ? ValueKind::DateTime : kind;
        const CodeToken& op = m_tokens.at(last + 1);
        if (!IsArithmetic(op) || (date && !op.isSymbol(u'+') && !op.isSymbol(u'-')))
            return ValueKind::Unknown;
        i = last + 2;
    }
    return ValueKind::Unknown;
}

void Rewriter::planOperators() {
    // The kind of each operator's result and the start of its left operand, so that in a chain
    // ('a' + 'b' + 1) the left operand of a later '+' is all of the chain before it.
    QHash<int, std::pair<ValueKind, int>> done;
    for (int i = 1; i + 1 < m_tokens.size(); ++i) {
        const CodeToken& op = m_tokens.at(i);
        if (!IsArithmetic(op) || m_drop.contains(i))
            continue;
        int leftStart = operandStart(i - 1);
        const CodeToken& before = m_tokens.at(i - 1);
        if (leftStart < 0 ||
            (before.kind == CodeTokenKind::Word && TsqlKeywordClass(before.text) == ttsqlresword &&
             !IsAnyWord(before, {"CURRENT_TIMESTAMP", "CURRENT_USER", "SESSION_USER", "SYSTEM_USER",
                                 "USER"})))
            continue; // a sign, not an operator
        const int rightEnd = operandEnd(i + 1);
        if (rightEnd < 0)
            continue;
        ValueKind left = operandKind(leftStart, i - 1);
        const bool additive = op.isSymbol(u'+') || op.isSymbol(u'-');
        bool leftWhole = true; // tokens [leftStart, i) are all of the left operand
        if (leftStart > 0 && IsArithmetic(m_tokens.at(leftStart - 1))) {
            const auto before = done.constFind(leftStart - 1);
            // A chain continues only from an operator whose left operand was whole: after
            // 2 * 3 + 4 the '+' knows neither where its chain starts nor its kind.
            if (additive && before != done.constEnd() && before->second >= 0) {
                left = before->first;
                leftStart = before->second;
            } else {
                leftWhole = false;
                if (!additive || BindsTighter(m_tokens.at(leftStart - 1)))
                    left = ValueKind::Unknown; // a product the sandbox does not type
            }
        }
        ValueKind right = operandKind(i + 1, rightEnd);
        const bool rightWhole = !(additive && BindsTighter(m_tokens.value(rightEnd + 1)));
        if (!rightWhole)
            right = ValueKind::Unknown;
        ValueKind result = ValueKind::Unknown;
        const auto wrap = [&](int first, int last, const QString& call) {
            m_insertBefore[first].prepend(QLatin1Char(' ') + call); // before the blanks
            m_insertAfter[last] += QLatin1Char(')');
        };
        const bool leftText = left == ValueKind::Text;
        const bool rightText = right == ValueKind::Text;
        if (op.isSymbol(u'+') && leftText && rightText) {
            m_replace[i] = QStringLiteral("||"); // strings concatenate
            result = ValueKind::Text;
        } else if (leftText && rightText) {
            // The server has no other operator on strings (error 8117); SQLite would take the
            // strings' numeric prefixes.
            RaiseNotSupported(QStringLiteral("'%1' between two strings").arg(op.text));
        } else if (op.isSymbol(u'+') &&
                   (left == ValueKind::Unknown || right == ValueKind::Unknown) &&
                   left != ValueKind::DateTime && right != ValueKind::DateTime) {
            // An operand of a type the statement does not show (a variable, a parameter, a
            // column of a system view, the chain before it): tsql_plus decides by the values,
            // concatenating two strings, converting a string to the other value's number and
            // adding two numbers.
            int rightLast = rightEnd;
            while (rightLast >= 0 && BindsTighter(m_tokens.value(rightLast + 1)))
                rightLast = operandEnd(rightLast + 2);
            if (leftWhole && rightLast >= 0) {
                wrap(leftStart, rightLast, QStringLiteral("tsql_plus("));
                m_replace[i] = QStringLiteral(",");
            } else if (leftText || rightText) {
                m_replace[i] = QStringLiteral("||");
            }
        } else if ((leftText && IsNumber(right)) || (rightText && IsNumber(left))) {
            // The string converts to the number's type, which is higher in precedence.
            const ValueKind number = leftText ? right : left;
            if (number == ValueKind::Decimal)
                RaiseNotSupported(QStringLiteral("arithmetic between a string and a decimal; "
                                                 "CAST the string"));
            const QString type = number == ValueKind::Int      ? QStringLiteral("int")
                                 : number == ValueKind::BigInt ? QStringLiteral("bigint")
                                                               : QStringLiteral("float");
            const QString call = QStringLiteral("tsql_convert('%1', ").arg(type);
            if (leftText)
                wrap(leftStart, i - 1, call);
            else
                wrap(i + 1, rightEnd, call);
            result = number;
        } else if (left == ValueKind::DateTime || right == ValueKind::DateTime) {
            // datetime + n and n + datetime add n days; datetime - n takes them away.
            const bool dateFirst = left == ValueKind::DateTime;
            if (!additive || !IsNumber(dateFirst ? right : left) ||
                (op.isSymbol(u'-') && !dateFirst))
                RaiseNotSupported(QStringLiteral("'%1' with a datetime operand and this other "
                                                 "operand")
                                      .arg(op.text));
            wrap(leftStart, rightEnd,
                 op.isSymbol(u'+') ? QStringLiteral("tsql_add_days(")
                                   : QStringLiteral("tsql_sub_days("));
            m_replace[i] = QStringLiteral(",");
            result = ValueKind::DateTime;
        } else if (IsNumber(left) && IsNumber(right)) {
            result = Wider(left, right);
        }
        done.insert(i, {result, leftWhole ? leftStart : -1});
    }
}

} // namespace vorn::sandbox

#include "core/CodeText.h"

#include "core/QuoteName.h"
#include "core/TsqlTokenizer.h"

namespace vorn {

namespace {

CodeTokenKind KindOf(TTokenClass tokenClass) {
    switch (tokenClass) {
    case tstring:
        return CodeTokenKind::String;
    case tinteger:
    case tfloat:
        return CodeTokenKind::Number;
    case tlocalvariable:
        return CodeTokenKind::Variable;
    case tnone:
        return CodeTokenKind::Symbol;
    default:
        return CodeTokenKind::Word;
    }
}

} // namespace

QList<CodeToken> CodeTokens(const QString& text) {
    QList<CodeToken> tokens;
    const QChar* data = text.constData();
    const qsizetype length = text.size();
    qsizetype pos = 0;
    while (pos < length) {
        const QChar c = data[pos];
        if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            qsizetype end = length;
            if (const auto name = ReadQuotedName(text, pos, end)) {
                tokens.append({CodeTokenKind::Name, *name, pos, end});
                pos = end;
                continue;
            }
            tokens.append({CodeTokenKind::Symbol, QString(c), pos, pos + 1});
            ++pos;
            continue;
        }
        // N'...' is a Unicode string: the prefix belongs to the string.
        const bool unicodeString = (c == QLatin1Char('N') || c == QLatin1Char('n')) &&
                                   pos + 1 < length && data[pos + 1] == QLatin1Char('\'');
        TTsqlToken token;
        ScanTsqlToken(data, length, unicodeString ? pos + 1 : pos, snormal, token);
        const qsizetype start = pos;
        qsizetype end = token.Start + token.Length;
        // The scanner reads the whole text as one line; a "--" comment ends at its line break.
        if (token.Class == tcomment && QStringView(text).mid(start).startsWith(u"--")) {
            const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), start);
            if (lineBreak >= 0 && lineBreak < end)
                end = lineBreak;
        }
        pos = end;
        if (token.Class == twhitespace || token.Class == tcomment)
            continue;
        CodeTokenKind kind = KindOf(token.Class);
        if (kind == CodeTokenKind::Symbol) {
            // Operators come one character at a time, so "(*)" and ",(" read as the parser needs.
            for (qsizetype i = start; i < end; ++i)
                if (!data[i].isSpace())
                    tokens.append({CodeTokenKind::Symbol, QString(data[i]), i, i + 1});
            continue;
        }
        QString tokenText = text.mid(start, end - start);
        if (kind == CodeTokenKind::String) {
            const qsizetype quote = tokenText.indexOf(QLatin1Char('\''));
            tokenText = tokenText.mid(quote + 1);
            if (tokenText.endsWith(QLatin1Char('\'')))
                tokenText.chop(1);
            // 'it''s' scans as two strings side by side: one string with one quote.
            if (!tokens.isEmpty() && tokens.last().kind == CodeTokenKind::String &&
                tokens.last().end == start) {
                tokens.last().text += QLatin1Char('\'') + tokenText;
                tokens.last().end = end;
                continue;
            }
        }
        tokens.append({kind, tokenText, start, end});
    }
    return tokens;
}

namespace {

// True for a word token that is one of words, in any case.
template <size_t N> bool IsOneOf(const CodeToken& token, const char* const (&words)[N]) {
    if (token.kind != CodeTokenKind::Word)
        return false;
    for (const char* word : words)
        if (token.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool IsClauseWord(const CodeToken& token) {
    static const char* const words[] = {
        "FROM",    "WHERE",   "GROUP",  "HAVING",    "ORDER",    "UNION",  "ON",
        "JOIN",    "INNER",   "LEFT",   "RIGHT",     "FULL",     "CROSS",  "OUTER",
        "WITH",    "AS",      "SET",    "VALUES",    "INTO",     "SELECT", "FOR",
        "OPTION",  "COMPUTE", "EXCEPT", "INTERSECT", "BEGIN",    "END",    "IF",
        "ELSE",    "WHILE",   "RETURN", "INSERT",    "UPDATE",   "DELETE", "EXEC",
        "EXECUTE", "DECLARE", "PRINT",  "GO",        "AND",      "OR",     "NOT",
        "CASE",    "WHEN",    "THEN",   "TOP",       "DISTINCT", "ALL",    "BY"};
    return IsOneOf(token, words);
}

namespace {

// Words after which a comma no longer lists tables (ON and the join words keep the list going).
bool EndsFromList(const CodeToken& token) {
    static const char* const words[] = {
        "WHERE", "GROUP",   "HAVING",  "ORDER",  "UNION",  "EXCEPT", "INTERSECT",
        "FOR",   "OPTION",  "COMPUTE", "SELECT", "INSERT", "UPDATE", "DELETE",
        "EXEC",  "EXECUTE", "SET",     "IF",     "ELSE",   "WHILE",  "BEGIN",
        "END",   "RETURN",  "DECLARE", "PRINT",  "VALUES", "INTO"};
    return IsOneOf(token, words);
}

} // namespace

QStringList ReadNameParts(const QList<CodeToken>& tokens, int& i) {
    QStringList parts;
    int at = i;
    bool afterDot = false;
    while (at < tokens.size()) {
        const CodeToken& t = tokens.at(at);
        if (t.isIdentifier() && !(t.kind == CodeTokenKind::Word && IsClauseWord(t))) {
            parts.append(t.text);
            ++at;
        } else if (t.isSymbol(u'.') && afterDot) {
            parts.append(QString()); // an empty part: db..name
        } else {
            break;
        }
        afterDot = false;
        if (at < tokens.size() && tokens.at(at).isSymbol(u'.')) {
            ++at;
            afterDot = true;
            continue;
        }
        break;
    }
    // "a." ends without its last part; nothing at all is no name either.
    if (afterDot || parts.isEmpty() || parts.last().isEmpty())
        return {};
    i = at;
    return parts;
}

QStringList SplitObjectName(const QString& text) {
    const QList<CodeToken> tokens = CodeTokens(text);
    int i = 0;
    QStringList parts = ReadNameParts(tokens, i);
    if (i != tokens.size() || parts.size() > 4)
        return {};
    return parts;
}

namespace {

std::optional<int> ReadInteger(const QList<CodeToken>& tokens, int& i) {
    if (i >= tokens.size())
        return std::nullopt;
    if (tokens.at(i).isWord(QLatin1StringView("max"))) {
        ++i;
        return -2;
    }
    if (tokens.at(i).kind != CodeTokenKind::Number)
        return std::nullopt;
    bool ok = false;
    const int value = tokens.at(i).text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    ++i;
    return value;
}

} // namespace

std::optional<TypeDecl> ReadTypeDecl(const QList<CodeToken>& tokens, int& i) {
    QStringList parts = ReadNameParts(tokens, i);
    if (parts.isEmpty())
        return std::nullopt;
    TypeDecl type;
    type.name = parts.last();
    if (i < tokens.size() && tokens.at(i).isSymbol(u'(')) {
        ++i;
        const auto first = ReadInteger(tokens, i);
        if (!first)
            return std::nullopt;
        std::optional<int> second;
        if (i < tokens.size() && tokens.at(i).isSymbol(u',')) {
            ++i;
            second = ReadInteger(tokens, i);
            if (!second)
                return std::nullopt;
        }
        if (i >= tokens.size() || !tokens.at(i).isSymbol(u')'))
            return std::nullopt;
        ++i;
        if (second) {
            type.precision = *first;
            type.scale = *second;
        } else {
            type.length = *first;
            type.precision = *first; // decimal(9) is decimal(9,0)
        }
    }
    return type;
}

std::optional<TypeDecl> ParseTypeText(const QString& text) {
    const QList<CodeToken> tokens = CodeTokens(text);
    int i = 0;
    auto type = ReadTypeDecl(tokens, i);
    if (!type || i != tokens.size())
        return std::nullopt;
    return type;
}

namespace {

bool ReadParameters(const QList<CodeToken>& tokens, int& i, QList<ParameterDecl>& parameters) {
    bool parenthesized = false;
    if (i < tokens.size() && tokens.at(i).isSymbol(u'(')) {
        parenthesized = true;
        ++i;
    }
    while (i < tokens.size() && tokens.at(i).kind == CodeTokenKind::Variable) {
        ParameterDecl parameter;
        parameter.name = tokens.at(i).text;
        ++i;
        if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("AS")))
            ++i;
        const auto type = ReadTypeDecl(tokens, i);
        if (!type)
            return false;
        parameter.type = type->name;
        parameter.length = type->length;
        parameter.precision = type->precision;
        parameter.scale = type->scale;
        // Everything up to the next comma, closing parenthesis, WITH, FOR or AS: VARYING, a
        // default value, OUTPUT, READONLY.
        int depth = 0;
        while (i < tokens.size()) {
            const CodeToken& t = tokens.at(i);
            if (depth == 0 &&
                (t.isSymbol(u',') || t.isSymbol(u')') || t.isWord(QLatin1StringView("AS")) ||
                 t.isWord(QLatin1StringView("WITH")) || t.isWord(QLatin1StringView("FOR"))))
                break;
            if (t.isSymbol(u'('))
                ++depth;
            else if (t.isSymbol(u')'))
                --depth;
            else if (t.isWord(QLatin1StringView("OUTPUT")) || t.isWord(QLatin1StringView("OUT")))
                parameter.output = true;
            ++i;
        }
        parameters.append(parameter);
        if (i < tokens.size() && tokens.at(i).isSymbol(u','))
            ++i;
    }
    if (parenthesized) {
        if (i >= tokens.size() || !tokens.at(i).isSymbol(u')'))
            return false;
        ++i;
    }
    return true;
}

} // namespace

std::optional<CodeHeader> ParseCodeHeader(const QList<CodeToken>& tokens) {
    CodeHeader header;
    int i = 0;
    if (tokens.isEmpty())
        return std::nullopt;
    if (tokens.at(0).isWord(QLatin1StringView("ALTER")))
        header.isAlter = true;
    else if (!tokens.at(0).isWord(QLatin1StringView("CREATE")))
        return std::nullopt;
    if (tokens.size() < 3)
        return std::nullopt;
    const CodeToken& kind = tokens.at(1);
    if (kind.isWord(QLatin1StringView("PROC")) || kind.isWord(QLatin1StringView("PROCEDURE")))
        header.kind = QStringLiteral("PROCEDURE");
    else if (kind.isWord(QLatin1StringView("VIEW")) || kind.isWord(QLatin1StringView("DEFAULT")) ||
             kind.isWord(QLatin1StringView("RULE")))
        header.kind = kind.text.toUpper();
    else
        return std::nullopt;
    i = 2;
    const QStringList parts = ReadNameParts(tokens, i);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    header.name = parts.last();
    if (parts.size() >= 2)
        header.owner = parts.at(parts.size() - 2);
    if (parts.size() == 3)
        header.database = parts.first();

    if (header.kind == QLatin1String("VIEW") && i < tokens.size() && tokens.at(i).isSymbol(u'(')) {
        ++i;
        while (i < tokens.size() && tokens.at(i).isIdentifier()) {
            header.columnNames.append(tokens.at(i).text);
            ++i;
            if (i < tokens.size() && tokens.at(i).isSymbol(u','))
                ++i;
        }
        if (i >= tokens.size() || !tokens.at(i).isSymbol(u')'))
            return std::nullopt;
        ++i;
    }
    if (header.kind == QLatin1String("PROCEDURE")) {
        // A numbered procedure: name;2.
        if (i + 1 < tokens.size() && tokens.at(i).isSymbol(u';') &&
            tokens.at(i + 1).kind == CodeTokenKind::Number)
            i += 2;
        if (!ReadParameters(tokens, i, header.parameters))
            return std::nullopt;
    }
    // Options (WITH ENCRYPTION, WITH RECOMPILE, FOR REPLICATION) up to AS.
    while (i < tokens.size() && !tokens.at(i).isWord(QLatin1StringView("AS")))
        ++i;
    if (i >= tokens.size())
        return std::nullopt;
    header.bodyToken = i + 1;
    return header;
}

QList<TableReference> BodyReferences(const QList<CodeToken>& tokens, int from) {
    QList<TableReference> references;
    // Per parenthesis depth: whether a comma there starts another table of a FROM list.
    QList<bool> inFromList{false};
    int selectDepth = -1; // depth of the outermost SELECT once seen
    bool outerFromDone = false;
    for (int i = from; i < tokens.size(); ++i) {
        const CodeToken& t = tokens.at(i);
        const int depth = static_cast<int>(inFromList.size()) - 1;
        if (t.isSymbol(u'(')) {
            inFromList.append(false);
            continue;
        }
        if (t.isSymbol(u')')) {
            if (inFromList.size() > 1)
                inFromList.removeLast();
            continue;
        }
        if (t.isWord(QLatin1StringView("SELECT")) && selectDepth < 0)
            selectDepth = depth;
        bool expectTable = false;
        bool executed = false;
        if (t.isWord(QLatin1StringView("FROM")) || t.isWord(QLatin1StringView("JOIN"))) {
            expectTable = true;
            inFromList[depth] = true;
        } else if (t.isSymbol(u',') && inFromList.at(depth)) {
            expectTable = true;
        } else if (t.isWord(QLatin1StringView("INTO")) || t.isWord(QLatin1StringView("UPDATE"))) {
            expectTable = true;
            inFromList[depth] = false;
        } else if (t.isWord(QLatin1StringView("EXEC")) || t.isWord(QLatin1StringView("EXECUTE"))) {
            expectTable = true;
            executed = true;
            inFromList[depth] = false;
            // EXEC @result = name
            if (i + 2 < tokens.size() && tokens.at(i + 1).kind == CodeTokenKind::Variable &&
                tokens.at(i + 2).isSymbol(u'='))
                i += 2;
        } else if (EndsFromList(t)) {
            if (inFromList.at(depth) && depth == selectDepth)
                outerFromDone = true;
            inFromList[depth] = false;
        }
        if (!expectTable)
            continue;
        int at = i + 1;
        const QStringList parts = ReadNameParts(tokens, at);
        if (parts.isEmpty() || parts.last().startsWith(QLatin1Char('#')))
            continue;
        // A name followed by '(' is a function call (or INSERT INTO t (columns): still a table).
        if (at < tokens.size() && tokens.at(at).isSymbol(u'(') &&
            !t.isWord(QLatin1StringView("INTO")))
            continue;
        TableReference reference;
        reference.parts = parts;
        reference.executed = executed;
        reference.topLevel = !executed && depth == selectDepth && !outerFromDone &&
                             (t.isWord(QLatin1StringView("FROM")) ||
                              t.isWord(QLatin1StringView("JOIN")) || t.isSymbol(u','));
        if (at < tokens.size() && tokens.at(at).isWord(QLatin1StringView("AS")))
            ++at;
        if (at < tokens.size() && tokens.at(at).isIdentifier() && !IsClauseWord(tokens.at(at)) &&
            !t.isWord(QLatin1StringView("INTO")) && !executed) {
            reference.alias = tokens.at(at).text;
            ++at;
        }
        references.append(reference);
        i = at - 1;
    }
    return references;
}

QList<SelectItem> OuterSelectItems(const QList<CodeToken>& tokens, int from) {
    QList<SelectItem> items;
    int i = from;
    while (i < tokens.size() && !tokens.at(i).isWord(QLatin1StringView("SELECT")))
        ++i;
    if (i >= tokens.size())
        return items;
    ++i;
    if (i < tokens.size() && (tokens.at(i).isWord(QLatin1StringView("DISTINCT")) ||
                              tokens.at(i).isWord(QLatin1StringView("ALL"))))
        ++i;
    if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("TOP"))) {
        i += 2;
        if (i < tokens.size() && tokens.at(i).isWord(QLatin1StringView("PERCENT")))
            ++i;
    }
    int depth = 0;
    int first = i;
    auto close = [&](int last) {
        if (last <= first)
            return;
        SelectItem item{first, last, {}};
        const CodeToken& head = tokens.at(first);
        if (last - first >= 3 && head.isIdentifier() && tokens.at(first + 1).isSymbol(u'=')) {
            item.alias = head.text; // name = expression
            item.first = first + 2;
        } else if (last - first >= 2) {
            const CodeToken& tail = tokens.at(last - 1);
            const CodeToken& before = tokens.at(last - 2);
            const bool aliasToken =
                (tail.isIdentifier() && !IsClauseWord(tail)) || tail.kind == CodeTokenKind::String;
            const bool operatorBefore =
                before.kind == CodeTokenKind::Symbol && !before.isSymbol(u')');
            if (aliasToken && !operatorBefore) {
                item.alias = tail.text;
                item.last = before.isWord(QLatin1StringView("AS")) ? last - 2 : last - 1;
            }
        }
        items.append(item);
    };
    for (; i < tokens.size(); ++i) {
        const CodeToken& t = tokens.at(i);
        if (t.isSymbol(u'('))
            ++depth;
        else if (t.isSymbol(u')'))
            --depth;
        if (depth != 0)
            continue;
        if (t.isSymbol(u',')) {
            close(i);
            first = i + 1;
        } else if (t.isWord(QLatin1StringView("FROM")) || t.isWord(QLatin1StringView("INTO")) ||
                   t.isWord(QLatin1StringView("WHERE")) || t.isWord(QLatin1StringView("UNION")) ||
                   t.isWord(QLatin1StringView("ORDER")) || t.isWord(QLatin1StringView("GROUP"))) {
            break;
        }
    }
    close(i);
    return items;
}

} // namespace vorn

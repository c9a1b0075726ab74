// The scalar side of the sandbox's interpreter: variables, their assignment with the conversion
// of their declared type, conditions, PRINT, RAISERROR and the @@functions.
#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSession.h"
#include "server/sandbox/SandboxSqlResults.h"
#include "server/sandbox/SqliteDb.h"

#include <QScopeGuard>
#include <cmath>
#include <sqlite3.h>

namespace vorn::sandbox {

namespace {

// The @@functions the sandbox answers.
const QStringList& GlobalNames() {
    // Lower-case names without the "@@"; `sqlText` lowercases a token before looking it up, so
    // "@@ROWCOUNT" and "@@rowcount" both match. `globalValue` must answer every name listed here.
    static const QStringList names = {
        QStringLiteral("rowcount"),
        QStringLiteral("error"),
        QStringLiteral("version"),
        QStringLiteral("servername"),
        QStringLiteral("spid"),
        QStringLiteral("trancount"),
        QStringLiteral("language"),
        QStringLiteral("nestlevel"),
        QStringLiteral("microsoftversion"),
    };
    return names;
}

// The end of the item that starts at `from`: the next comma outside parentheses, or `last`.

bool IsCharacterType(const QString& type) {
    // The declared type is compared as stored by `runDeclare`, already lowercased. `assign` uses
    // this to truncate, and `runSet` uses it to choose string concatenation for "+=".
    return type == QLatin1String("char") || type == QLatin1String("varchar") ||
           type == QLatin1String("nchar") || type == QLatin1String("nvarchar") ||
           type == QLatin1String("sysname");
}

} // namespace

// Rebuilds the source text of tokens [first, last), copying the original text between tokens
// (spaces, comments) unchanged. Text before the first token is not included because `pos` starts
// at that token. Example: "@@RowCount + 1" becomes "@__rowcount + 1". An @@name outside
// `GlobalNames` raises the not-supported error, so no statement reaches SQLite with one.
QString SandboxSqlStatement::sqlText(const Frame& frame, int first, int last) const {
    const BatchProgram& program = *frame.program;
    if (first >= last)
        return {};
    QString out;
    qsizetype pos = program.tokens.at(first).start;
    for (int i = first; i < last; ++i) {
        const CodeToken& t = program.tokens.at(i);
        // The gap between the previous token's end and this token's start.
        out += program.text.mid(pos, t.start - pos);
        if (t.kind == CodeTokenKind::Word && t.text.startsWith(QLatin1String("@@"))) {
            const QString name = t.text.mid(2).toLower();
            if (!GlobalNames().contains(name))
                RaiseServerError(kNotSupportedError,
                                 QStringLiteral("The sandbox server does not support %1.")
                                     .arg(t.text.toUpper()));
            out += QStringLiteral("@__") + name; // bound as a parameter (prepareSqlite)
        } else {
            out += program.text.mid(t.start, t.end - t.start);
        }
        // The next gap starts where this token ends, so tokens that touch stay joined.
        pos = t.end;
    }
    return out;
}

// Answers an @@function by its lowercased name. A name not handled here yields a null QVariant.
QVariant SandboxSqlStatement::globalValue(const QString& name) const {
    if (name == QLatin1String("rowcount"))
        return m_session->m_rowCount;
    if (name == QLatin1String("error"))
        return 0; // a failing statement ends the batch, so a statement that reads it succeeded
    if (name == QLatin1String("version"))
        return QStringLiteral("Microsoft SQL Server %1 - embedded sandbox on SQLite %2")
            .arg(m_session->m_info.productVersion, QString::fromLatin1(sqlite3_libversion()));
    if (name == QLatin1String("microsoftversion")) {
        // major << 24 | minor << 16 | build, from the version the server reports (8.00.2039).
        const QStringList parts = m_session->m_info.productVersion.split(QLatin1Char('.'));
        // Example with "8.00.2039": (8 << 24) | (0 << 16) | 2039 = 134217728 + 2039 = 134219767. A
        // part that is missing or not a number counts as 0.
        return (qint64(parts.value(0).toInt()) << 24) | (qint64(parts.value(1).toInt()) << 16) |
               qint64(parts.value(2).toInt());
    }
    if (name == QLatin1String("servername"))
        return m_session->m_info.name;
    if (name == QLatin1String("spid"))
        return m_session->m_spid;
    if (name == QLatin1String("trancount"))
        return sqlite3_get_autocommit(m_session->handle()) ? 0 : 1;
    if (name == QLatin1String("language"))
        return QStringLiteral("us_english");
    if (name == QLatin1String("nestlevel"))
        return qMax(0, int(m_frames.size()) - 1);
    return {};
}

// Evaluates tokens [first, last) as one scalar by running "SELECT <expression>" after the
// session's rewrite. Only the first column of the first row is read. When no statement is prepared
// or no row comes back, the result is a null QVariant. Any other step result throws
// `SqliteFailure` with SQLite's message.
QVariant SandboxSqlStatement::evaluate(Frame& frame, int first, int last) {
    const SandboxSql sql =
        RewriteSqlStatement(QStringLiteral("SELECT ") + sqlText(frame, first, last), *m_session);
    sqlite3_stmt* statement = prepareSqlite(sql.text, &frame, frame.program->markersAt(first));
    if (!statement)
        return {};
    // Finalizes the statement on every exit, including the throw below.
    const auto done = qScopeGuard([&] { sqlite3_finalize(statement); });
    const int rc = step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_session->handle()));
        throw SqliteFailure(message);
    }
    return rc == SQLITE_ROW ? ReadSqliteValue(statement, 0) : QVariant();
}

// Returns true only when the CASE yields exactly 1. A NULL or false condition takes the ELSE
// branch and gives 0, and a statement that prepares to null gives false.
bool SandboxSqlStatement::condition(Frame& frame, const BatchStep& step) {
    // The condition as a CASE of one SELECT: EXISTS (...) and comparisons with queries are read
    // by SQLite like any other query.
    const SandboxSql sql = RewriteSqlStatement(QStringLiteral("SELECT CASE WHEN ") +
                                                   sqlText(frame, step.first, step.last) +
                                                   QStringLiteral(" THEN 1 ELSE 0 END"),
                                               *m_session);
    sqlite3_stmt* statement = prepareSqlite(sql.text, &frame, step.markerBase);
    if (!statement)
        return false;
    const auto done = qScopeGuard([&] { sqlite3_finalize(statement); });
    const int rc = this->step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqliteFailure(QString::fromUtf8(sqlite3_errmsg(m_session->handle())));
    // A statement that finishes with no row also counts as false.
    return rc == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
}

// Stores a value into a declared variable, converted to its declared type. Variable names are
// looked up lowercased, so @X and @x are the same variable. An undeclared name raises error 137.
void SandboxSqlStatement::assign(Frame& frame, const QString& name, const QVariant& value) {
    const auto it = frame.variables.find(name.toLower());
    if (it == frame.variables.end())
        RaiseServerError(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
    Variable& variable = *it;
    const QString& type = variable.type;
    // NULL clears the variable whatever its type, before any conversion is tried.
    if (value.isNull()) {
        variable.value = QVariant();
        return;
    }
    static const QStringList integers = {QStringLiteral("int"), QStringLiteral("bigint"),
                                         QStringLiteral("smallint"), QStringLiteral("tinyint"),
                                         QStringLiteral("bit")};
    if (integers.contains(type)) {
        bool ok = true;
        qint64 number = 0;
        // Floating values are truncated toward zero (3.7 gives 3, -3.7 gives -3). Strings are
        // trimmed and must parse as whole numbers, so " 42 " gives 42 while "4.5" fails with error
        // 245.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            number = qint64(std::trunc(value.toDouble()));
        else if (value.typeId() == QMetaType::QString)
            number = value.toString().trimmed().toLongLong(&ok);
        else
            number = value.toLongLong(&ok);
        if (!ok)
            RaiseServerError(245, QStringLiteral("Conversion failed when converting the varchar "
                                                 "value '%1' to data type %2.")
                                      .arg(value.toString(), type));
        // Any nonzero number stored into a bit becomes 1, for example 5 gives 1 and -2 gives 1.
        variable.value = type == QLatin1String("bit") ? qint64(number != 0) : number;
        return;
    }
    if (IsCharacterType(type)) {
        QString text = value.toString();
        // A declared length bounds the value; "varchar" alone holds one character.
        const int length = variable.length == -1 ? 1 : variable.length;
        if (length > 0 && text.size() > length)
            text.truncate(length);
        variable.value = text;
        return;
    }
    static const QStringList decimals = {QStringLiteral("float"),   QStringLiteral("real"),
                                         QStringLiteral("decimal"), QStringLiteral("numeric"),
                                         QStringLiteral("money"),   QStringLiteral("smallmoney")};
    if (decimals.contains(type)) {
        bool ok = true;
        // Strings are trimmed before parsing; text that does not parse raises error 8114. Every
        // type in this list is stored as a double.
        const double number = value.typeId() == QMetaType::QString
                                  ? value.toString().trimmed().toDouble(&ok)
                                  : value.toDouble(&ok);
        if (!ok)
            RaiseServerError(8114,
                             QStringLiteral("Error converting data type varchar to %1.").arg(type));
        variable.value = number;
        return;
    }
    // Types not handled above, and untyped scratch variables, keep the value exactly as it came.
    variable.value = value;
}

// Walks a DECLARE list of "@name [AS] type [= expr]" items separated by commas. Each item is added
// to the frame before its initialiser runs, so `assign` finds it. A name already in the frame
// raises error 134, and so does a second use of the same name within one DECLARE.
void SandboxSqlStatement::runDeclare(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    int i = step.first + 1;
    while (i < step.last) {
        const CodeToken& name = tokens.at(i);
        if (name.kind != CodeTokenKind::Variable)
            RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(name.text));
        ++i;
        // AS is optional; the type must come next either way.
        if (i < step.last && tokens.at(i).isWord(QLatin1StringView("AS")))
            ++i;
        if (i < step.last && IsAnyWord(tokens.at(i), {"TABLE", "CURSOR"}))
            RaiseServerError(kNotSupportedError,
                             QStringLiteral("The sandbox server does not support %1 "
                                            "variables.")
                                 .arg(tokens.at(i).text.toLower()));
        const int typeStart = i;
        // `ReadTypeDecl` advances `i` past the type. Running past the statement's end counts as a
        // syntax error at the type's first token.
        const std::optional<TypeDecl> type = ReadTypeDecl(tokens, i);
        if (!type || i > step.last)
            RaiseServerError(
                102,
                QStringLiteral("Incorrect syntax near '%1'.").arg(tokens.value(typeStart).text));
        const QString key = name.text.toLower();
        if (frame.variables.contains(key))
            RaiseServerError(134, QStringLiteral("The variable name '%1' has already been "
                                                 "declared. Variable names must be unique within "
                                                 "a query batch or stored procedure.")
                                      .arg(name.text));
        // The length to store is the declared length, or the precision when no length was given.
        // For a bare "varchar" both are absent, and `assign` then treats the -1 as one character.
        frame.variables.insert(key, Variable{type->name.toLower(),
                                             type->length != -1 ? type->length : type->precision,
                                             QVariant()});
        // The initialiser runs up to the end `ItemEnd` finds, and `i` lands on the token after it
        // (a comma or the statement's end).
        if (i < step.last && tokens.at(i).isSymbol(u'=')) {
            const int end = ItemEnd(tokens, i + 1, step.last);
            assign(frame, name.text, evaluate(frame, i + 1, end));
            i = end;
        }
        // Anything other than a comma or the end after an item is a syntax error at that token.
        if (i < step.last && tokens.at(i).isSymbol(u','))
            ++i;
        else if (i < step.last)
            RaiseServerError(102,
                             QStringLiteral("Incorrect syntax near '%1'.").arg(tokens.at(i).text));
    }
}

// Handles "SET @var = expr", the compound forms such as "SET @var += expr", and a fixed set of
// ON/OFF options. Any other SET raises the not-supported error with the statement's text.
void SandboxSqlStatement::runSet(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    const int i = step.first + 1;
    if (i < step.last && tokens.at(i).kind == CodeTokenKind::Variable) {
        const QString name = tokens.at(i).text;
        // "=" or a compound assignment ("+=", read as one or two symbols).
        int j = i + 1;
        // `op` keeps only the operator character: "+=" as one symbol gives "+" with `j` left on
        // it, and "+" followed by "=" moves `j` to the "=".
        QString op;
        if (j < step.last && tokens.at(j).kind == CodeTokenKind::Symbol &&
            tokens.at(j).text != QLatin1String("=")) {
            op = tokens.at(j).text.left(1);
            if (tokens.at(j).text.size() == 1)
                ++j;
        }
        // The token at `j` must be "=" itself or a compound symbol ending in "=". Anything else
        // reports the variable's name as the point of the syntax error.
        if (j >= step.last || !(tokens.at(j).isSymbol(u'=') || tokens.at(j).text.endsWith(u'=')))
            RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(name));
        // An "=" with no expression after it is rejected before anything is evaluated.
        if (j + 1 >= step.last)
            RaiseServerError(102, QStringLiteral("Incorrect syntax near '='."));
        QVariant value = evaluate(frame, j + 1, step.last);
        if (!op.isEmpty()) {
            static const QStringList ops = {QStringLiteral("+"), QStringLiteral("-"),
                                            QStringLiteral("*"), QStringLiteral("/"),
                                            QStringLiteral("%")};
            if (!ops.contains(op))
                RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(op));
            // An undeclared name yields an empty Variable here. The final `assign` then raises
            // error 137 for it.
            const Variable current = frame.variables.value(name.toLower());
            // A frame with no program serves only to bind @a (the current value) and @b (the new
            // value), so SQLite applies the operator. The result then goes through `assign` and
            // its conversion like a plain SET.
            Frame scratch(nullptr);
            scratch.variables.insert(QStringLiteral("@a"), Variable{{}, -1, current.value});
            scratch.variables.insert(QStringLiteral("@b"), Variable{{}, -1, value});
            // Example: @s varchar(5) = 'ab' with "SET @s += 'c'" runs "SELECT @a || @b" and gives
            // 'abc'. Numeric types use the operator itself, for example "SELECT @a * @b".
            const bool text = IsCharacterType(current.type);
            const QString expression = text && op == QLatin1String("+")
                                           ? QStringLiteral("SELECT @a || @b")
                                           : QStringLiteral("SELECT @a %1 @b").arg(op);
            sqlite3_stmt* statement = prepareSqlite(expression, &scratch, 0);
            const auto done = qScopeGuard([&] { sqlite3_finalize(statement); });
            value =
                this->step(statement) == SQLITE_ROW ? ReadSqliteValue(statement, 0) : QVariant();
        }
        assign(frame, name, value);
        return;
    }
    // Options: the ones the sandbox always keeps are accepted when set ON, NOCOUNT is honoured.
    if (step.last - step.first == 3 && IsAnyWord(tokens.at(step.first + 2), {"ON", "OFF"})) {
        const CodeToken& option = tokens.at(step.first + 1);
        const bool on = tokens.at(step.first + 2).isWord(QLatin1StringView("ON"));
        // NOCOUNT is recorded in either direction.
        if (option.isWord(QLatin1StringView("NOCOUNT"))) {
            m_session->m_noCount = on;
            return;
        }
        // These options are accepted only when turned ON. OFF falls through to the not-supported
        // error.
        if (on && IsAnyWord(option, {"ANSI_NULLS", "QUOTED_IDENTIFIER", "ANSI_PADDING",
                                     "ANSI_WARNINGS", "CONCAT_NULL_YIELDS_NULL", "ARITHABORT",
                                     "XACT_ABORT", "ANSI_NULL_DFLT_ON"}))
            return;
    }
    RaiseServerError(kNotSupportedError,
                     QStringLiteral("The sandbox server does not support SET %1.")
                         .arg(frame.program->textOf(step.first + 1, step.last)));
}

// True when the first select-list token after any DISTINCT or ALL is a variable followed directly
// by "=". Examples: "SELECT @x = 1" gives true, and "SELECT a FROM t" gives false. The `i + 1`
// bound keeps the lookahead inside the statement.
bool SandboxSqlStatement::isAssigningSelect(const Frame& frame, const BatchStep& step) const {
    const QList<CodeToken>& tokens = frame.program->tokens;
    for (int i = step.first + 1; i + 1 < step.last; ++i) {
        if (IsAnyWord(tokens.at(i), {"DISTINCT", "ALL"}))
            continue;
        return tokens.at(i).kind == CodeTokenKind::Variable && tokens.at(i + 1).isSymbol(u'=');
    }
    return false;
}

// Runs "SELECT @a = expr, ... [FROM ...]" by stripping the assignments into an ordinary query and
// assigning each returned column to its variable in list order.
void SandboxSqlStatement::runAssigningSelect(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    // The select list ends at the first clause word outside parentheses.
    int listEnd = step.last;
    for (int j = step.first + 1, depth = 0; j < step.last; ++j) {
        if (tokens.at(j).isSymbol(u'('))
            ++depth;
        else if (tokens.at(j).isSymbol(u')'))
            --depth;
        else if (depth == 0 && IsAnyWord(tokens.at(j), {"FROM", "WHERE", "GROUP", "HAVING", "ORDER",
                                                        "UNION", "INTO", "OPTION"})) {
            listEnd = j;
            break;
        }
    }
    QStringList names;
    QStringList expressions;
    // Each item must be "@var = expr" with at least one expression token. An item that does not
    // assign raises error 141.
    for (int i = step.first + 1; i < listEnd;) {
        if (IsAnyWord(tokens.at(i), {"DISTINCT", "ALL"})) {
            ++i;
            continue;
        }
        const int end = ItemEnd(tokens, i, listEnd);
        if (end - i < 3 || tokens.at(i).kind != CodeTokenKind::Variable ||
            !tokens.at(i + 1).isSymbol(u'='))
            RaiseServerError(141, QStringLiteral("A SELECT statement that assigns a value to a "
                                                 "variable must not be combined with "
                                                 "data-retrieval operations."));
        names << tokens.at(i).text;
        expressions << sqlText(frame, i + 2, end);
        // Skips the comma that ends the item.
        i = end + 1;
    }
    // Example: "SELECT @a = x, @b = y FROM t WHERE z" becomes "SELECT x, y FROM t WHERE z" before
    // the session's rewrite.
    const QString query =
        QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
        (listEnd < step.last ? QStringLiteral(" ") + sqlText(frame, listEnd, step.last)
                             : QString());
    const SandboxSql sql = RewriteSqlStatement(query, *m_session);
    sqlite3_stmt* statement = prepareSqlite(sql.text, &frame, step.markerBase);
    if (!statement)
        return;
    const auto done = qScopeGuard([&] { sqlite3_finalize(statement); });
    // Every row assigns in turn: the variables keep the last row's values.
    qint64 rows = 0;
    int rc = SQLITE_ROW;
    // When no row comes back, every variable keeps its earlier value and @@ROWCOUNT becomes 0.
    while ((rc = this->step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < names.size(); ++c)
            assign(frame, names.at(c), ReadSqliteValue(statement, c));
    }
    if (rc != SQLITE_DONE)
        throw SqliteFailure(QString::fromUtf8(sqlite3_errmsg(m_session->handle())));
    // @@ROWCOUNT is set only after every row has been read without error.
    m_session->m_rowCount = rows;
}

// PRINT evaluates its expression like a scalar SELECT and queues the text as message number 0 with
// state "01000". A NULL result prints as an empty string.
void SandboxSqlStatement::runPrint(Frame& frame, const BatchStep& step) {
    if (step.last - step.first < 2)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'PRINT'."));
    const QString text = evaluate(frame, step.first + 1, step.last).toString();
    m_messages.append(Diagnostic{QStringLiteral("01000"), 0, text});
}

// Supports only the parenthesised form RAISERROR(format, severity, state[, args...]) with a string
// or expression as the first argument. A message number as the first argument is rejected.
void SandboxSqlStatement::runRaiserror(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    int i = step.first + 1;
    if (i >= step.last || !tokens.at(i).isSymbol(u'('))
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support this form "
                                        "of RAISERROR."));
    // `close` ends on the parenthesis that matches the opening one. When that parenthesis is
    // missing, it ends at the statement's end.
    int close = i;
    for (int depth = 0; close < step.last; ++close) {
        if (tokens.at(close).isSymbol(u'('))
            ++depth;
        else if (tokens.at(close).isSymbol(u')') && --depth == 0)
            break;
    }
    // Every argument is evaluated separately, up to the end `ItemEnd` finds for it; `j = end + 1`
    // steps over the comma.
    QVariantList args;
    for (int j = i + 1; j < close;) {
        const int end = ItemEnd(tokens, j, close);
        args << evaluate(frame, j, end);
        j = end + 1;
    }
    // The format, severity and state are all required.
    if (args.size() < 3)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near ')'."));
    if (tokens.at(i + 1).kind == CodeTokenKind::Number)
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support RAISERROR "
                                        "with a message number."));
    // printf-style: %d, %i, %u, %s (with flags and width), %% a percent sign.
    const QString format = args.at(0).toString();
    QString message;
    int next = 3;
    // Substitution arguments start at index 3, after the format, severity and state. Flags and
    // width are skipped, not applied: "Row %5d of %s" with 7 and 't' gives "Row 7 of t".
    for (qsizetype k = 0; k < format.size(); ++k) {
        // A lone "%" at the end of the format is copied as it is.
        if (format.at(k) != QLatin1Char('%') || k + 1 >= format.size()) {
            message += format.at(k);
            continue;
        }
        qsizetype e = k + 1;
        if (format.at(e) == QLatin1Char('%')) {
            message += QLatin1Char('%');
            k = e;
            continue;
        }
        // Skips flags and width up to the first letter.
        while (e < format.size() && !format.at(e).isLetter())
            ++e;
        while (e < format.size() &&
               (format.at(e) == QLatin1Char('l') || format.at(e) == QLatin1Char('h') ||
                format.at(e) == QLatin1Char('I')))
            ++e;
        // A specifier with no letter copies the rest of the format literally and ends the scan.
        if (e >= format.size()) {
            message += format.mid(k);
            break;
        }
        // Past the last argument `value` yields a null QVariant, which prints as "(null)", the
        // same as a NULL argument.
        const QVariant arg = args.value(next++);
        message += arg.isNull() ? QStringLiteral("(null)") : arg.toString();
        k = e;
    }
    // Severity 11 and above raises error 50000 with the formatted text and so ends the batch.
    // Below that the text is queued as an informational message with the same number.
    const int severity = args.at(1).toInt();
    if (severity >= 11)
        RaiseServerError(50000, message);
    m_messages.append(Diagnostic{QStringLiteral("01000"), 50000, message});
}

} // namespace vorn::sandbox

// EXEC in the sandbox's interpreter: procedures of the catalog run their body in a frame of
// their own (parameters by position and by name, defaults, OUTPUT, the return status), the
// system procedures act through the provider as the object model does, and sp_executesql /
// EXEC ('...') run their text as a batch of its own.
#include "server/sandbox/SandboxSqlStatement.h"

#include "server/sandbox/SandboxCodeCatalog.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxReportProcs.h"
#include "server/sandbox/SandboxSession.h"

namespace vorn::sandbox {

namespace {

// Both callProcedure and pushBatch raise error 217 instead of adding a frame once nestLevel()
// reaches this.
constexpr int kMaxNesting = 32;

// Depth starts at zero on the opening token itself, so for "( a ( b ) )" with open at 0 the depth
// goes 1, 2, 1, 0 and the result is 5. If no match is found before `last`, it raises 102.
int ClosingParenthesis(const QList<CodeToken>& tokens, int open, int last) {
    for (int j = open, depth = 0; j < last; ++j) {
        if (tokens.at(j).isSymbol(u'('))
            ++depth;
        else if (tokens.at(j).isSymbol(u')') && --depth == 0)
            return j;
    }
    RaiseServerError(102, QStringLiteral("Incorrect syntax near '('."));
}

// A parameter of a procedure as its header declares it, with its default's text.
struct ProcedureParameter {
    ParameterDecl decl;
    // The source text between '=' and any OUTPUT/OUT/READONLY, taken verbatim so it can be parsed
    // and evaluated at call time.
    QString defaultText; // empty: none
    // Kept apart from defaultText because "@a int = OUTPUT" has a default with no text, which
    // callProcedure turns into NULL.
    bool hasDefault = false;
};

// The parameters between a procedure's name and its AS: "@a int = 1, @b varchar(9) OUTPUT".
QList<ProcedureParameter> ReadParameters(const QString& text, const QList<CodeToken>& tokens,
                                         int bodyToken) {
    QList<ProcedureParameter> parameters;
    // The token just before the body is taken to be AS, so parameters are only looked for before
    // it.
    const int asToken = bodyToken - 1;
    int i = 0;
    // The first variable token is the first parameter's name; the CREATE words and the procedure
    // name before it are skipped.
    while (i < asToken && tokens.at(i).kind != CodeTokenKind::Variable)
        ++i;
    int end = asToken;
    // A WITH at depth zero or below (below when the list was opened by a '(' before i) starts the
    // procedure options and ends the parameter list.
    for (int j = i, depth = 0; j < asToken; ++j) {
        if (tokens.at(j).isSymbol(u'('))
            ++depth;
        else if (tokens.at(j).isSymbol(u')'))
            --depth;
        else if (depth <= 0 && tokens.at(j).isWord(QLatin1StringView("WITH"))) {
            end = j;
            break;
        }
    }
    // For "p (@a int, @b int) AS", i is at @a with '(' before it and end follows ')', so the ')'
    // is dropped from the last item.
    if (end > i && tokens.at(end - 1).isSymbol(u')') && i > 0 && tokens.at(i - 1).isSymbol(u'('))
        --end; // (@a int, @b int)
    while (i < end) {
        const int itemEnd = ItemEnd(tokens, i, end);
        ProcedureParameter parameter;
        parameter.decl.name = tokens.at(i).text;
        int j = i + 1;
        if (j < itemEnd && tokens.at(j).isWord(QLatin1StringView("AS")))
            ++j;
        // ReadTypeDecl moves j past the type. A type with no length, such as decimal(9,2), keeps
        // its precision in the length field instead.
        if (const auto type = ReadTypeDecl(tokens, j)) {
            parameter.decl.type = type->name;
            parameter.decl.length = type->length != -1 ? type->length : type->precision;
        }
        for (; j < itemEnd; ++j) {
            // The default runs to the first OUTPUT/OUT/READONLY or the item's end. Setting j to
            // k-1 lets the loop's ++j land on that word, so "@b int = 0 OUTPUT" gets both its
            // default "0" and its output flag.
            if (tokens.at(j).isSymbol(u'=')) {
                int k = j + 1;
                while (k < itemEnd && !IsAnyWord(tokens.at(k), {"OUTPUT", "OUT", "READONLY"}))
                    ++k;
                if (k > j + 1)
                    parameter.defaultText = text.mid(tokens.at(j + 1).start,
                                                     tokens.at(k - 1).end - tokens.at(j + 1).start);
                parameter.hasDefault = true;
                j = k - 1;
            } else if (IsAnyWord(tokens.at(j), {"OUTPUT", "OUT"})) {
                parameter.decl.output = true;
            }
        }
        parameters.append(parameter);
        // The next item starts one token past this item's end.
        i = itemEnd + 1;
    }
    return parameters;
}

// The system procedures the provider carries out, with their parameters' names in order.
const QHash<QString, QStringList>& ProviderProcedures() {
    // Names are lower case and in declared order. runSystemProcedure uses a named argument's index
    // here as its position, so "@objname" is the first value of sp_recompile.
    static const QHash<QString, QStringList> procedures = {
        {QStringLiteral("sp_addtype"),
         {QStringLiteral("@typename"), QStringLiteral("@phystype"), QStringLiteral("@nulltype"),
          QStringLiteral("@owner")}},
        {QStringLiteral("sp_droptype"), {QStringLiteral("@typename")}},
        {QStringLiteral("sp_bindefault"),
         {QStringLiteral("@defname"), QStringLiteral("@objname"), QStringLiteral("@futureonly")}},
        {QStringLiteral("sp_bindrule"),
         {QStringLiteral("@rulename"), QStringLiteral("@objname"), QStringLiteral("@futureonly")}},
        {QStringLiteral("sp_unbindefault"),
         {QStringLiteral("@objname"), QStringLiteral("@futureonly")}},
        {QStringLiteral("sp_unbindrule"),
         {QStringLiteral("@objname"), QStringLiteral("@futureonly")}},
        {QStringLiteral("sp_rename"),
         {QStringLiteral("@objname"), QStringLiteral("@newname"), QStringLiteral("@objtype")}},
        {QStringLiteral("sp_grantdbaccess"),
         {QStringLiteral("@loginame"), QStringLiteral("@name_in_db")}},
        {QStringLiteral("sp_recompile"), {QStringLiteral("@objname")}},
        {QStringLiteral("sp_dbcmptlevel"),
         {QStringLiteral("@dbname"), QStringLiteral("@new_cmptlevel")}},
    };
    return procedures;
}

} // namespace

// Arguments are evaluated in the caller's frame here. The procedure's body only runs later from
// the frame callProcedure or pushBatch appends.
bool SandboxSqlStatement::runExec(Frame& frame, const BatchStep& step) {
    const QList<CodeToken>& tokens = frame.program->tokens;
    int i = step.first + 1;
    // The parenthesised expression is evaluated to a string and run as a batch of its own that
    // starts with no variables.
    if (i < step.last && tokens.at(i).isSymbol(u'(')) { // EXEC ('text')
        const int close = ClosingParenthesis(tokens, i, step.last);
        pushBatch(evaluate(frame, i + 1, close).toString(), {});
        return false;
    }
    QString status;
    // "EXEC @rc = p" records "@rc" as the variable that receives the procedure's return status.
    if (i + 1 < step.last && tokens.at(i).kind == CodeTokenKind::Variable &&
        tokens.at(i + 1).isSymbol(u'=')) {
        status = tokens.at(i).text;
        i += 2;
    }
    // ReadNameParts moves i past the name. An empty or missing last part, as in "EXEC db..", is
    // refused.
    const QStringList parts = ReadNameParts(tokens, i);
    if (parts.isEmpty() || parts.last().isEmpty())
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support EXEC of "
                                        "this form."));
    QList<Argument> args;
    while (i < step.last) {
        const int end = ItemEnd(tokens, i, step.last);
        Argument arg;
        int j = i;
        // A named argument needs at least "@p", "=" and one value token, so "@p =" alone is read
        // as a positional value and then fails below.
        if (end - j >= 3 && tokens.at(j).kind == CodeTokenKind::Variable &&
            tokens.at(j + 1).isSymbol(u'=')) {
            arg.name = tokens.at(j).text;
            j += 2;
        }
        int valueEnd = end;
        bool output = false;
        // OUTPUT is stripped only when a value comes before it, so "EXEC p OUTPUT" keeps OUTPUT as
        // a bare-word value.
        if (valueEnd - 1 > j && IsAnyWord(tokens.at(valueEnd - 1), {"OUTPUT", "OUT"})) {
            output = true;
            --valueEnd;
        }
        if (valueEnd <= j)
            RaiseServerError(102, QStringLiteral("Incorrect syntax near ','."));
        const CodeToken& first = tokens.at(j);
        if (valueEnd - j == 1 && first.isWord(QLatin1StringView("DEFAULT"))) {
            arg.isDefault = true;
        } else if (valueEnd - j == 1 && first.kind == CodeTokenKind::Variable) {
            arg.value = frame.variables.contains(first.text.toLower())
                            ? frame.variables.value(first.text.toLower()).value
                            : evaluate(frame, j, valueEnd); // raises "must declare"
            if (output)
                arg.variable = first.text;
        } else if (valueEnd - j == 1 && first.isIdentifier() &&
                   !first.text.startsWith(QLatin1String("@@"))) {
            arg.value = first.text; // a bare word passes as a string (EXEC sp_help Books)
        } else {
            arg.value = evaluate(frame, j, valueEnd);
        }
        args.append(arg);
        i = end + 1;
    }
    return callProcedure(frame, parts, args, status);
}

// step.first is the '{' and step.last - 1 the '}'. The arguments are positional only: each is
// DEFAULT or an expression, with no names or OUTPUT. For example "{call p(1, DEFAULT)}" passes 1
// and then p's own default.
bool SandboxSqlStatement::runCall(Frame& frame, const BatchStep& step) {
    // {call name(?, 'x', ...)}, the form ODBC clients send.
    const QList<CodeToken>& tokens = frame.program->tokens;
    int i = step.first + 1;
    if (i >= step.last || !tokens.at(i).isWord(QLatin1StringView("call")) ||
        !tokens.at(step.last - 1).isSymbol(u'}'))
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support this ODBC "
                                        "escape sequence."));
    ++i;
    const QStringList parts = ReadNameParts(tokens, i);
    if (parts.isEmpty())
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'call'."));
    QList<Argument> args;
    if (i < step.last - 1 && tokens.at(i).isSymbol(u'(')) {
        const int close = ClosingParenthesis(tokens, i, step.last);
        for (int j = i + 1; j < close;) {
            const int end = ItemEnd(tokens, j, close);
            Argument arg;
            if (end == j + 1 && tokens.at(j).isWord(QLatin1StringView("DEFAULT")))
                arg.isDefault = true;
            else
                arg.value = evaluate(frame, j, end);
            args.append(arg);
            j = end + 1;
        }
        i = close + 1;
    }
    // After the name or the argument list, the only token left must be the '}'.
    if (i != step.last - 1)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(tokens.at(i).text));
    return callProcedure(frame, parts, args, {});
}

// The name is resolved right to left: the last part is the procedure, then the owner, then the
// database. A missing or empty database part, as in "db..p" becoming "..p", means the current
// database.
bool SandboxSqlStatement::callProcedure(Frame& /*caller*/, const QStringList& nameParts,
                                        const QList<Argument>& args, const QString& status) {
    const QString name = nameParts.last();
    const QString owner = nameParts.size() >= 2 ? nameParts.at(nameParts.size() - 2) : QString();
    const QString database = nameParts.size() >= 3 && !nameParts.at(nameParts.size() - 3).isEmpty()
                                 ? nameParts.at(nameParts.size() - 3)
                                 : m_session->m_current;
    // System procedures are tried first, and only in the current database. When one is handled,
    // @@ROWCOUNT becomes 0 and no catalog lookup happens.
    if (name.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive) &&
        database.compare(m_session->m_current, Qt::CaseInsensitive) == 0 &&
        runSystemProcedure(name.toLower(), args)) {
        m_session->m_rowCount = 0;
        return false;
    }
    if (database.compare(m_session->m_current, Qt::CaseInsensitive) != 0)
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support EXEC of a "
                                        "procedure in another database."));
    SandboxProvider& provider = *m_session->m_provider;
    SqliteDb& db = provider.databaseDb(database);
    const QString user = provider.userNameOf(database, m_session->m_login);
    // Without an owner, the lookup defaults to the login's user in the database, or to dbo when
    // the login has no user name there.
    const auto object = code::FindObject(db, owner, name, {QStringLiteral("P")},
                                         user.isEmpty() ? QStringLiteral("dbo") : user);
    // The server's reporting procedures the sandbox does not answer yet.
    static const QStringList reports = {
        QStringLiteral("sp_who2"),
        QStringLiteral("sp_helpdb"),
        QStringLiteral("sp_helpuser"),
    };
    // A user procedure with one of these names takes precedence; the not-supported error is raised
    // only when none exists.
    if (!object && reports.contains(name, Qt::CaseInsensitive))
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support %1.").arg(name));
    if (!object)
        RaiseServerError(2812, QStringLiteral("Could not find stored procedure '%1'.")
                                   .arg(nameParts.join(QLatin1Char('.'))));
    // EXECUTE is checked against the owner and name the catalog found, not as the caller spelled
    // them.
    provider.requireObjectPermission(database, object->owner, object->name,
                                     QStringLiteral("EXECUTE"));
    if (nestLevel() >= kMaxNesting)
        RaiseServerError(217, QStringLiteral("Maximum stored procedure, function, trigger, or "
                                             "view nesting level exceeded (limit 32)."));
    const QString text =
        db.scalar(QStringLiteral("SELECT text FROM sb_objects WHERE id = ?"), {object->id})
            .toString();
    const QList<CodeToken> tokens = CodeTokens(text);
    const auto header = ParseCodeHeader(tokens);
    // A stored header without a body token cannot be run, so the procedure is refused by name.
    if (!header || header->bodyToken < 0)
        RaiseServerError(kNotSupportedError,
                         QStringLiteral("The sandbox server does not support the "
                                        "procedure '%1'.")
                             .arg(object->name));
    const QList<ProcedureParameter> parameters = ReadParameters(text, tokens, header->bodyToken);

    // The frame parses only the body from bodyToken onward. The header's parameters become the
    // frame's variables below.
    Frame callee(ParseBatch(text, header->bodyToken), object->name);
    callee.statusVariable = status;
    callee.moduleOwner = object->owner;
    QHash<QString, const Argument*> given; // by lower-cased parameter name
    bool named = false;
    // Positional arguments must all come before named ones: "EXEC p @a = 1, 2" raises 119 for
    // parameter number 2. A positional argument past the declared parameters raises 8144, and an
    // unknown name raises 8145.
    for (int a = 0; a < args.size(); ++a) {
        const Argument& arg = args.at(a);
        if (arg.name.isEmpty()) {
            if (named)
                RaiseServerError(119, QStringLiteral("Must pass parameter number %1 and "
                                                     "subsequent parameters as '@name = value'. "
                                                     "After the form '@name = value' has been "
                                                     "used, all subsequent parameters must be "
                                                     "passed in the form '@name = value'.")
                                          .arg(a + 1));
            if (a >= parameters.size())
                RaiseServerError(8144, QStringLiteral("Procedure or function %1 has too many "
                                                      "arguments specified.")
                                           .arg(object->name));
            given.insert(parameters.at(a).decl.name.toLower(), &arg);
            continue;
        }
        named = true;
        const bool known = std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) {
            return p.decl.name.compare(arg.name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            RaiseServerError(8145, QStringLiteral("%1 is not a parameter for procedure %2.")
                                       .arg(arg.name, object->name));
        // QHash::insert replaces, so in "EXEC p 5, @a = 7" with @a first the later named value 7
        // wins.
        given.insert(arg.name.toLower(), &arg);
    }
    for (const ProcedureParameter& parameter : parameters) {
        const QString key = parameter.decl.name.toLower();
        // Every declared parameter becomes a variable of the callee with its declared type and
        // length, whether or not a value was passed.
        callee.variables.insert(
            key, Variable{parameter.decl.type.toLower(), parameter.decl.length, QVariant()});
        const Argument* arg = given.value(key);
        QVariant value;
        // DEFAULT, or an omitted argument, falls back to the header's default. That default is
        // parsed from its text and evaluated in a frame of its own, not the callee's. An empty
        // default text gives NULL, and no default at all raises 201.
        if (arg && !arg->isDefault) {
            value = arg->value;
        } else if (parameter.hasDefault) {
            Frame scratch(ParseBatch(parameter.defaultText));
            value = scratch.program->tokens.isEmpty()
                        ? QVariant()
                        : evaluate(scratch, 0, int(scratch.program->tokens.size()));
        } else {
            RaiseServerError(201, QStringLiteral("Procedure or function '%1' expects parameter "
                                                 "'%2', which was not supplied.")
                                      .arg(object->name, parameter.decl.name));
        }
        assign(callee, parameter.decl.name, value);
        // A value is linked back only when the caller passed a lone variable with OUTPUT and the
        // parameter is declared OUTPUT. The pair is the callee's lower-cased name and the caller's
        // variable.
        if (arg && !arg->variable.isEmpty() && parameter.decl.output)
            callee.outputs.append({key, arg->variable});
    }
    // Nothing of the body runs here; the frame is only pushed.
    m_frames.append(std::move(callee));
    return false;
}

bool SandboxSqlStatement::runSystemProcedure(const QString& name, const QList<Argument>& args) {
    // For example, sp_executesql N'SELECT @a', N'@a int', 5 declares @a as int, binds the third
    // argument to the first declared name, and runs the text as a batch with @a already set.
    if (name == QLatin1String("sp_executesql")) {
        if (args.isEmpty() || args.first().isDefault)
            RaiseServerError(201, QStringLiteral("Procedure or function 'sp_executesql' expects "
                                                 "parameter '@statement', which was not "
                                                 "supplied."));
        QHash<QString, Variable> variables;
        if (args.size() > 1) {
            // "@a int, @b varchar(9)": the values follow by position or by name.
            const QString declarations = args.at(1).value.toString();
            const QList<CodeToken> tokens = CodeTokens(declarations);
            QStringList order;
            for (int i = 0; i < tokens.size();) {
                const int end = ItemEnd(tokens, i, int(tokens.size()));
                int j = i + 1;
                const auto type = ReadTypeDecl(tokens, j);
                // Each declaration must start with a variable and carry a type that ReadTypeDecl
                // can read; otherwise 102 is raised at its first token.
                if (tokens.at(i).kind != CodeTokenKind::Variable || !type)
                    RaiseServerError(
                        102, QStringLiteral("Incorrect syntax near '%1'.").arg(tokens.at(i).text));
                if (j < end && IsAnyWord(tokens.at(j), {"OUTPUT", "OUT"}))
                    RaiseServerError(kNotSupportedError,
                                     QStringLiteral("The sandbox server does not support "
                                                    "OUTPUT parameters of sp_executesql."));
                order << tokens.at(i).text.toLower();
                variables.insert(order.last(),
                                 Variable{type->name.toLower(),
                                          type->length != -1 ? type->length : type->precision,
                                          QVariant()});
                i = end + 1;
            }
            // The values go through a frame holding only the declared variables, so assign applies
            // their declared types before they are handed to the batch.
            Frame scratch(nullptr);
            scratch.variables = variables;
            for (int a = 2; a < args.size(); ++a) {
                // A positional value past the declared names gets the empty key from order.value.
                // That key, like an unknown name, is not a variable, so both raise 8144.
                const QString key =
                    args.at(a).name.isEmpty() ? order.value(a - 2) : args.at(a).name.toLower();
                if (!scratch.variables.contains(key))
                    RaiseServerError(8144, QStringLiteral("Procedure or function sp_executesql "
                                                          "has too many arguments specified."));
                assign(scratch, key, args.at(a).value);
            }
            variables = scratch.variables;
        }
        pushBatch(args.first().value.toString(), variables);
        return true;
    }
    // A non-empty parameter list marks a reporting procedure. Its arguments are placed by position
    // or by lower-cased name, missing positions are padded with empty strings, and DEFAULT or NULL
    // also becomes an empty string.
    if (const QStringList names = ReportProcedureParameters(name); !names.isEmpty()) {
        QStringList values;
        for (int a = 0; a < args.size(); ++a) {
            const Argument& arg = args.at(a);
            const qsizetype position = arg.name.isEmpty() ? a : names.indexOf(arg.name.toLower());
            if (position < 0)
                RaiseServerError(
                    8145,
                    QStringLiteral("%1 is not a parameter for procedure %2.").arg(arg.name, name));
            if (position >= names.size())
                RaiseServerError(8144, QStringLiteral("Procedure or function %1 has too many "
                                                      "arguments specified.")
                                           .arg(name));
            while (values.size() <= position)
                values << QString();
            values[position] =
                arg.isDefault || arg.value.isNull() ? QString() : arg.value.toString();
        }
        SandboxProvider& provider = *m_session->m_provider;
        const QString& database = m_session->m_current;
        // The report runs as the batch ReportProcedureBatch builds for the current database and
        // the login's user there, with no variables.
        pushBatch(*ReportProcedureBatch(provider, database,
                                        provider.userNameOf(database, m_session->m_login), name,
                                        values),
                  {});
        return true;
    }
    const auto it = ProviderProcedures().constFind(name);
    // An unknown name returns false, so callProcedure goes on to look the procedure up in the
    // catalog.
    if (it == ProviderProcedures().constEnd())
        return false;
    QStringList values;
    for (int a = 0; a < args.size(); ++a) {
        const Argument& arg = args.at(a);
        const qsizetype position = arg.name.isEmpty() ? a : it->indexOf(arg.name.toLower());
        if (position < 0)
            RaiseServerError(
                8145,
                QStringLiteral("%1 is not a parameter for procedure %2.").arg(arg.name, name));
        // Values are padded the same way as for reports. A named value before its positional
        // neighbours still lands at its own index, e.g. "@newname" is index 1 of sp_rename.
        while (values.size() <= position)
            values << QString();
        values[position] = arg.isDefault || arg.value.isNull() ? QString() : arg.value.toString();
    }
    m_session->m_provider->execStoredProc(m_session->m_current, name, values);
    return true;
}

// Shared by EXEC ('...'), sp_executesql and the reporting procedures. The new batch sees only the
// variables passed in, not those of the frame that called it.
void SandboxSqlStatement::pushBatch(const QString& text, QHash<QString, Variable> variables) {
    if (nestLevel() >= kMaxNesting)
        RaiseServerError(217, QStringLiteral("Maximum stored procedure, function, trigger, or "
                                             "view nesting level exceeded (limit 32)."));
    Frame batch(ParseBatch(text));
    batch.variables = std::move(variables);
    m_frames.append(std::move(batch));
}

} // namespace vorn::sandbox

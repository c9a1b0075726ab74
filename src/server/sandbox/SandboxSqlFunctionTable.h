#pragma once

#include <QString>

namespace vorn::sandbox {

// What a value is, as far as the rewrite can tell from the statement's text: it decides how
// '+' works (adds, concatenates, adds days) and whether an aggregate keeps an integer type.
enum class ValueKind { Unknown, Int, BigInt, Decimal, Float, Text, DateTime, FirstArgument };

// One T-SQL built-in function the sandbox knows. Every call and niladic name in a rewritten
// query is looked up here: a function the sandbox runs as the server does has the SQLite name it
// runs under; a built-in it cannot run faithfully is refused; any other name is not a built-in.
struct SqlFunction {
    const char* name;   // the T-SQL name, upper case
    int minArguments;   // the server's counts: another count is the server's error 174 / 189
    int maxArguments;   // -1: any number
    const char* sqlite; // nullptr: refused; "": rewritten by the statement's own plans
    ValueKind result;   // the kind of its value; FirstArgument: the first argument's
    int runsUpTo = -1;  // the sandbox runs the call with at most this many arguments; -1: all
};

// The function of that name (any case), nullptr when T-SQL has no built-in of that name.
const SqlFunction* FindSqlFunction(const QString& name);

// Whether `word` before '(' belongs to the statement's syntax (IN, EXISTS, VALUES, OVER, ...)
// rather than calling a function.
bool IsSyntaxWordBeforeParen(const QString& word);

} // namespace vorn::sandbox

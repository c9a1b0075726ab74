/*
 * Holds the sandbox's table of T-SQL built-ins and the two lookups the rewrite uses on a name that
 * stands before '('. Each entry gives the server's argument range, the SQLite name the call runs
 * under (nullptr refuses it, "" leaves it to the rewrite's own plans) and the kind of its value,
 * so the rewrite can check argument counts and decide how '+' and aggregates behave.
 * FindSqlFunction indexes the table by name once and answers in any case. IsSyntaxWordBeforeParen
 * asks it first, then falls back to the tokenizer's reserved words and a short list of clause
 * words. A few entries set runsUpTo below their maximum: RAND and SUSER_NAME run with no
 * arguments, OBJECT_ID and OBJECT_NAME with one.
 */
#include "server/sandbox/SandboxSqlFunctionTable.h"

#include "core/TsqlTokenizer.h"

#include <QHash>

namespace vorn::sandbox {

namespace {

using K = ValueKind;

// clang-format off
const SqlFunction kFunctions[] = {
    // Aggregates and ranking. AVG and SUM of integers are planned by the rewrite (they keep an
    // integer type); the others are SQLite's own with the same meaning.
    {"AVG", 1, 1, "", K::FirstArgument},         {"SUM", 1, 1, "", K::FirstArgument},
    {"COUNT", 1, 1, "count", K::Int},            {"COUNT_BIG", 1, 1, "count", K::BigInt},
    {"MIN", 1, 1, "min", K::FirstArgument},      {"MAX", 1, 1, "max", K::FirstArgument},
    {"ROW_NUMBER", 0, 0, "row_number", K::BigInt}, {"RANK", 0, 0, "rank", K::BigInt},
    {"DENSE_RANK", 0, 0, "dense_rank", K::BigInt}, {"NTILE", 1, 1, "ntile", K::BigInt},
    {"STDEV", 1, 1, nullptr, K::Float},          {"STDEVP", 1, 1, nullptr, K::Float},
    {"VAR", 1, 1, nullptr, K::Float},            {"VARP", 1, 1, nullptr, K::Float},
    {"CHECKSUM_AGG", 1, 1, nullptr, K::Int},     {"GROUPING", 1, 1, nullptr, K::Int},
    {"GROUPING_ID", 1, -1, nullptr, K::Int},     {"STRING_AGG", 2, 2, nullptr, K::Text},
    {"APPROX_COUNT_DISTINCT", 1, 1, nullptr, K::BigInt},
    {"LAG", 1, 3, nullptr, K::Unknown},          {"LEAD", 1, 3, nullptr, K::Unknown},
    {"FIRST_VALUE", 1, 1, nullptr, K::Unknown},  {"LAST_VALUE", 1, 1, nullptr, K::Unknown},
    {"PERCENT_RANK", 0, 0, nullptr, K::Float},   {"CUME_DIST", 0, 0, nullptr, K::Float},
    {"PERCENTILE_CONT", 1, 1, nullptr, K::Float}, {"PERCENTILE_DISC", 1, 1, nullptr, K::Float},

    // Mathematics: the session's own, with the server's result types and errors.
    {"ABS", 1, 1, "abs", K::FirstArgument},      {"CEILING", 1, 1, "tsql_ceiling", K::FirstArgument},
    {"FLOOR", 1, 1, "tsql_floor", K::FirstArgument}, {"ROUND", 2, 3, "", K::FirstArgument},
    {"SIGN", 1, 1, "tsql_sign", K::FirstArgument}, {"POWER", 2, 2, "tsql_power", K::FirstArgument},
    {"SQRT", 1, 1, "tsql_sqrt", K::Float},       {"SQUARE", 1, 1, "tsql_square", K::Float},
    {"EXP", 1, 1, "tsql_exp", K::Float},         {"LOG", 1, 2, "tsql_log", K::Float},
    {"LOG10", 1, 1, "tsql_log10", K::Float},     {"PI", 0, 0, "tsql_pi", K::Float},
    {"SIN", 1, 1, "tsql_sin", K::Float},         {"COS", 1, 1, "tsql_cos", K::Float},
    {"TAN", 1, 1, "tsql_tan", K::Float},         {"COT", 1, 1, "tsql_cot", K::Float},
    {"ASIN", 1, 1, "tsql_asin", K::Float},       {"ACOS", 1, 1, "tsql_acos", K::Float},
    {"ATAN", 1, 1, "tsql_atan", K::Float},       {"ATN2", 2, 2, "tsql_atn2", K::Float},
    {"DEGREES", 1, 1, "tsql_degrees", K::FirstArgument},
    {"RADIANS", 1, 1, "tsql_radians", K::FirstArgument},
    {"RAND", 0, 1, "tsql_rand", K::Float, 0},    // a seeded sequence would differ from a server's
    {"GREATEST", 1, 254, nullptr, K::Unknown},   {"LEAST", 1, 254, nullptr, K::Unknown},

    // Strings.
    {"ASCII", 1, 1, "tsql_ascii", K::Int},       {"UNICODE", 1, 1, "unicode", K::Int},
    {"CHAR", 1, 1, "tsql_char", K::Text},        {"NCHAR", 1, 1, "tsql_nchar", K::Text},
    {"CHARINDEX", 2, 3, "charindex", K::Int},    {"PATINDEX", 2, 2, "tsql_patindex", K::Int},
    {"LEFT", 2, 2, "", K::Text},                 {"RIGHT", 2, 2, "", K::Text},
    {"LEN", 1, 1, "len", K::Int},                {"DATALENGTH", 1, 1, "", K::Int},
    {"LOWER", 1, 1, "tsql_lower", K::Text},      {"UPPER", 1, 1, "tsql_upper", K::Text},
    {"LTRIM", 1, 1, "ltrim", K::Text},           {"RTRIM", 1, 1, "rtrim", K::Text},
    {"TRIM", 1, 1, "trim", K::Text},
    {"QUOTENAME", 1, 2, "tsql_quotename", K::Text}, {"REPLACE", 3, 3, "tsql_replace", K::Text},
    {"REPLICATE", 2, 2, "tsql_replicate", K::Text}, {"REVERSE", 1, 1, "tsql_reverse", K::Text},
    {"SPACE", 1, 1, "tsql_space", K::Text},      {"STR", 1, 3, "tsql_str", K::Text},
    {"STUFF", 4, 4, "tsql_stuff", K::Text},      {"SUBSTRING", 3, 3, "tsql_substring", K::Text},
    {"CONCAT", 2, 254, "tsql_concat", K::Text},  {"FORMAT", 2, 3, "", K::Text},
    {"CONCAT_WS", 3, 254, nullptr, K::Text},     {"SOUNDEX", 1, 1, nullptr, K::Text},
    {"DIFFERENCE", 2, 2, nullptr, K::Int},       {"TRANSLATE", 3, 3, nullptr, K::Text},
    {"STRING_ESCAPE", 2, 2, nullptr, K::Text},   {"FORMATMESSAGE", 1, -1, nullptr, K::Text},
    {"COMPRESS", 1, 1, nullptr, K::Unknown},     {"DECOMPRESS", 1, 1, nullptr, K::Unknown},

    // Dates.
    {"GETDATE", 0, 0, "", K::DateTime},          {"GETUTCDATE", 0, 0, "tsql_getutcdate", K::DateTime},
    {"DATEADD", 3, 3, "", K::DateTime},          {"DATEDIFF", 3, 3, "", K::Int},
    {"DATEPART", 2, 2, "", K::Int},              {"DATENAME", 2, 2, "", K::Text},
    {"YEAR", 1, 1, "", K::Int},                  {"MONTH", 1, 1, "", K::Int},
    {"DAY", 1, 1, "", K::Int},
    {"SYSDATETIME", 0, 0, nullptr, K::DateTime}, {"SYSUTCDATETIME", 0, 0, nullptr, K::DateTime},
    {"SYSDATETIMEOFFSET", 0, 0, nullptr, K::DateTime},
    {"DATEFROMPARTS", 3, 3, nullptr, K::DateTime}, {"DATETIMEFROMPARTS", 7, 7, nullptr, K::DateTime},
    {"DATETIME2FROMPARTS", 8, 8, nullptr, K::DateTime},
    {"SMALLDATETIMEFROMPARTS", 5, 5, nullptr, K::DateTime},
    {"TIMEFROMPARTS", 5, 5, nullptr, K::DateTime}, {"DATETIMEOFFSETFROMPARTS", 10, 10, nullptr, K::DateTime},
    {"EOMONTH", 1, 2, nullptr, K::DateTime},     {"DATEDIFF_BIG", 3, 3, nullptr, K::BigInt},
    {"DATETRUNC", 2, 2, nullptr, K::DateTime},   {"DATE_BUCKET", 3, 4, nullptr, K::DateTime},
    {"SWITCHOFFSET", 2, 2, nullptr, K::DateTime}, {"TODATETIMEOFFSET", 2, 2, nullptr, K::DateTime},
    {"ISDATE", 1, 1, nullptr, K::Int},

    // Conversions and logic.
    {"CAST", 1, 1, "", K::Unknown},              {"CONVERT", 2, 3, "", K::Unknown},
    {"TRY_CAST", 1, 1, "", K::Unknown},          {"TRY_CONVERT", 2, 3, "", K::Unknown},
    {"PARSE", 1, 1, nullptr, K::Unknown},        {"TRY_PARSE", 1, 1, nullptr, K::Unknown},
    {"ISNULL", 2, 2, "", K::FirstArgument},      {"COALESCE", 1, -1, "coalesce", K::Unknown},
    {"NULLIF", 2, 2, "nullif", K::FirstArgument}, {"IIF", 3, 3, "iif", K::Unknown},
    {"CHOOSE", 2, -1, nullptr, K::Unknown},      {"ISNUMERIC", 1, 1, nullptr, K::Int},

    // The system: what the session knows of itself and its catalog.
    {"NEWID", 0, 0, "newid", K::Text},           {"NEWSEQUENTIALID", 0, 0, nullptr, K::Text},
    {"DB_NAME", 0, 1, "db_name", K::Text},    {"DB_ID", 0, 1, "db_id", K::Int},
    {"USER_NAME", 0, 1, "user_name", K::Text},   {"SUSER_SNAME", 0, 1, "suser_sname", K::Text},
    {"SUSER_NAME", 0, 1, "suser_sname", K::Text, 0},
    {"OBJECT_ID", 1, 2, "object_id", K::Int, 1}, {"OBJECT_NAME", 1, 2, "object_name", K::Text, 1},
    {"HAS_DBACCESS", 1, 1, "has_dbaccess", K::Int},
    {"HOST_NAME", 0, 0, "tsql_host_name", K::Text}, {"APP_NAME", 0, 0, nullptr, K::Text},
    {"HOST_ID", 0, 0, nullptr, K::Text},         {"USER_ID", 0, 1, nullptr, K::Int},
    {"SUSER_ID", 0, 1, nullptr, K::Int},         {"SUSER_SID", 0, 2, nullptr, K::Unknown},
    {"ORIGINAL_LOGIN", 0, 0, nullptr, K::Text},  {"SCOPE_IDENTITY", 0, 0, nullptr, K::Decimal},
    {"IDENT_CURRENT", 1, 1, nullptr, K::Decimal}, {"IDENT_INCR", 1, 1, nullptr, K::Decimal},
    {"IDENT_SEED", 1, 1, nullptr, K::Decimal},   {"COL_LENGTH", 2, 2, nullptr, K::Int},
    {"COL_NAME", 2, 2, nullptr, K::Text},        {"INDEX_COL", 3, 3, nullptr, K::Text},
    {"OBJECTPROPERTY", 2, 2, nullptr, K::Int},   {"OBJECTPROPERTYEX", 2, 2, nullptr, K::Unknown},
    {"COLUMNPROPERTY", 3, 3, nullptr, K::Int},   {"INDEXPROPERTY", 3, 3, nullptr, K::Int},
    {"DATABASEPROPERTYEX", 2, 2, nullptr, K::Unknown}, {"SERVERPROPERTY", 1, 1, nullptr, K::Unknown},
    {"TYPEPROPERTY", 2, 2, nullptr, K::Int},     {"TYPE_ID", 1, 1, nullptr, K::Int},
    {"TYPE_NAME", 1, 1, nullptr, K::Text},       {"SCHEMA_ID", 0, 1, nullptr, K::Int},
    {"SCHEMA_NAME", 0, 1, nullptr, K::Text},     {"OBJECT_SCHEMA_NAME", 1, 2, nullptr, K::Text},
    {"OBJECT_DEFINITION", 1, 1, nullptr, K::Text}, {"IS_MEMBER", 1, 1, nullptr, K::Int},
    {"IS_SRVROLEMEMBER", 1, 2, nullptr, K::Int}, {"PERMISSIONS", 0, 2, nullptr, K::Int},
    {"HAS_PERMS_BY_NAME", 3, 5, nullptr, K::Int}, {"CHECKSUM", 1, -1, nullptr, K::Int},
    {"BINARY_CHECKSUM", 1, -1, nullptr, K::Int}, {"HASHBYTES", 2, 2, nullptr, K::Unknown},
    {"ERROR_MESSAGE", 0, 0, nullptr, K::Text},   {"ERROR_NUMBER", 0, 0, nullptr, K::Int},
    {"ERROR_SEVERITY", 0, 0, nullptr, K::Int},   {"ERROR_STATE", 0, 0, nullptr, K::Int},
    {"ERROR_LINE", 0, 0, nullptr, K::Int},       {"ERROR_PROCEDURE", 0, 0, nullptr, K::Text},
    {"XACT_STATE", 0, 0, nullptr, K::Int},       {"ROWCOUNT_BIG", 0, 0, nullptr, K::BigInt},
    {"GETANSINULL", 0, 1, nullptr, K::Int},      {"STATS_DATE", 2, 2, nullptr, K::DateTime},
    {"FILE_ID", 1, 1, nullptr, K::Int},          {"FILE_NAME", 1, 1, nullptr, K::Text},
    {"FILEGROUP_ID", 1, 1, nullptr, K::Int},     {"FILEGROUP_NAME", 1, 1, nullptr, K::Text},
    {"CURSOR_STATUS", 2, 2, nullptr, K::Int},    {"CONTEXT_INFO", 0, 0, nullptr, K::Unknown},
    {"SQL_VARIANT_PROPERTY", 2, 2, nullptr, K::Unknown},
    {"COLLATIONPROPERTY", 2, 2, nullptr, K::Unknown}, {"LOGINPROPERTY", 2, 2, nullptr, K::Unknown},
    {"PWDCOMPARE", 2, 3, nullptr, K::Int},       {"PWDENCRYPT", 1, 1, nullptr, K::Unknown},
    {"COLUMNS_UPDATED", 0, 0, nullptr, K::Unknown}, {"TRIGGER_NESTLEVEL", 0, 3, nullptr, K::Int},
    {"EVENTDATA", 0, 0, nullptr, K::Unknown},    {"SESSION_CONTEXT", 1, 1, nullptr, K::Unknown},
    {"SESSIONPROPERTY", 1, 1, nullptr, K::Unknown}, {"DATABASE_PRINCIPAL_ID", 0, 1, nullptr, K::Int},
    {"IS_ROLEMEMBER", 1, 2, nullptr, K::Int},
    {"ISJSON", 1, 2, nullptr, K::Int},           {"JSON_VALUE", 2, 2, nullptr, K::Text},
    {"JSON_QUERY", 1, 2, nullptr, K::Text},      {"JSON_MODIFY", 3, 3, nullptr, K::Text},
};
// clang-format on

} // namespace

// Returns a pointer into the static table, valid for the whole run of the program, so callers may
// keep it without copying the entry. An empty or unknown name yields nullptr, which is how a
// built-in is told apart from any other name.
const SqlFunction* FindSqlFunction(const QString& name) {
    // Function-local static: the map is built on the first call only, and the language guarantees
    // this initialization runs once even when several threads make that first call together; every
    // later call only reads the map.
    static const QHash<QString, const SqlFunction*> byName = [] {
        QHash<QString, const SqlFunction*> map;
        // Keys are the table's names exactly as written, all upper case, which is why the lookup
        // upper-cases its argument instead of the keys. Were a name listed twice, QHash::insert
        // would keep only the later entry.
        for (const SqlFunction& f : kFunctions)
            map.insert(QLatin1String(f.name), &f);
        // Returned by value from the lambda; the map then lives in the static for the rest of the
        // run.
        return map;
    }();
    // value() gives a default-constructed pointer, nullptr, for a missing key. Example: "getdate"
    // becomes "GETDATE" and finds the entry with no arguments and a DateTime result; "getdate2"
    // finds nothing and returns nullptr.
    return byName.value(name.toUpper());
}

// True when `word` followed by '(' belongs to the statement's syntax; false for every built-in in
// the table and for any name that is neither a reserved word nor in the list below.
bool IsSyntaxWordBeforeParen(const QString& word) {
    // The table is consulted first, so a built-in whose name the tokenizer also classes as
    // reserved is still read as a call. Moving this test below the keyword check would turn such
    // calls into syntax, and they would no longer be checked against the table's argument counts.
    if (FindSqlFunction(word))
        return false;
    // Clause words that can be followed directly by '(' and must not be taken for function calls.
    // The list is built once, on the first call that gets past the table lookup, and is compared
    // without regard to case.
    static const QStringList others = {
        QStringLiteral("PIVOT"),  QStringLiteral("UNPIVOT"),   QStringLiteral("WITHIN"),
        QStringLiteral("ROWS"),   QStringLiteral("RANGE"),     QStringLiteral("TABLESAMPLE"),
        QStringLiteral("OUTPUT"), QStringLiteral("MERGE"),     QStringLiteral("OFFSET"),
        QStringLiteral("NEXT"),   QStringLiteral("PARTITION"),
    };
    // A word is syntax when the tokenizer's class for it is ttsqlresword or it is in the list
    // above; anything else, such as a user function's name, gives false. Example: "pivot" matches
    // PIVOT in the list and gives true, while "COUNT" already returned false at the table lookup.
    return TsqlKeywordClass(word) == ttsqlresword || others.contains(word, Qt::CaseInsensitive);
}

} // namespace vorn::sandbox

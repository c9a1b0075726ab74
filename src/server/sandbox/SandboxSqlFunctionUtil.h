#pragma once

#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <stdexcept>

namespace vorn::sandbox {

// Register the functions beyond the conversions and dates of SandboxSqlFunctions.h (which calls
// them, so every connection gets all of them),
// under the SQLite names the table of functions (SandboxSqlFunctionTable.cpp) gives: the
// mathematics and aggregates (SandboxSqlFunctionsMath.cpp), the string functions
// (SandboxSqlFunctionsText.cpp) and FORMAT (SandboxSqlFunctionsFormat.cpp).
void RegisterSqlMathFunctions(sqlite3* db);
void RegisterSqlTextFunctions(sqlite3* db);
void RegisterSqlFormatFunctions(sqlite3* db);

// What the function bodies share.
namespace fn {

[[noreturn]] inline void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// The server's error for a domain error of a mathematical function (LOG(0), SQRT(-1)).
[[noreturn]] inline void FailFloatingPoint() {
    Fail(QStringLiteral("An invalid floating point operation occurred."));
}

inline QString Text(sqlite3_value* value) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
}

inline bool AnyNull(int count, sqlite3_value** values) {
    for (int i = 0; i < count; ++i)
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
            return true;
    return false;
}

inline void ResultText(sqlite3_context* context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// Runs a function body with the server's failure message as SQLite's error.
template <typename Body> void Guard(sqlite3_context* context, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

inline void Register(sqlite3* db, const char* name, int arguments, Function function,
                     bool deterministic = true) {
    // Innocuous, as every function the sandbox registers: column defaults in the data tables'
    // schema may call them.
    sqlite3_create_function(db, name, arguments,
                            SQLITE_UTF8 | SQLITE_INNOCUOUS |
                                (deterministic ? SQLITE_DETERMINISTIC : 0),
                            nullptr, function, nullptr, nullptr);
}

} // namespace fn

} // namespace vorn::sandbox

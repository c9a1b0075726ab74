/*
 * Tests two functions. CleanDriverMessage removes leading bracketed driver tags from a message.
 * ThrowDiagnostics turns diagnostic records into an ESessionError whose code, message and SQLSTATE
 * come from the decisive record, while keeping every record.
 */
#include "data/OdbcError.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(OdbcError, DriverPrefixesAreStripped) {
    // Only complete bracket groups at the start are removed. An unclosed '[' and brackets later in
    // the text stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"[FreeTDS][SQL Server]Invalid object name 'x'.", "Invalid object name 'x'."},
        {"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Login failed for user 'sa'.",
         "Login failed for user 'sa'."},
        {"[unixODBC][Driver Manager]Data source name not found", "Data source name not found"},
        {"near \"selec\": syntax error (1)", "near \"selec\": syntax error (1)"},
        {"[unterminated prefix", "[unterminated prefix"},
        {"Column [a] is invalid", "Column [a] is invalid"},
    };
    for (const auto& [raw, clean] : cases)
        EXPECT_EQ(CleanDriverMessage(QString::fromUtf8(raw)), QString::fromUtf8(clean));
}

TEST(OdbcError, CodesAndMessagesFollowTheDecisiveRecord) {
    struct Case {
        QList<Diagnostic> records;
        quint32 code;
        const char* message;
        const char* sqlState;
    };
    // A generic connect failure comes before the login record, and the 28000 record with native
    // 18456 decides LoginFailed.
    const Diagnostic connectFailed{"08001", 0, "Unable to connect to data source"};
    const Case cases[] = {
        {{connectFailed, {"28000", 18456, "Login failed for user 'sa'."}},
         OleCode::LoginFailed,
         "Login failed for user 'sa'.",
         "28000"},
        {{{"42000", 229, "The SELECT permission was denied on the object 'T'."}},
         OleCode::PermissionDenied,
         "The SELECT permission was denied on the object 'T'.",
         "42000"},
        {{{"42000", 15247, "User does not have permission to perform this action."}},
         OleCode::PermissionDenied,
         "User does not have permission to perform this action.",
         "42000"},
        {{{"HY008", 0, "Operation canceled"}}, OleCode::Cancelled, "Operation canceled", "HY008"},
        // PRINT output before an error does not speak for it; the server's numbered error does.
        {{{"01000", 0, "starting"},
          {"HY000", 0, "General error"},
          {"42S02", 208, "Invalid object name 'x'."}},
         OleCode::Generic,
         "Invalid object name 'x'.",
         "42S02"},
        {{}, OleCode::Generic, "fallback", ""},
    };
    // With no records, the fallback text becomes the message, the code is Generic and the SQLSTATE
    // is empty. diagnostics() always keeps every record passed in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ThrowDiagnostics(c.records, QStringLiteral("fallback"));
        } catch (const ESessionError& e) {
            EXPECT_EQ(e.errorCode(), c.code);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.sqlState(), QString::fromUtf8(c.sqlState));
            EXPECT_EQ(e.diagnostics().size(), c.records.size());
        }
    }
}

#include "server/tsql/TsqlOperationNames.h"
#include "core/Errors.h"
#include "server/tsql/TsqlStatements.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace vorn::tsql {
namespace {

// Every statement the registry holds names its operation in the user's words, each its own.
TEST(OperationNames, EveryRegisteredStatementHasItsOwnUserText) {
    const QStringList names = StatementRegistry::instance().names();
    ASSERT_FALSE(names.isEmpty());
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString text = OperationText(name.toLatin1().constData());
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(text.isEmpty()) << "no user text";
        // A phrase that starts a sentence, not a key: no registry name spelled in it.
        EXPECT_TRUE(text.at(0).isUpper()) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1Char(' '))) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[a-z][A-Z]"))))
            << text.toStdString();
        EXPECT_FALSE(seen.contains(text)) << "shared: " << text.toStdString();
        seen.insert(text);
    }
}

TEST(OperationNames, AStatementAVersionLacksSaysWhatAndWhereInTheUsersWords) {
    struct Case {
        const char* statement;
        int major;
        const char* message;
    };
    const Case cases[] = {
        {Stmt::RenameLogin, 8, "Renaming a login is not available on SQL Server 2000 (8.0)."},
        {Stmt::ActionSetNull, 8,
         "A foreign key's SET NULL rule is not available on SQL Server 2000 (8.0)."},
        {Stmt::Databases, 7, "Listing databases is not available on SQL Server 7.0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        try {
            StatementRegistry::instance().resolve(c.statement, c.major);
            ADD_FAILURE() << "resolved";
        } catch (const EOleException& e) {
            EXPECT_EQ(e.errorCode(), OleCode::NotImplemented); // still the not-available code
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(OperationNames, VersionsAreNamedByRelease) {
    const std::pair<int, const char*> cases[] = {
        {8, "SQL Server 2000 (8.0)"},
        {9, "SQL Server 2005 (9.0)"},
        {10, "SQL Server 2008 (10.0) or 2008 R2 (10.50)"},
        {16, "SQL Server 2022 (16.0)"},
        // Releases the table does not know keep their number.
        {7, "SQL Server 7.0"},
        {17, "SQL Server 17.0"},
    };
    for (const auto& [major, text] : cases)
        EXPECT_EQ(ServerVersionText(major), QString::fromUtf8(text)) << major;
}

} // namespace
} // namespace vorn::tsql

#include "server/tsql/TsqlStatements.h"
#include "core/Errors.h"
#include "server/ProviderTypes.h"
#include "support/ScriptedSession.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vorn::tsql {
namespace {

// What 2000 cannot do at all: renaming principals, the referential actions beyond CASCADE.
const QStringList kLaterThan2000 = {"RenameLogin", "RenameUser", "RenameDatabaseRole",
                                    "ActionSetNull", "ActionSetDefault"};

// Whether `name` has a text for `version` as the registry is meant to hold it.
bool Available(const QString& name, int version) {
    return version >= 9 || !kLaterThan2000.contains(name);
}

TEST(StatementRegistry, EveryStatementHasATextForEverySupportedVersion) {
    const StatementRegistry& registry = StatementRegistry::instance();
    const QStringList names = registry.names();
    for (const char* name : {Stmt::ServerProperties, Stmt::Databases, Stmt::Logins,
                             Stmt::ServerRoles, Stmt::Languages})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    for (const QString& name : names) {
        const QByteArray key = name.toLatin1();
        for (const int version : SupportedMajorVersions()) {
            SCOPED_TRACE(QStringLiteral("%1 for version %2").arg(name).arg(version).toStdString());
            if (!Available(name, version)) {
                try {
                    registry.resolve(key.constData(), version);
                    ADD_FAILURE() << "resolved";
                } catch (const EOleException& e) {
                    EXPECT_EQ(e.errorCode(), OleCode::NotImplemented);
                    EXPECT_TRUE(e.message().endsWith(
                        QStringLiteral(" is not available on SQL Server 2000 (8.0).")));
                }
                continue;
            }
            QString text;
            ASSERT_NO_THROW(text = registry.resolve(key.constData(), version));
            EXPECT_FALSE(text.trimmed().isEmpty());
            // A literal left open would swallow the rest of the batch.
            EXPECT_EQ(text.count(QLatin1Char('\'')) % 2, 0);
            EXPECT_EQ(text.count(QLatin1Char('(')), text.count(QLatin1Char(')')));
        }
    }
}

// 2000 has no catalog views; 2005 and later are read through them, not through the
// compatibility views that keep 2000's shapes.
TEST(StatementRegistry, EachVersionGetsItsOwnDialect) {
    const StatementRegistry& registry = StatementRegistry::instance();
    const QRegularExpression catalogView(QStringLiteral("\\bsys\\.\\w"));
    const QRegularExpression systemTable(QStringLiteral("\\bdbo\\.sys\\w"));
    for (const QString& name : registry.names()) {
        const QByteArray key = name.toLatin1();
        const QString legacy =
            Available(name, 8) ? registry.resolve(key.constData(), 8) : QString();
        EXPECT_FALSE(legacy.contains(catalogView)) << key.constData();
        for (const int version : SupportedMajorVersions()) {
            if (version >= 9) {
                EXPECT_FALSE(registry.resolve(key.constData(), version).contains(systemTable))
                    << key.constData() << " " << version;
            }
        }
    }
    EXPECT_NE(registry.resolve(Stmt::Databases, 8), registry.resolve(Stmt::Databases, 9));
    EXPECT_EQ(registry.resolve(Stmt::Databases, 9), registry.resolve(Stmt::Databases, 16));
}

TEST(StatementRegistry, ListsTakeTheirFilterAsTheOnlyValue) {
    const StatementRegistry& registry = StatementRegistry::instance();
    for (const int version : {8, 9}) {
        EXPECT_EQ(test::CountParameterMarkers(registry.resolve(Stmt::Databases, version)), 1);
        EXPECT_EQ(test::CountParameterMarkers(registry.resolve(Stmt::Logins, version)), 1);
        EXPECT_EQ(test::CountParameterMarkers(registry.resolve(Stmt::Languages, version)), 0);
    }
    EXPECT_EQ(test::CountParameterMarkers(registry.resolve(Stmt::ServerProperties, 0)), 0);
}

// The database list works out the login's role and privilege bits on the server; they must be
// the bits the object model reads.
TEST(StatementRegistry, TheDatabaseListReportsRolesAndPrivilegesInTheModelsBits) {
    const auto pairs = [](const QString& text, const QString& pattern) {
        QMap<QString, int> found;
        auto it = QRegularExpression(pattern).globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            found.insert(match.captured(1), match.captured(2).toInt());
        }
        return found;
    };
    QMap<QString, int> roles;
    for (const QString& role : FixedDatabaseRoles())
        roles.insert(role, 1 << FixedDatabaseRoles().indexOf(role));
    const QString legacy = StatementRegistry::instance().resolve(Stmt::Databases, 8);
    const QString modern = StatementRegistry::instance().resolve(Stmt::Databases, 9);
    const QString isMember = QStringLiteral("IS_MEMBER\\(N''(\\w+)''\\) WHEN 1 THEN (\\d+)");
    EXPECT_EQ(pairs(legacy, isMember), roles);
    EXPECT_EQ(pairs(modern, isMember), roles);

    // 2000 reports statement permissions as PERMISSIONS() bits.
    const QMap<QString, int> legacyPrivileges = {
        {"1", Privilege::CreateDatabase},  {"2", Privilege::CreateTable},
        {"4", Privilege::CreateProcedure}, {"8", Privilege::CreateView},
        {"16", Privilege::CreateRule},     {"32", Privilege::CreateDefault},
        {"64", Privilege::DumpDatabase},   {"128", Privilege::DumpTransaction}};
    EXPECT_EQ(pairs(legacy, QStringLiteral("PERMISSIONS\\(\\) & (\\d+) <> 0 THEN (\\d+)")),
              legacyPrivileges);
    const QMap<QString, int> modernPrivileges = {{"CREATE TABLE", Privilege::CreateTable},
                                                 {"CREATE DATABASE", Privilege::CreateDatabase},
                                                 {"CREATE VIEW", Privilege::CreateView},
                                                 {"CREATE PROCEDURE", Privilege::CreateProcedure},
                                                 {"BACKUP DATABASE", Privilege::DumpDatabase},
                                                 {"CREATE DEFAULT", Privilege::CreateDefault},
                                                 {"BACKUP LOG", Privilege::DumpTransaction},
                                                 {"CREATE RULE", Privilege::CreateRule},
                                                 {"CREATE FUNCTION", Privilege::CreateFunction}};
    EXPECT_EQ(pairs(modern, QStringLiteral("N''DATABASE'', N''([A-Z ]+)''\\) WHEN 1 THEN (\\d+)")),
              modernPrivileges);
}

TEST(StatementRegistry, NewerServersGetTheNewestTextAndOlderOnesNone) {
    const StatementRegistry& registry = StatementRegistry::instance();
    EXPECT_EQ(registry.resolve(Stmt::Logins, 17), registry.resolve(Stmt::Logins, 16));
    EXPECT_THROW(registry.resolve(Stmt::Databases, 7), EOleException);
    EXPECT_THROW(registry.resolve("NoSuchStatement", 16), EOleException);
}

// Names the provider fills in are bracket-quoted, not quote-doubled: a place for one inside a
// string literal would let a name holding ' end the literal.
TEST(StatementRegistry, NamePlacesNeverSitInsideStringLiterals) {
    const StatementRegistry& registry = StatementRegistry::instance();
    for (const QString& name : registry.names()) {
        const QByteArray key = name.toLatin1();
        for (const int version : SupportedMajorVersions()) {
            if (!Available(name, version))
                continue;
            const QString text = registry.resolve(key.constData(), version);
            bool inLiteral = false;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char('\''))
                    inLiteral = !inLiteral; // a doubled quote leaves and re-enters at once
                else if (inLiteral && text.at(i) == QLatin1Char('%') && i + 1 < text.size() &&
                         text.at(i + 1).isDigit())
                    ADD_FAILURE() << key.constData() << " " << version << " at " << i;
            }
        }
    }
    EXPECT_EQ(FillNames(QStringLiteral("DROP %1 ON %2"),
                        {QStringLiteral("[a%2]"), QStringLiteral("[b]")}),
              "DROP [a%2] ON [b]");
}

TEST(StatementRegistry, MarkersAreCountedOutsideLiteralsNamesAndComments) {
    EXPECT_EQ(
        test::CountParameterMarkers(QStringLiteral("SELECT ?, '?', [a?]]b], ? -- ?\n/* ? */")), 2);
    EXPECT_EQ(test::CountParameterMarkers(QStringLiteral("SELECT N'it''s ?' + ?")), 1);
}

// Every list of columns or parameters reports declared lengths: the two-byte types (nvarchar 231,
// nchar 239, by system type so a user type over nvarchar counts too) halved, max left at -1.
TEST(StatementRegistry, ColumnListsReportDeclaredLengths) {
    const StatementRegistry& registry = StatementRegistry::instance();
    for (const char* name : {Stmt::Columns, Stmt::TableSetColumns, Stmt::ViewColumns,
                             Stmt::ProcedureParameters, Stmt::BoundColumns}) {
        for (const int version : {8, 9, 16}) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(version).toStdString());
            const QString text = registry.resolve(name, version);
            if (version == 8) {
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
                    "CASE WHEN (\\w)\\.xtype IN \\(231, 239\\) THEN \\1\\.length / 2 "
                    "ELSE \\1\\.length END AS length"))));
            } else {
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
                    "CASE WHEN (\\w)\\.system_type_id IN \\(231, 239\\) AND \\1\\.max_length <> "
                    "-1\\s+"
                    "THEN \\1\\.max_length / 2 ELSE \\1\\.max_length END AS length"))));
            }
        }
    }
}

} // namespace
} // namespace vorn::tsql

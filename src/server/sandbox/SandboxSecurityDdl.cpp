#include "server/sandbox/SandboxSecurityDdl.h"

#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SecurityCatalog.h"

namespace vorn::sandbox {

namespace {

class SecurityReader {
public:
    SecurityReader(SandboxProvider& provider, const QString& database,
                   const QList<CodeToken>& tokens, int first, int last)
        : m_provider(provider)
        , m_database(database)
        , m_t(tokens)
        , m_i(first)
        , m_last(last) {}

    bool run() {
        if (is("REVOKE"))
            return revoke();
        if (is("CREATE") && isAt(m_i + 1, "APPLICATION") && isAt(m_i + 2, "ROLE"))
            return createApplicationRole();
        if (is("DROP") && isAt(m_i + 1, "APPLICATION") && isAt(m_i + 2, "ROLE"))
            return dropApplicationRole();
        return false;
    }

private:
    bool atEnd() const { return m_i >= m_last; }
    bool isAt(int i, const char* word) const {
        return i < m_last && m_t.at(i).isWord(QLatin1StringView(word));
    }
    bool is(const char* word) const { return isAt(m_i, word); }
    bool accept(const char* word) {
        if (!is(word))
            return false;
        ++m_i;
        return true;
    }
    bool acceptSymbol(char16_t c) {
        if (atEnd() || !m_t.at(m_i).isSymbol(c))
            return false;
        ++m_i;
        return true;
    }
    [[noreturn]] void syntaxError() const {
        if (atEnd())
            RaiseServerError(102, QStringLiteral("Incorrect syntax near the end of the "
                                                 "statement."));
        RaiseServerError(102, QStringLiteral("Incorrect syntax near '%1'.").arg(m_t.at(m_i).text));
    }
    void expect(const char* word) {
        if (!accept(word))
            syntaxError();
    }
    void expectSymbol(char16_t c) {
        if (!acceptSymbol(c))
            syntaxError();
    }
    QString name() {
        if (atEnd() || !m_t.at(m_i).isIdentifier())
            syntaxError();
        return m_t.at(m_i++).text;
    }

    // REVOKE privilege[, ...] [ON [OBJECT::]object [(columns)]] {FROM | TO} principal[, ...]
    // [CASCADE]
    bool revoke() {
        ++m_i;
        if (is("GRANT") && isAt(m_i + 1, "OPTION"))
            RaiseNotSupported(QStringLiteral("REVOKE GRANT OPTION FOR"));
        QStringList privileges;
        do {
            QStringList words;
            while (!atEnd() && m_t.at(m_i).kind == CodeTokenKind::Word && !is("ON") && !is("TO") &&
                   !is("FROM"))
                words << m_t.at(m_i++).text.toUpper();
            if (words.isEmpty())
                syntaxError();
            privileges << words.join(QLatin1Char(' '));
        } while (acceptSymbol(u','));
        QString owner;
        QString object;
        QStringList columns;
        if (accept("ON")) {
            if (is("OBJECT") && m_i + 1 < m_last && m_t.at(m_i + 1).isSymbol(u':'))
                m_i += 3; // OBJECT::name
            const QStringList parts = ReadNameParts(m_t, m_i);
            if (parts.isEmpty() || parts.size() > 3 || parts.last().isEmpty())
                syntaxError();
            if (parts.size() == 3 && !parts.first().isEmpty() &&
                parts.first().compare(m_database, Qt::CaseInsensitive) != 0)
                RaiseNotSupported(QStringLiteral("REVOKE on an object of another database"));
            object = parts.last();
            owner = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
            if (acceptSymbol(u'(')) {
                do
                    columns << name();
                while (acceptSymbol(u','));
                expectSymbol(u')');
            }
        }
        if (!accept("FROM"))
            expect("TO");
        QStringList grantees;
        do
            grantees << name();
        while (acceptSymbol(u','));
        // The sandbox grants no GRANT OPTION, so there is nothing for CASCADE to reach further.
        accept("CASCADE");
        if (is("AS"))
            RaiseNotSupported(QStringLiteral("REVOKE ... AS"));
        if (!atEnd())
            syntaxError();
        if (privileges == QStringList{QStringLiteral("ALL")} ||
            privileges == QStringList{QStringLiteral("ALL PRIVILEGES")}) {
            if (object.isEmpty())
                RaiseNotSupported(QStringLiteral("REVOKE ALL of statement permissions"));
            privileges = {QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                          QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                          QStringLiteral("REFERENCES")};
        }
        for (const QString& grantee : grantees)
            for (const QString& privilege : privileges)
                m_provider.revokePermission(m_database, grantee, privilege, owner, object, columns);
        return true;
    }

    // CREATE APPLICATION ROLE name WITH PASSWORD = 'password' [, DEFAULT_SCHEMA = schema]
    bool createApplicationRole() {
        m_i += 3;
        DatabaseRoleDef role;
        role.name = name();
        role.isAppRole = true;
        expect("WITH");
        bool password = false;
        do {
            const QString option = name().toUpper();
            expectSymbol(u'=');
            if (option == QLatin1String("PASSWORD")) {
                // A malformed password is never echoed in the error.
                if (atEnd() || m_t.at(m_i).kind != CodeTokenKind::String)
                    RaiseServerError(102, QStringLiteral("Incorrect syntax near 'PASSWORD'."));
                role.password = m_t.at(m_i++).text;
                password = true;
            } else if (option == QLatin1String("DEFAULT_SCHEMA")) {
                // The sandbox's schemas are its owners; an application role reads dbo's.
                if (name().compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
                    RaiseNotSupported(QStringLiteral("application roles with a default schema "
                                                     "other than dbo"));
            } else {
                RaiseNotSupported(QStringLiteral("the application role option %1").arg(option));
            }
        } while (acceptSymbol(u','));
        if (!atEnd())
            syntaxError();
        if (!password)
            RaiseServerError(102, QStringLiteral("Incorrect syntax near 'ROLE'."));
        m_provider.createDatabaseRole(m_database, role);
        return true;
    }

    // DROP APPLICATION ROLE name
    bool dropApplicationRole() {
        m_i += 3;
        const QString role = name();
        if (!atEnd())
            syntaxError();
        if (security::PrincipalType(m_provider.databaseDb(m_database), role) != QLatin1String("A"))
            RaisePrincipalMissing(QStringLiteral("application role"), role);
        m_provider.drop(ObjectKind::DatabaseRole, ObjectRef{m_database, {}, role, {}, {}});
        return true;
    }

    SandboxProvider& m_provider;
    QString m_database;
    const QList<CodeToken>& m_t;
    int m_i;
    int m_last;
};

} // namespace

bool RunSecurityDdl(SandboxProvider& provider, const QString& database,
                    const QList<CodeToken>& tokens, int first, int last) {
    return SecurityReader(provider, database, tokens, first, last).run();
}

} // namespace vorn::sandbox

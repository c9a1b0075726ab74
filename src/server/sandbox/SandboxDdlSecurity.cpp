#include "server/sandbox/SandboxDdlReader.h"

#include "server/sandbox/SecurityCatalog.h"

namespace vorn::sandbox {

bool DdlReader::createPrincipal() {
    ++m_i; // CREATE
    const QString kindWord = name().toUpper();
    const QString principal = name();
    if (kindWord == QLatin1String("LOGIN")) {
        LoginDef login;
        login.name = principal;
        if (accept("FROM")) {
            expect("WINDOWS");
            login.type = principal.contains(QLatin1Char('\\')) ? 0 : 2;
        } else {
            expect("WITH");
            do {
                const QString option = name().toUpper();
                expectSymbol(u'=');
                if (atEnd())
                    syntaxError();
                const CodeToken& value = m_t.at(m_i++);
                if (option == QLatin1String("PASSWORD") && value.kind == CodeTokenKind::String) {
                    login.password = value.text;
                    while (is("MUST_CHANGE") || is("HASHED"))
                        ++m_i;
                } else if (option == QLatin1String("DEFAULT_DATABASE")) {
                    login.defaultDatabase = value.text;
                } else if (option == QLatin1String("DEFAULT_LANGUAGE")) {
                    login.language = value.text;
                } else if (option == QLatin1String("CHECK_POLICY") ||
                           option == QLatin1String("CHECK_EXPIRATION")) {
                    // password policy: the sandbox has none to apply
                } else {
                    unsupported(QStringLiteral("the login option %1").arg(option));
                }
            } while (acceptSymbol(u','));
        }
        if (!atEnd())
            syntaxError();
        m_provider.createLogin(login);
        return true;
    }
    if (kindWord == QLatin1String("USER")) {
        UserDef user;
        user.name = principal;
        user.login = principal;
        if (accept("FOR") || accept("FROM")) {
            expect("LOGIN");
            user.login = name();
        } else if (accept("WITHOUT")) {
            unsupported(QStringLiteral("users without a login"));
        }
        if (accept("WITH")) {
            expect("DEFAULT_SCHEMA");
            expectSymbol(u'=');
            name(); // the sandbox's owners are its users: the default schema is the user's own
        }
        if (!atEnd())
            syntaxError();
        m_provider.createUser(m_database, user);
        return true;
    }
    DatabaseRoleDef role;
    role.name = principal;
    if (accept("AUTHORIZATION")) {
        const QString owner = name();
        if (owner.compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("roles owned by another user than dbo"));
    }
    if (!atEnd())
        syntaxError();
    m_provider.createDatabaseRole(m_database, role);
    return true;
}

// CREATE APPLICATION ROLE name WITH PASSWORD = 'password' [, DEFAULT_SCHEMA = schema]
// DROP APPLICATION ROLE name
// The password goes only to the provider, which keeps a salted hash of it.
bool DdlReader::applicationRole() {
    const bool create = is("CREATE");
    m_i += 2; // CREATE|DROP APPLICATION
    expect("ROLE");
    if (!create) {
        const QString role = name();
        if (!atEnd())
            syntaxError();
        if (security::PrincipalType(m_provider.databaseDb(m_database), role) != QLatin1String("A"))
            RaisePrincipalMissing(QStringLiteral("application role"), role);
        m_provider.drop(ObjectKind::DatabaseRole, ObjectRef{m_database, {}, role, {}, {}});
        return true;
    }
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
            if (atEnd() || cur().kind != CodeTokenKind::String)
                RaiseServerError(102, QStringLiteral("Incorrect syntax near 'PASSWORD'."));
            role.password = m_t.at(m_i++).text;
            password = true;
        } else if (option == QLatin1String("DEFAULT_SCHEMA")) {
            // The sandbox's schemas are its owners; an application role reads dbo's.
            if (name().compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0)
                unsupported(QStringLiteral("application roles with a default schema other than "
                                           "dbo"));
        } else {
            unsupported(QStringLiteral("the application role option %1").arg(option));
        }
    } while (acceptSymbol(u','));
    if (!atEnd())
        syntaxError();
    if (!password)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'ROLE'."));
    m_provider.createDatabaseRole(m_database, role);
    return true;
}

// GRANT | DENY privilege[, ...] [ON [OBJECT::]object [(columns)]] TO principal[, ...]
// REVOKE privilege[, ...] [ON ...] {FROM | TO} principal[, ...] [CASCADE]
bool DdlReader::permission() {
    const bool deny = is("DENY");
    const bool revoke = is("REVOKE");
    ++m_i;
    if (revoke && is("GRANT") && m_i + 1 < m_last &&
        m_t.at(m_i + 1).isWord(QLatin1StringView("OPTION")))
        unsupported(QStringLiteral("REVOKE GRANT OPTION FOR"));
    QStringList privileges;
    do {
        QStringList words;
        while (!atEnd() && cur().kind == CodeTokenKind::Word && !is("ON") && !is("TO") &&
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
        std::tie(owner, object) = objectName();
        if (isSymbol(u'('))
            columnList(columns);
    }
    if (!revoke || !accept("FROM"))
        expect("TO");
    QStringList grantees;
    do
        grantees << name();
    while (acceptSymbol(u','));
    if (revoke) {
        // The sandbox grants no GRANT OPTION, so there is nothing for CASCADE to reach further.
        accept("CASCADE");
        if (is("AS"))
            unsupported(QStringLiteral("REVOKE ... AS"));
    } else if (accept("WITH")) {
        unsupported(QStringLiteral("WITH GRANT OPTION"));
    }
    if (!atEnd())
        syntaxError();
    if (privileges == QStringList{QStringLiteral("ALL")} ||
        privileges == QStringList{QStringLiteral("ALL PRIVILEGES")}) {
        if (object.isEmpty())
            unsupported(QStringLiteral("%1 ALL of statement permissions")
                            .arg(revoke ? QStringLiteral("REVOKE") : QStringLiteral("GRANT")));
        privileges = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                      QStringLiteral("DELETE"), QStringLiteral("REFERENCES")};
    }
    for (const QString& grantee : grantees)
        for (const QString& privilege : privileges) {
            if (revoke)
                m_provider.revokePermission(m_database, grantee, privilege, owner, object, columns);
            else
                m_provider.grantPermission(m_database, grantee, privilege, owner, object, deny,
                                           columns);
        }
    return true;
}

} // namespace vorn::sandbox

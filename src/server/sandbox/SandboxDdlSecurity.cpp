#include "server/sandbox/SandboxDdlReader.h"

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

bool DdlReader::permission() {
    const bool deny = is("DENY");
    if (is("REVOKE"))
        unsupported(QStringLiteral("REVOKE"));
    ++m_i;
    // privilege[, ...] [ON object [(columns)]] TO principal[, ...]
    QStringList privileges;
    do {
        QStringList words;
        while (!atEnd() && cur().kind == CodeTokenKind::Word && !is("ON") && !is("TO"))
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
    expect("TO");
    QStringList grantees;
    do
        grantees << name();
    while (acceptSymbol(u','));
    if (accept("WITH"))
        unsupported(QStringLiteral("WITH GRANT OPTION"));
    if (!atEnd())
        syntaxError();
    if (privileges == QStringList{QStringLiteral("ALL")} ||
        privileges == QStringList{QStringLiteral("ALL PRIVILEGES")}) {
        privileges = object.isEmpty()
                         ? QStringList{}
                         : QStringList{QStringLiteral("SELECT"), QStringLiteral("INSERT"),
                                       QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                       QStringLiteral("REFERENCES")};
        if (privileges.isEmpty())
            unsupported(QStringLiteral("GRANT ALL of statement permissions"));
    }
    for (const QString& grantee : grantees)
        for (const QString& privilege : privileges)
            m_provider.grantPermission(m_database, grantee, privilege, owner, object, deny,
                                       columns);
    return true;
}

} // namespace vorn::sandbox

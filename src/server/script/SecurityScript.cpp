/*
 * Each public function fills one ScriptWriter: the drop when asked, guarded by the object's
 * existence check, then the creation, guarded by the negated check, and returns its text. When
 * creation is not asked for, only the drop comes back. Fixed database roles throw instead of
 * giving a script. The helpers in the unnamed namespace build the creation statements for each
 * dialect.
 */
#include "core/Errors.h"
#include "core/QuoteName.h"
#include "server/script/DdlScripter.h"
#include "server/script/ExistenceChecks.h"
#include "server/script/ScriptText.h"
#include "server/script/ScriptWriter.h"

#include <QStringList>

// Logins, users and roles, in CREATE LOGIN/USER/ROLE for SQL Server 2005 and later and in the
// system procedures for SQL Server 2000. Passwords are never scripted: where the statement needs
// one, the script makes a random one on the server, and a comment says so.
namespace vorn {

namespace {

// A statement that needs a password, built on the server around a random one, so the script
// holds no password and still runs. `before` and `after` are the statement's text around the
// password, as they would be written with a literal password.
QString WithRandomPassword(const QString& before, const QString& after) {
    // Trace: before "CREATE LOGIN [x] WITH PASSWORD = " becomes N'CREATE LOGIN [x] WITH PASSWORD =
    // N''' and after ", DEFAULT_DATABASE = [db]" becomes N''', DEFAULT_DATABASE = [db]'; at run
    // time the GUID text, which holds no quote, lands between them as N'<guid>'. The three lines
    // make the statement compound, so under a guard it goes in BEGIN ... END.
    return QStringLiteral("DECLARE @statement nvarchar(max)\n"
                          "SET @statement = %1 + CONVERT(nvarchar(36), NEWID()) + %2\n"
                          "EXEC (@statement)")
        .arg(script::Literal(before + QStringLiteral("N'")),
             script::Literal(QStringLiteral("'") + after));
}

QString LegacyRandomPassword() {
    // The line break at the end lets the EXEC that callers append start a line of its own; they
    // pass @password to the procedure.
    return QStringLiteral("DECLARE @password sysname\nSET @password = CONVERT(sysname, NEWID())\n");
}

bool IsWindowsLogin(const LoginDef& login) {
    // Types 0 and 1 take the Windows branches; every other type is scripted as a password login.
    return login.type == 0 || login.type == 1;
}

QString ModernLoginCreation(const LoginDef& login) {
    QStringList options;
    // The options are built once for both forms: after WITH for Windows logins, after the password
    // for the others.
    if (!login.defaultDatabase.isEmpty())
        options.append(QStringLiteral("DEFAULT_DATABASE = ") + QuoteName(login.defaultDatabase));
    if (!login.language.isEmpty())
        options.append(QStringLiteral("DEFAULT_LANGUAGE = ") + QuoteName(login.language));
    const QString name = QuoteName(login.name);
    if (IsWindowsLogin(login)) {
        QString statement = QStringLiteral("CREATE LOGIN %1 FROM WINDOWS").arg(name);
        if (!options.isEmpty())
            statement += QStringLiteral(" WITH ") + options.join(QStringLiteral(", "));
        // The denial follows on its own line, so under a guard both statements run in one BEGIN
        // ... END.
        if (login.denyNTLogin)
            statement += QStringLiteral("\nDENY CONNECT SQL TO ") + name;
        return statement;
    }
    QString after;
    // Each option gets a leading ", " because it continues the WITH clause that the password
    // opened.
    for (const QString& option : options)
        after += QStringLiteral(", ") + option;
    // Disabling keeps the login unusable until a real password is set, as the comment added by
    // ScriptLogin tells.
    return WithRandomPassword(QStringLiteral("CREATE LOGIN %1 WITH PASSWORD = ").arg(name), after) +
           QStringLiteral("\nALTER LOGIN %1 DISABLE").arg(name);
}

QString LegacyLoginCreation(const LoginDef& login) {
    // The system procedures take names as string parameters, hence a literal rather than a quoted
    // name.
    const QString name = script::Literal(login.name);
    if (IsWindowsLogin(login)) {
        // A denied login gets only sp_denylogin; its default database and language are not
        // scripted.
        if (login.denyNTLogin)
            return QStringLiteral("EXEC master.dbo.sp_denylogin @loginame = %1").arg(name);
        QString statement =
            QStringLiteral("EXEC master.dbo.sp_grantlogin @loginame = %1").arg(name);
        if (!login.defaultDatabase.isEmpty())
            statement +=
                QStringLiteral("\nEXEC master.dbo.sp_defaultdb @loginame = %1, @defdb = %2")
                    .arg(name, script::Literal(login.defaultDatabase));
        if (!login.language.isEmpty())
            statement += QStringLiteral(
                             "\nEXEC master.dbo.sp_defaultlanguage @loginame = %1, @language = %2")
                             .arg(name, script::Literal(login.language));
        return statement;
    }
    QString statement = LegacyRandomPassword() +
                        QStringLiteral("EXEC master.dbo.sp_addlogin @loginame = %1, @passwd = "
                                       "@password")
                            .arg(name);
    // Default database and language become further parameters of the same sp_addlogin call, not
    // separate statements.
    if (!login.defaultDatabase.isEmpty())
        statement += QStringLiteral(", @defdb = ") + script::Literal(login.defaultDatabase);
    if (!login.language.isEmpty())
        statement += QStringLiteral(", @deflanguage = ") + script::Literal(login.language);
    return statement;
}

} // namespace

QString ScriptLogin(const LoginDef& login, const ScriptOptions& options) {
    // The check is built once: it guards the drop as it is and the creation through script::Not.
    const QString exists = script::LoginExists(options.dialect, login.name);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("Login"), QuoteName(login.name));
    if (options.drops()) {
        QString drop = QStringLiteral("DROP LOGIN ") + QuoteName(login.name);
        // SQL Server 2000 drops a Windows login with sp_revokelogin and any other with
        // sp_droplogin.
        if (options.legacy())
            drop = QStringLiteral("EXEC master.dbo.%1 @loginame = %2")
                       .arg(IsWindowsLogin(login) ? QStringLiteral("sp_revokelogin")
                                                  : QStringLiteral("sp_droplogin"),
                            script::Literal(login.name));
        writer.add(drop, options.checks() ? exists : QString());
    }
    // creates() is false only with Drops set and 4 clear, so this returns a script holding just
    // the drop.
    if (!options.creates())
        return writer.text();
    // The comment stays pending until the next add, so it lands just before the creation; Windows
    // logins have no password and get no comment.
    if (!IsWindowsLogin(login))
        writer.comment(options.legacy()
                           ? QStringLiteral("The password is not scripted: the login gets a random "
                                            "one; set its password with sp_password.")
                           : QStringLiteral("The password is not scripted: the login gets a random "
                                            "one and stays disabled until its password is set with "
                                            "ALTER LOGIN."));
    writer.add(options.legacy() ? LegacyLoginCreation(login) : ModernLoginCreation(login),
               options.checks() ? script::Not(exists) : QString());
    return writer.text();
}

QString ScriptUser(const UserDef& user, const ScriptOptions& options) {
    // The same principal check serves the drop and the creation.
    const QString exists = script::PrincipalExists(options.dialect, user.name);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("User"), QuoteName(user.name));
    if (options.drops())
        writer.add(options.legacy() ? QStringLiteral("EXEC dbo.sp_revokedbaccess @name_in_db = %1")
                                          .arg(script::Literal(user.name))
                                    : QStringLiteral("DROP USER ") + QuoteName(user.name),
                   options.checks() ? exists : QString());
    if (options.creates()) {
        QString create;
        // Without a login, the legacy form passes the user name as the login name, while the
        // modern form creates the user WITHOUT LOGIN.
        if (options.legacy())
            create = QStringLiteral("EXEC dbo.sp_grantdbaccess @loginame = %1, @name_in_db = %2")
                         .arg(script::Literal(user.login.isEmpty() ? user.name : user.login),
                              script::Literal(user.name));
        else if (user.login.isEmpty())
            create = QStringLiteral("CREATE USER %1 WITHOUT LOGIN").arg(QuoteName(user.name));
        else
            create = QStringLiteral("CREATE USER %1 FOR LOGIN %2")
                         .arg(QuoteName(user.name), QuoteName(user.login));
        writer.add(create, options.checks() ? script::Not(exists) : QString());
    }
    return writer.text();
}

QString ScriptDatabaseRole(const DatabaseRoleDef& role, const ScriptOptions& options) {
    // Fixed roles throw before any text is built, so the caller gets an exception instead of a
    // script.
    if (role.isFixed)
        throw EOleException(QStringLiteral("%1 is a fixed role: it comes with every database and "
                                           "cannot be scripted.")
                                .arg(QuoteName(role.name)),
                            OleCode::NotApplicable);
    const QString name = QuoteName(role.name);
    const QString literal = script::Literal(role.name);
    const QString exists = script::PrincipalExists(options.dialect, role.name);
    ScriptWriter writer(options);
    // isAppRole picks the header kind and also every statement form below.
    writer.header(role.isAppRole ? QStringLiteral("ApplicationRole") : QStringLiteral("Role"),
                  name);
    if (options.drops()) {
        QString drop;
        if (options.legacy())
            drop = QStringLiteral("EXEC dbo.%1 @rolename = %2")
                       .arg(role.isAppRole ? QStringLiteral("sp_dropapprole")
                                           : QStringLiteral("sp_droprole"),
                            literal);
        else
            drop = (role.isAppRole ? QStringLiteral("DROP APPLICATION ROLE ")
                                   : QStringLiteral("DROP ROLE ")) +
                   name;
        writer.add(drop, options.checks() ? exists : QString());
    }
    if (!options.creates())
        return writer.text();
    QString create;
    if (!role.isAppRole) {
        create = options.legacy() ? QStringLiteral("EXEC dbo.sp_addrole @rolename = ") + literal
                                  : QStringLiteral("CREATE ROLE ") + name;
    } else {
        // Only application roles get this comment and a random password; ordinary roles have none.
        writer.comment(QStringLiteral("The password is not scripted: the application role gets a "
                                      "random one; set its password before it is used."));
        // With an empty `after`, WithRandomPassword ends on the literal N'''', which closes the
        // password quote and adds nothing more.
        create =
            options.legacy()
                ? LegacyRandomPassword() +
                      QStringLiteral("EXEC dbo.sp_addapprole @rolename = %1, @password = "
                                     "@password")
                          .arg(literal)
                : WithRandomPassword(
                      QStringLiteral("CREATE APPLICATION ROLE %1 WITH PASSWORD = ").arg(name), {});
    }
    // The creation is guarded by the negated principal check when checks are asked for.
    writer.add(create, options.checks() ? script::Not(exists) : QString());
    return writer.text();
}

} // namespace vorn

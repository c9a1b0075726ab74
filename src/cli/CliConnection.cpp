/*
 * Opens the one server connection a command-line run works with, and lists the saved
 * registrations. CliConnection's constructor picks a registration by name or builds one from a
 * connection string, and fills in a password from VORN_PASSWORD when allowed. It opens the
 * connection through a ConnectionManager whose prompts read VORN_PASSWORD and then the terminal,
 * and switches the session to the database asked for. session and serverDatabase read what the
 * constructor left: the open connection and the database name.
 */
#include "cli/CliConnection.h"

#include "cli/CliSupport.h"
#include "connection/vnConnection.h"
#include "core/ConnectString.h"
#include "core/Errors.h"
#include "core/FirstStartRegistration.h"
#include "server/Database.h"
#include "server/SQLServer.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace vorn::cli {

namespace {

// Compared without case, so pwd and PASSWORD are caught too.
bool IsPasswordKey(const QString& key) {
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

// A line typed on the terminal with echo off; nothing when stdin is no terminal.
std::optional<QString> PromptWithoutEcho(const QString& prompt) {
    // Without a terminal there is no one to ask, so the caller gets no password rather than an
    // empty one.
    if (isatty(STDIN_FILENO) != 1)
        return std::nullopt;
    // The prompt goes to stderr so that stdout carries only the command's output.
    std::fputs(prompt.toUtf8().constData(), stderr);
    std::fflush(stderr);
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // Echo goes off, and TCSAFLUSH also drops any input typed before the prompt appeared.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    QByteArray line;
    // Reads up to the newline or end of input; the newline itself is not kept.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line += char(c);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The user's Enter was not echoed, so the line is ended here.
    std::fputs("\n", stderr);
    return QString::fromUtf8(line);
}

std::optional<QString> EnvironmentPassword() {
    // Set but empty still counts: an empty VORN_PASSWORD gives an empty password, not the prompt.
    if (!qEnvironmentVariableIsSet("VORN_PASSWORD"))
        return std::nullopt;
    return qEnvironmentVariable("VORN_PASSWORD");
}

std::optional<QString> AskPassword(const TvnRegistration& registration) {
    if (auto password = EnvironmentPassword())
        return password;
    return PromptWithoutEcho(QStringLiteral("Password for %1 on %2: ")
                                 .arg(registration.UserID, registration.DataSource));
}

} // namespace

void AddConnectionOptions(QCommandLineParser& parser) {
    parser.addOption({{QStringLiteral("r"), QStringLiteral("registration")},
                      QStringLiteral("The saved registration to connect with."),
                      QStringLiteral("name")});
    parser.addOption({{QStringLiteral("S"), QStringLiteral("connection-string")},
                      QStringLiteral("A connection string in place of a registration (no "
                                     "password: VORN_PASSWORD or the prompt give it)."),
                      QStringLiteral("string")});
    parser.addOption({{QStringLiteral("d"), QStringLiteral("database")},
                      QStringLiteral("The database to work in."),
                      QStringLiteral("name")});
}

CliConnection::CliConnection(const QCommandLineParser& parser) {
    const QString name = parser.value(QStringLiteral("registration"));
    const QString string = parser.value(QStringLiteral("connection-string"));
    // Giving both or neither is a usage error, since exactly one source is allowed.
    if (name.isEmpty() == string.isEmpty())
        UsageError(QStringLiteral("Give either -r <registration> or -S <connection string>"));

    TvnRegistration* registration = nullptr;
    if (!name.isEmpty()) {
        try {
            LoadRegistrationsAtStart(m_settings, m_registrations);
        } catch (const Exception& e) {
            // A malformed registration does not keep the others from being used.
            PrintError(QStringLiteral("vorn-cli: warning: %1").arg(e.message()));
        }
        // The first registration whose name matches exactly is used.
        for (int i = 0; i < m_registrations.Count() && !registration; ++i)
            if (m_registrations.Items(i)->Name == name)
                registration = m_registrations.Items(i);
        if (!registration)
            UsageError(QStringLiteral("No registration is named \"%1\" (vorn-cli "
                                      "list-registrations lists them)")
                           .arg(name));
    } else {
        ConnectStringItems items;
        try {
            items = ParseConnectString(string);
        } catch (const Exception& e) {
            UsageError(QStringLiteral("The connection string cannot be read: %1").arg(e.message()));
        }
        // Any password key in the string is refused before anything is stored or opened.
        for (const ConnectStringItem& item : items.items())
            if (IsPasswordKey(item.key))
                UsageError(QStringLiteral("A password is never taken on the command line: leave "
                                          "it out of -S and set VORN_PASSWORD or type it at the "
                                          "prompt"));
        // The string is held by an added registration, so the code below works on a registration
        // in both cases.
        registration = m_registrations.Add();
        registration->Name = QStringLiteral("(command line)");
        // Strings of plain ODBC data sources go to ODBC as they are.
        registration->Kind =
            items.contains(QStringLiteral("DSN")) || items.contains(QStringLiteral("Driver"))
                ? dkOther
                : dkSQLServer;
        try {
            SetConnectString(*registration, string);
        } catch (const Exception& e) {
            UsageError(QStringLiteral("The connection string cannot be read: %1").arg(e.message()));
        }
        // The secret store may hold the password of this login on this server.
        registration->PasswordInVault = !registration->IntegratedSecurity;
    }

    // A password in the environment is meant for this run: it wins over the store.
    if (const auto password = EnvironmentPassword();
        password && !registration->IntegratedSecurity && !registration->PromptForCredentials) {
        // This is reached only for logins that use a password and are not set to ask for
        // credentials, and the store is then turned off for this run.
        RestorePassword(*registration, *password);
        registration->PasswordInVault = false;
    }

    m_manager = std::make_unique<ConnectionManager>(m_settings);
    // Both prompts try VORN_PASSWORD first, then the terminal; the credentials prompt keeps the
    // registration's user name and supplies only the password.
    m_manager->SetPasswordPrompt(AskPassword);
    m_manager->SetCredentialsPrompt(
        [](const TvnRegistration& asking) -> std::optional<Credentials> {
            const auto password = AskPassword(asking);
            if (!password)
                return std::nullopt;
            return Credentials{asking.UserID, *password};
        });
    try {
        m_connection = m_manager->Open(registration);
    } catch (const Exception& e) {
        // The message names the data source, or the registration's name when the data source is
        // empty.
        throw CliError(ExitUsage,
                       QStringLiteral("Cannot connect to %1: %2")
                           .arg(registration->DataSource.isEmpty() ? registration->Name
                                                                   : registration->DataSource,
                                e.message()));
    }
    // A null connection with no exception is reported as a password that was needed and that no
    // prompt could give.
    if (!m_connection)
        UsageError(QStringLiteral("Cannot connect to %1: the server wants a password (set "
                                  "VORN_PASSWORD or run on a terminal to be asked)")
                       .arg(registration->DataSource));

    m_database = parser.value(QStringLiteral("database"));
    // -d wins over the registration's initial catalog; with neither, the session is not switched.
    if (m_database.isEmpty())
        m_database = registration->InitialCatalog;
    if (!m_database.isEmpty()) {
        try {
            session().useDatabase(m_database);
        } catch (const Exception& e) {
            UsageError(
                QStringLiteral("Cannot use the database \"%1\": %2").arg(m_database, e.message()));
        }
    }
}

CliConnection::~CliConnection() = default;

Session& CliConnection::session() {
    return *m_connection->ADOConnection();
}

Database& CliConnection::serverDatabase() {
    // Only a TssConnection with a Server object has databases to find; other connections are
    // refused.
    auto* server = qobject_cast<TssConnection*>(m_connection);
    if (!server || !server->Server())
        UsageError(QStringLiteral("This connection is no SQL Server connection: it has no "
                                  "objects to script or export"));
    if (m_database.isEmpty())
        UsageError(QStringLiteral("Missing option --database"));
    const auto found = server->Server()->Databases().Find(m_database);
    if (!found)
        UsageError(QStringLiteral("The server has no database \"%1\"").arg(m_database));
    return *found;
}

QString ListRegistrations() {
    // Reads the registrations into its own storage, without opening any connection.
    TvnStorage settings;
    TvnRegistrations registrations;
    QString warning;
    // A load error is kept and printed after the listing, so the registrations that did load are
    // still listed.
    try {
        LoadRegistrationsAtStart(settings, registrations);
    } catch (const Exception& e) {
        warning = e.message();
    }
    QString text;
    for (int i = 0; i < registrations.Count(); ++i) {
        const TvnRegistration& r = *registrations.Items(i);
        QString shown;
        try {
            ConnectStringItems items = ParseConnectString(r.ConnectString);
            // The keys are copied first because entries are removed from items inside the loop.
            const QList<ConnectStringItem> all = items.items();
            for (const ConnectStringItem& item : all)
                if (IsPasswordKey(item.key))
                    items.remove(item.key);
            shown = items.toString();
        } catch (const Exception&) {
            // One unreadable string does not stop the listing.
            shown = QStringLiteral("(unreadable connection string)");
        }
        // One tab-separated line per registration: name, SQL Server or Other, and the string
        // without its password.
        text +=
            QStringLiteral("%1\t%2\t%3\n")
                .arg(r.Name,
                     r.Kind == dkSQLServer ? QStringLiteral("SQL Server") : QStringLiteral("Other"),
                     shown);
    }
    if (!warning.isEmpty())
        PrintError(QStringLiteral("vorn-cli: warning: %1").arg(warning));
    return text;
}

} // namespace vorn::cli

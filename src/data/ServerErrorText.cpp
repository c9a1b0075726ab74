#include "data/ServerErrorText.h"

namespace vorn {

namespace {

QString Advice(int number) {
    switch (number) {
    case 40508:
        return QStringLiteral("Azure SQL Database cannot switch databases with USE: choose the "
                              "database in the \"Use:\" box, which reconnects to it.");
    case 40515:
        return QStringLiteral("Azure SQL Database cannot name another database's objects "
                              "(three- or four-part names): run the statement in a connection "
                              "to that database.");
    case 40510:
    case 40511:
    case 40512:
    case 40513:
    case 40514:
    case 40517:
        return QStringLiteral("This statement, function or option is not supported on Azure SQL "
                              "Database.");
    case 40518:
        return QStringLiteral("This DBCC command is not supported on Azure SQL Database.");
    case 40527:
    case 40528:
    case 40606:
    case 40607:
    case 18452:
        return QStringLiteral("Azure SQL Database does not support this (linked servers, Windows "
                              "logins, certificate- or key-mapped users, attaching databases).");
    case 40620:
        return QStringLiteral("Azure SQL Database cannot change a password while logging in.");
    case 40014:
        return QStringLiteral("Azure SQL Database cannot use several databases in one "
                              "transaction.");
    case 40531:
    case 40532:
        return QStringLiteral("The Azure gateway could not tell which server the login is for: "
                              "check the full server name (<name>.database.windows.net) and the "
                              "login.");
    case 40615:
        return QStringLiteral("The server's firewall does not allow this computer's IP address: "
                              "add a firewall rule for it on the Azure SQL server, then connect "
                              "again.");
    case 4060:
        return QStringLiteral("The database named in the connection cannot be opened: it does not "
                              "exist, is not available, or the login has no user in it.");
    case 40197:
    case 40501:
    case 40613:
    case 49918:
    case 49919:
    case 49920:
    case 10928:
    case 10929:
        return QStringLiteral("The Azure SQL service is busy or the database is not available "
                              "right now: try again in a few seconds.");
    case 40544:
    case 40549:
    case 40550:
    case 40551:
    case 40552:
    case 40553:
        return QStringLiteral("The server stopped the work at a resource limit (size quota, long "
                              "transaction, locks, tempdb, log or memory).");
    case 40604:
        return QStringLiteral("The database cannot be created or changed: it would exceed the "
                              "server's quota.");
    default:
        return {};
    }
}

} // namespace

QString ExplainServerError(int number, const QString& serverText) {
    const QString advice = Advice(number);
    if (advice.isEmpty())
        return {};
    // The server's own text stays whole: a login failure's tracing ID is what support asks for.
    return serverText.isEmpty()
               ? QStringLiteral("%1 (error %2)").arg(advice).arg(number)
               : QStringLiteral("%1\nServer error %2: %3").arg(advice).arg(number).arg(serverText);
}

} // namespace vorn

#include "server/sandbox/SandboxErrors.h"

#include "data/Session.h"

namespace vorn::sandbox {

void RaiseServerError(int number, const QString& message) {
    static const int permissionNumbers[] = {229, 230, 262, 297, 300, 916, 15247};
    quint32 code = OleCode::Generic;
    for (const int n : permissionNumbers)
        if (n == number)
            code = OleCode::PermissionDenied;
    throw ESessionError(message, code, {Diagnostic{QStringLiteral("42000"), number, message}});
}

void RaiseServerErrors(const QList<std::pair<int, QString>>& errors) {
    QList<Diagnostic> diagnostics;
    QStringList messages;
    for (const auto& [number, message] : errors) {
        diagnostics.append(Diagnostic{QStringLiteral("42000"), number, message});
        messages.append(message);
    }
    throw ESessionError(messages.join(QLatin1Char('\n')), OleCode::Generic, diagnostics);
}

void RaiseAlreadyExists(const QString& name) {
    RaiseServerError(
        2714, QStringLiteral("There is already an object named '%1' in the database.").arg(name));
}

void RaiseCannotDrop(const QString& kind, const QString& name) {
    RaiseServerError(3701, QStringLiteral("Cannot drop the %1 '%2', because it does not exist or "
                                          "you do not have permission.")
                               .arg(kind, name));
}

void RaisePrincipalExists(const QString& name) {
    RaiseServerError(15023, QStringLiteral("User, group, or role '%1' already exists in the "
                                           "current database.")
                                .arg(name));
}

void RaisePrincipalMissing(const QString& kind, const QString& name) {
    RaiseServerError(15151, QStringLiteral("Cannot drop the %1 '%2', because it does not exist or "
                                           "you do not have permission.")
                                .arg(kind, name));
}

void RaiseNotSupported(const QString& construct) {
    RaiseServerError(kNotSupportedError,
                     QStringLiteral("The sandbox server does not support %1.").arg(construct));
}

void RaisePermissionDenied(const QString& permission, const QString& object,
                           const QString& database) {
    RaiseServerError(229, QStringLiteral("The %1 permission was denied on the object '%2', "
                                         "database '%3', schema 'dbo'.")
                              .arg(permission, object, database));
}

} // namespace vorn::sandbox

#include "data/OdbcError.h"

#include <sqlucode.h>

namespace vorn {

QList<Diagnostic> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QList<Diagnostic> records;
    if (!handle)
        return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        QList<SQLWCHAR> text(1024);
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(),
                                      SQLSMALLINT(text.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= text.size()) {
            text.resize(length + 1);
            rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(),
                                SQLSMALLINT(text.size()), &length);
        }
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        Diagnostic d;
        d.sqlState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        d.nativeError = native;
        d.message = CleanDriverMessage(QString::fromUtf16(
            reinterpret_cast<const char16_t*>(text.data()), qMin<qsizetype>(length, text.size())));
        records.append(d);
    }
    return records;
}

QString CleanDriverMessage(QString message) {
    message = message.trimmed();
    while (message.startsWith(QLatin1Char('['))) {
        const qsizetype close = message.indexOf(QLatin1Char(']'));
        if (close < 0)
            break;
        message = message.mid(close + 1).trimmed();
    }
    return message;
}

bool IsInformational(const Diagnostic& diagnostic) {
    return diagnostic.sqlState.startsWith(QLatin1String("01"));
}

quint32 MapOleCode(const QList<Diagnostic>& diagnostics) {
    static const QList<qint32> permissionErrors = {229, 230, 262, 297, 300, 916, 15247};
    for (const Diagnostic& d : diagnostics) {
        if (d.sqlState == QLatin1String("HY008"))
            return OleCode::Cancelled;
    }
    for (const Diagnostic& d : diagnostics) {
        if (d.nativeError == 18456 || d.sqlState == QLatin1String("28000"))
            return OleCode::LoginFailed;
        if (permissionErrors.contains(d.nativeError))
            return OleCode::PermissionDenied;
    }
    return OleCode::Generic;
}

void ThrowDiagnostics(QList<Diagnostic> diagnostics, const QString& fallback) {
    QString message;
    for (const Diagnostic& d : diagnostics) {
        if (!IsInformational(d) && !d.message.isEmpty()) {
            message = d.message;
            break;
        }
    }
    if (message.isEmpty() && !diagnostics.isEmpty())
        message = diagnostics.first().message;
    if (message.isEmpty())
        message = fallback;
    const quint32 code = MapOleCode(diagnostics);
    if (code == OleCode::Cancelled && message.isEmpty())
        message = QStringLiteral("Operation cancelled");
    throw ESessionError(message, code, std::move(diagnostics));
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    if (rc == SQL_INVALID_HANDLE)
        throw ESessionError(QStringLiteral("%1: invalid handle").arg(QLatin1String(what)),
                            OleCode::Generic);
    ThrowDiagnostics(ReadDiagnostics(handleType, handle),
                     QStringLiteral("%1 failed").arg(QLatin1String(what)));
}

} // namespace vorn

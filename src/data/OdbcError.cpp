#include "data/OdbcError.h"

#include "data/ServerErrorText.h"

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

const Diagnostic* PrimaryDiagnostic(const QList<Diagnostic>& diagnostics) {
    // The record that decided the code speaks for the failure; after it the server's own error
    // (it has a number), then whatever error the driver added.
    const quint32 code = MapOleCode(diagnostics);
    static const QList<qint32> permissionErrors = {229, 230, 262, 297, 300, 916, 15247};
    for (const Diagnostic& d : diagnostics) {
        if (code == OleCode::LoginFailed &&
            (d.nativeError == 18456 || d.sqlState == QLatin1String("28000")))
            return &d;
        if (code == OleCode::PermissionDenied && permissionErrors.contains(d.nativeError))
            return &d;
    }
    for (const Diagnostic& d : diagnostics) {
        if (!IsInformational(d) && d.nativeError != 0 && !d.message.isEmpty())
            return &d;
    }
    for (const Diagnostic& d : diagnostics) {
        if (!IsInformational(d) && !d.message.isEmpty())
            return &d;
    }
    return diagnostics.isEmpty() ? nullptr : &diagnostics.first();
}

void ThrowDiagnostics(QList<Diagnostic> diagnostics, const QString& fallback) {
    const Diagnostic* primary = PrimaryDiagnostic(diagnostics);
    QString message = primary ? primary->message : QString();
    if (message.isEmpty())
        message = fallback;
    else if (const QString explained = ExplainServerError(primary->nativeError, message);
             !explained.isEmpty())
        message = explained;
    const quint32 code = MapOleCode(diagnostics);
    // The primary record goes first so sqlState() and nativeError() name it.
    if (primary) {
        const qsizetype index = primary - diagnostics.constData();
        if (index > 0) {
            QList<Diagnostic> ordered;
            ordered.reserve(diagnostics.size());
            ordered.append(diagnostics[index]);
            for (qsizetype i = 0; i < diagnostics.size(); ++i) {
                if (i != index)
                    ordered.append(diagnostics[i]);
            }
            diagnostics = std::move(ordered);
        }
    }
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

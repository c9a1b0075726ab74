#include "data/ExecStoredProc.h"

#include "data/Session.h"

namespace vorn {

QString StoredProcCallText(const QString& procName, qsizetype valueCount) {
    QStringList markers;
    for (qsizetype i = 0; i < valueCount; ++i)
        markers.append(QStringLiteral("?"));
    QString text = QStringLiteral("{call ") + procName.trimmed();
    if (valueCount > 0)
        text += QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text + QLatin1Char('}');
}

void ExecStoredProc(Session& session, const QString& procName, const QStringList& values) {
    QVariantList parameters;
    parameters.reserve(values.size());
    for (const QString& value : values)
        parameters.append(value.isNull() ? QString(QLatin1String("")) : value);
    auto statement = session.prepare(StoredProcCallText(procName, values.size()));
    statement->execute(parameters);
    // Drain every result so the procedure runs to its end and its errors surface here.
    do {
        while (statement->hasRows() && statement->next()) {
        }
    } while (statement->nextResult());
}

} // namespace vorn

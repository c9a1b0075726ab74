#include "data/Session.h"

#include "core/QuoteName.h"
#include "core/SettingsKeys.h"
#include "core/vnStorage.h"

namespace vorn {

QString FieldKindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Unknown:
        return QStringLiteral("Unknown");
    case FieldKind::String:
        return QStringLiteral("String");
    case FieldKind::WideString:
        return QStringLiteral("WideString");
    case FieldKind::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldKind::Integer:
        return QStringLiteral("Integer");
    case FieldKind::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldKind::Float:
        return QStringLiteral("Float");
    case FieldKind::Decimal:
        return QStringLiteral("Decimal");
    case FieldKind::Currency:
        return QStringLiteral("Currency");
    case FieldKind::Boolean:
        return QStringLiteral("Boolean");
    case FieldKind::Date:
        return QStringLiteral("Date");
    case FieldKind::Time:
        return QStringLiteral("Time");
    case FieldKind::DateTime:
        return QStringLiteral("DateTime");
    case FieldKind::Binary:
        return QStringLiteral("Binary");
    case FieldKind::Text:
        return QStringLiteral("Text");
    case FieldKind::FixedChar:
        return QStringLiteral("FixedChar");
    case FieldKind::Guid:
        return QStringLiteral("Guid");
    }
    return QStringLiteral("Unknown");
}

QString ESessionError::sqlState() const {
    return m_diagnostics.isEmpty() ? QString() : m_diagnostics.first().sqlState;
}

qint32 ESessionError::nativeError() const {
    return m_diagnostics.isEmpty() ? 0 : m_diagnostics.first().nativeError;
}

SessionOptions SessionOptions::fromSettings(const TvnStorage& settings) {
    SessionOptions options;
    options.odbcDriver = settings.Read(Settings::OdbcDriver).trimmed();
    if (options.odbcDriver.isEmpty())
        options.odbcDriver = QString::fromLatin1(Settings::OdbcDriver.defaultValue);
    options.loginTimeout = qMax(0, settings.Read(Settings::LoginTimeout));
    options.queryTimeout = qMax(0, settings.Read(Settings::QueryTimeout));
    return options;
}

std::unique_ptr<Statement> Session::open(const QString& text, const QVariantList& parameters) {
    auto statement = prepare(text);
    statement->execute(parameters);
    return statement;
}

ExecuteResult Session::execute(const QString& text, const QVariantList& parameters) {
    auto statement = open(text, parameters);
    ExecuteResult result;
    do {
        if (statement->hasRows()) {
            ResultSet set;
            set.columns = statement->columns();
            while (auto row = statement->next())
                set.rows.append(std::move(*row));
            result.resultSets.append(std::move(set));
        } else if (statement->rowsAffected() >= 0) {
            result.rowsAffected = qMax<qint64>(result.rowsAffected, 0) + statement->rowsAffected();
        }
    } while (statement->nextResult());
    result.messages = statement->messages();
    return result;
}

void Session::useDatabase(const QString& name) {
    execute(QStringLiteral("USE ") + QuoteName(name));
}

QList<Row> Statement::fetch(int maxRows) {
    QList<Row> rows;
    rows.reserve(qMin(maxRows, 4096));
    while (rows.size() < maxRows) {
        auto row = next();
        if (!row)
            break;
        rows.append(std::move(*row));
    }
    return rows;
}

} // namespace vorn

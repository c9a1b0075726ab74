#include "server/sandbox/SqliteDb.h"

#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxForeignKeys.h"

#include "core/Errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace vorn::sandbox {

QVariant ReadSqliteValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf16(
            static_cast<const char16_t*>(sqlite3_column_text16(statement, column)),
            sqlite3_column_bytes16(statement, column) / 2);
    }
}

QVariant ReadSqliteValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        return QByteArray(data, sqlite3_value_bytes(value));
    }
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_value_text16(value)),
                                  sqlite3_value_bytes16(value) / 2);
    }
}

void BindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        text = value.toDate().toString(Qt::ISODate);
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("HH:mm:ss"));
        break;
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    default:
        text = value.toString();
    }
    sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

SqliteDb::SqliteDb(const QString& path)
    : m_path(path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EOleException(
            QStringLiteral("Cannot open the sandbox file \"%1\": %2").arg(path, message),
            OleCode::Generic);
    }
    sqlite3_busy_timeout(m_db, 5000);
    exec(QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; "
                        "PRAGMA synchronous = NORMAL"));
}

SqliteDb::~SqliteDb() {
    sqlite3_close_v2(m_db);
}

void SqliteDb::fail(const QString& what) const {
    // A foreign key's enforcing trigger gives the server's error for a data change.
    if (const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        IsForeignKeyConflict(message))
        RaiseServerError(547, message);
    throw EOleException(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db))),
                        OleCode::Generic);
}

void SqliteDb::exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EOleException(QStringLiteral("Sandbox storage error: %1").arg(message),
                            OleCode::Generic);
    }
}

sqlite3_stmt* SqliteDb::prepare(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &statement,
                             nullptr) != SQLITE_OK)
        fail(QStringLiteral("Sandbox storage error"));
    for (int i = 0; i < values.size(); ++i)
        BindSqliteValue(statement, i + 1, values.at(i));
    return statement;
}

int SqliteDb::run(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* statement = prepare(sql, values);
    const int rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(QStringLiteral("Sandbox storage error"));
    return sqlite3_changes(m_db);
}

void SqliteDb::query(const QString& sql, const QVariantList& values,
                     const std::function<bool(const QVariantList&)>& onRow) {
    sqlite3_stmt* statement = prepare(sql, values);
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(ReadSqliteValue(statement, c));
        if (!onRow(row)) {
            rc = SQLITE_DONE;
            break;
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Sandbox storage error"));
}

QList<QVariantList> SqliteDb::rows(const QString& sql, const QVariantList& values) {
    QList<QVariantList> result;
    query(sql, values, [&](const QVariantList& row) {
        result.append(row);
        return true;
    });
    return result;
}

QVariant SqliteDb::scalar(const QString& sql, const QVariantList& values) {
    QVariant value;
    query(sql, values, [&](const QVariantList& row) {
        value = row.value(0);
        return false;
    });
    return value;
}

qint64 SqliteDb::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

QString SqliteDb::quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString SqliteDb::quoteLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

Transaction::Transaction(SqliteDb& db)
    : m_db(db) {
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // A failed rollback leaves SQLite to roll back when the file is next opened.
        }
    }
}

void Transaction::commit() {
    m_db.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

} // namespace vorn::sandbox

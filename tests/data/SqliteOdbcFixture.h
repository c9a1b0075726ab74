#pragma once

#include "data/OdbcSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace vorn::test {

// The SQLite ODBC driver: by its registered name when odbcinst knows it, else by its file.
inline QString SqliteOdbcDriver() {
    QFile ini(QStringLiteral("/etc/odbcinst.ini"));
    if (ini.open(QIODevice::ReadOnly) && ini.readAll().contains("[SQLite3]"))
        return QStringLiteral("SQLite3");
    for (const char* path :
         {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return QStringLiteral("SQLite3");
}

// A session on a fresh SQLite database file. StepAPI makes the driver hand rows over as SQLite
// produces them instead of collecting the whole result first.
class SqliteOdbcDatabase {
public:
    SqliteOdbcDatabase()
        : m_path(m_dir.filePath(QStringLiteral("test.db"))) {}

    QString connectString() const {
        return QStringLiteral("Driver={%1};Database=%2;StepAPI=1").arg(SqliteOdbcDriver(), m_path);
    }
    std::unique_ptr<OdbcSession> open(int queryTimeout = 0) const {
        return std::make_unique<OdbcSession>(connectString(), m_path, 5, queryTimeout);
    }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace vorn::test

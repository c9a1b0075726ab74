#pragma once

#include "connection/ProviderFactory.h"
#include "support/FakeProvider.h"
#include "support/ScriptedSession.h"

#include <QMutex>
#include <QStringList>
#include <memory>

namespace vorn {
class TvnRegistration;
} // namespace vorn

namespace vorn::test {

// An Azure SQL Database behind the application's connections: the object model talks to a
// FakeProvider acting as SQL Database, every session (the connection's own and each window's)
// is scripted, and the database each session opens in is recorded. Install it before connecting
// (it sets the application's session opener and the provider maker).
class SqlDatabaseStandIn {
public:
    // The server holds master and these databases, each with its PRIMARY file group, data file
    // "data_0" and log file "log"; the login is "admin" (no password).
    explicit SqlDatabaseStandIn(const QStringList& databases);
    // Puts back the provider maker and the session opener of before.
    ~SqlDatabaseStandIn();
    SqlDatabaseStandIn(const SqlDatabaseStandIn&) = delete;
    SqlDatabaseStandIn& operator=(const SqlDatabaseStandIn&) = delete;

    // A registration of kind SQL Server naming a *.database.windows.net host and `database`.
    TvnRegistration* AddRegistration(const QString& name, const QString& database);

    // The databases sessions opened in, in order ("" for a session that named none).
    QStringList SessionDatabases() const;

    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    std::shared_ptr<SessionScript> script = SessionScript::create();

private:
    // Shared with the opener, which runs on the windows' worker threads.
    struct Record {
        mutable QMutex mutex;
        QStringList databases;
    };
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    ProviderMaker m_previousMaker;
};

} // namespace vorn::test

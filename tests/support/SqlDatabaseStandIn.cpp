#include "support/SqlDatabaseStandIn.h"

#include "app/vnApplication.h"
#include "core/vnRegistration.h"

namespace vorn::test {

SqlDatabaseStandIn::SqlDatabaseStandIn(const QStringList& databases) {
    provider->actAsSqlDatabase();
    for (const QString& name : databases) {
        DatabaseDef def;
        def.name = name;
        def.owner = QStringLiteral("admin");
        provider->databaseDefs.append(def);
        // The one file group and the two files the server manages for every database.
        provider->fileGroupDefs[name] = {FileGroupDef{QStringLiteral("PRIMARY"), true, false, 32}};
        DBFileDef data;
        data.name = QStringLiteral("data_0");
        data.physicalName = QStringLiteral("data_0.mdf");
        data.fileGroup = QStringLiteral("PRIMARY");
        data.sizeMB = 32;
        data.isPrimary = true;
        provider->dataFileDefs[name] = {data};
        DBFileDef log;
        log.name = QStringLiteral("log");
        log.physicalName = QStringLiteral("log.ldf");
        log.sizeMB = 8;
        provider->logFileDefs[name] = {log};
    }
    LoginDef admin;
    admin.name = QStringLiteral("admin");
    provider->loginDefs.append(admin);

    // Every statement nobody scripted answers nothing; the database list answers the names.
    script->answer(QString(), QList<SessionScript::Result>{});
    QList<Row> rows{{QStringLiteral("master")}};
    for (const QString& name : databases)
        rows.append({name});
    script->answer(QStringLiteral("sysdatabases"), {QStringLiteral("name")}, rows);

    const SessionOpener scripted = script->opener();
    const std::shared_ptr<Record> record = m_record;
    AppObject().Manager().SetSessionOpener([scripted, record](const ResolvedConnection& resolved) {
        {
            QMutexLocker lock(&record->mutex);
            record->databases << resolved.items.value(QStringLiteral("Initial Catalog"))
                                     .value_or(resolved.items.value(QStringLiteral("Database"))
                                                   .value_or(QString()));
        }
        return scripted(resolved);
    });
    const std::shared_ptr<FakeProvider> fake = provider;
    m_previousMaker = SetProviderMaker(
        [fake](const ResolvedConnection&, const SessionOpener&) -> std::shared_ptr<Provider> {
            return fake;
        });
}

SqlDatabaseStandIn::~SqlDatabaseStandIn() {
    SetProviderMaker(std::move(m_previousMaker));
    AppObject().Manager().SetSessionOpener({});
}

TvnRegistration* SqlDatabaseStandIn::AddRegistration(const QString& name, const QString& database) {
    TvnRegistration* registration = AppObject().Registrations().Add();
    registration->Name = name;
    registration->Kind = dkSQLServer;
    SetConnectString(*registration,
                     QStringLiteral("Provider=MSOLEDBSQL;Data Source=tcp:vorn.database.windows.net;"
                                    "Initial Catalog=%1;User ID=admin")
                         .arg(database));
    return registration;
}

QStringList SqlDatabaseStandIn::SessionDatabases() const {
    QMutexLocker lock(&m_record->mutex);
    return m_record->databases;
}

} // namespace vorn::test

#include "server/sandbox/SampleDatabase.h"

#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxServerUtil.h"

namespace vorn::sandbox {

void SandboxProvider::createSampleDatabase() {
    const QString name = SampleDatabaseName();
    const QString base = m_folder + QLatin1Char('/') + name;
    DatabaseDef def;
    def.name = name;
    def.compatibilityLevel = 80;
    def.fullTextEnabled = true;
    // The primary file is the database's own file; the others stand for the server's files.
    const QList<DBFileDef> data{
        {name, {}, QStringLiteral("PRIMARY"), 8, -1, 10, 1, true},
        {name + QStringLiteral("_Data2"), base + QStringLiteral("_Data2.ndf"),
         QStringLiteral("PRIMARY"), 4, 100, 2, 0, false},
        {name + QStringLiteral("_Archive"), base + QStringLiteral("_Archive.ndf"),
         QStringLiteral("ARCHIVE"), 4, 200, 10, 1, false},
    };
    const QList<DBFileDef> logs{
        {name + QStringLiteral("_Log"),
         base + QStringLiteral("_Log.ldf"),
         {},
         6,
         500,
         10,
         1,
         false},
    };
    createDatabase(def, data, logs);

    SqliteDb& db = databaseDb(name);
    {
        Transaction transaction(db);
        db.run(QStringLiteral("INSERT INTO sb_fulltext_catalogs (name, path) VALUES (?, ?)"),
               {QStringLiteral("BookCatalog"), m_folder + QStringLiteral("/FTData/BookCatalog")});
        transaction.commit();
    }

    AddSampleDatatypes(*this, name);
    AddSampleTables(*this, name);
    AddSampleCode(*this, name);
    AddSampleSecurity(*this, name);
}

} // namespace vorn::sandbox

#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxServerUtil.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

// Files, file groups, full-text catalogs, space, the database enumerations and the maintenance
// of file groups and log files.
namespace vorn::sandbox {

namespace {

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kMinimumLogMB = 1.0;
constexpr int kConnectionProcessId = 51;

const QString kPrimary = QStringLiteral("PRIMARY");

QString NotOwnerMessage(const QString& database) {
    return QStringLiteral("User does not have permission to alter database '%1', the database "
                          "does not exist, or the database is not in a state that allows access "
                          "checks.")
        .arg(database);
}

const QString kFileColumns = QStringLiteral("name, physical_name, filegroup, size_mb, max_size_mb, "
                                            "growth, growth_type, is_primary");

DBFileDef FileFromRow(const SqliteDb& db, const QVariantList& row) {
    DBFileDef file;
    file.name = row.value(0).toString();
    file.physicalName = row.value(1).toString();
    file.fileGroup = row.value(2).toString();
    file.sizeMB = row.value(3).toDouble();
    file.maximumSizeMB = row.value(4).toDouble();
    file.growth = row.value(5).toDouble();
    file.growthType = row.value(6).toInt();
    file.isPrimary = row.value(7).toBool();
    file.sizeMB = EffectiveFileSizeMB(db, file);
    // The primary file is the database's SQLite file wherever the sandbox folder now is.
    if (file.isPrimary)
        file.physicalName = db.path();
    return file;
}

// Pages of data and of indexes: from SQLite's page statistics where the library has them, else
// every used page counts as data.
std::pair<double, double> UsedBytes(SqliteDb& db) {
    const double pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toDouble();
    try {
        double data = 0, index = 0;
        for (const QVariantList& row : db.rows(QStringLiteral(
                 "SELECT s.type, SUM(d.pgsize) FROM dbstat d LEFT JOIN sqlite_schema s "
                 "ON s.name = d.name GROUP BY s.type")))
            (row.value(0).toString() == QLatin1String("index") ? index : data) +=
                row.value(1).toDouble();
        return {data, index};
    } catch (const EOleException&) {
        const double pages = db.scalar(QStringLiteral("PRAGMA page_count")).toDouble() -
                             db.scalar(QStringLiteral("PRAGMA freelist_count")).toDouble();
        return {pages * pageSize, 0};
    }
}

void RequireFileGroupExists(SqliteDb& db, const QString& database, const QString& fileGroup) {
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_filegroups WHERE name = ?"), {fileGroup})
             .isValid())
        RaiseServerError(5041, QStringLiteral("The filegroup '%1' does not exist in database "
                                              "'%2'.")
                                   .arg(fileGroup, database));
}

void AddFile(SandboxProvider& sandbox, const QString& database, DBFileDef file, bool log) {
    RequireDatabaseOwner(sandbox, database, 5011, NotOwnerMessage(database));
    SqliteDb& db = sandbox.databaseDb(database);
    file.name = file.name.trimmed();
    if (file.name.isEmpty())
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'NAME'."));
    if (db.scalar(QStringLiteral("SELECT 1 FROM sb_files WHERE name = ?"), {file.name}).isValid())
        RaiseServerError(1828, QStringLiteral("The logical file name \"%1\" is already in use. "
                                              "Choose a different name.")
                                   .arg(file.name));
    QVariant fileGroup;
    if (!log) {
        const QString group = file.fileGroup.isEmpty() ? kPrimary : file.fileGroup;
        RequireFileGroupExists(db, database, group);
        fileGroup = group;
    }
    if (file.physicalName.isEmpty())
        file.physicalName = sandbox.folder() + QLatin1Char('/') + database + QLatin1Char('_') +
                            file.name + (log ? QStringLiteral(".ldf") : QStringLiteral(".ndf"));
    if (db.scalar(QStringLiteral("SELECT 1 FROM sb_files WHERE physical_name = ?"),
                  {file.physicalName})
            .isValid())
        RaiseServerError(5170, QStringLiteral("Cannot create file '%1' because it already exists. "
                                              "Change the file path or the file name, and retry "
                                              "the operation.")
                                   .arg(file.physicalName));
    Transaction transaction(db);
    db.run(QStringLiteral("INSERT INTO sb_files (name, physical_name, filegroup, size_mb, "
                          "max_size_mb, growth, growth_type, is_primary) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
           {file.name, file.physicalName, fileGroup, file.sizeMB > 0 ? file.sizeMB : 1.0,
            file.maximumSizeMB, file.growth, file.growthType});
    transaction.commit();
}

// Whether objects (tables, their text data, indexes) are placed in the file group; a missing
// placement is the PRIMARY file group.
bool FileGroupHoldsObjects(SqliteDb& db, const QString& fileGroup) {
    return db
        .scalar(QStringLiteral("SELECT 1 FROM sb_objects WHERE type IN ('U', 'S') AND "
                               "(COALESCE(NULLIF(filegroup, ''), 'PRIMARY') = ?1 "
                               "OR text_filegroup = ?1) "
                               "UNION ALL SELECT 1 FROM sb_indexes WHERE filegroup = ?1"),
                {fileGroup})
        .isValid();
}

QString DbccCompleted() {
    return QStringLiteral("DBCC execution completed. If DBCC printed error messages, contact your "
                          "system administrator.");
}

} // namespace

double EffectiveFileSizeMB(const SqliteDb& db, const DBFileDef& file) {
    if (!file.isPrimary)
        return file.sizeMB;
    return std::max(file.sizeMB, QFileInfo(db.path()).size() / kMB);
}

DatabaseSpace SandboxProvider::databaseSpace(const QString& database) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    double dataFilesMB = 0, logMB = 0;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT %1 FROM sb_files").arg(kFileColumns))) {
        const DBFileDef file = FileFromRow(db, row);
        (row.value(2).isValid() ? dataFilesMB : logMB) += file.sizeMB;
    }
    const auto [data, index] = UsedBytes(db);
    DatabaseSpace space;
    space.sizeMB = dataFilesMB + logMB;
    space.dataSpaceUsedKB = data / 1024.0;
    space.indexSpaceUsedKB = index / 1024.0;
    space.spaceAvailableMB = std::max(0.0, dataFilesMB - (data + index) / kMB);
    return space;
}

QList<FileGroupDef> SandboxProvider::fileGroups(const QString& database) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    QList<FileGroupDef> list;
    for (const QVariantList& row : db.rows(QStringLiteral(
             "SELECT name, is_default, read_only FROM sb_filegroups ORDER BY rowid"))) {
        FileGroupDef def;
        def.name = row.value(0).toString();
        def.isDefault = row.value(1).toBool();
        def.readOnly = row.value(2).toBool();
        list.append(def);
    }
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT %1 FROM sb_files WHERE filegroup IS NOT NULL")
                     .arg(kFileColumns))) {
        const DBFileDef file = FileFromRow(db, row);
        for (FileGroupDef& group : list)
            if (group.name.compare(file.fileGroup, Qt::CaseInsensitive) == 0)
                group.sizeMB += file.sizeMB;
    }
    return list;
}

QList<DBFileDef> SandboxProvider::dataFiles(const QString& database, const QString& fileGroup) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    QString sql =
        QStringLiteral("SELECT %1 FROM sb_files WHERE filegroup IS NOT NULL").arg(kFileColumns);
    QVariantList values;
    if (!fileGroup.isEmpty()) {
        sql += QStringLiteral(" AND filegroup = ?");
        values << fileGroup;
    }
    QList<DBFileDef> list;
    for (const QVariantList& row : db.rows(sql + QStringLiteral(" ORDER BY rowid"), values))
        list.append(FileFromRow(db, row));
    return list;
}

QList<DBFileDef> SandboxProvider::logFiles(const QString& database) {
    requireConnected();
    SqliteDb& db = databaseDb(database);
    QList<DBFileDef> list;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT %1 FROM sb_files WHERE filegroup IS NULL ORDER BY rowid")
                     .arg(kFileColumns)))
        list.append(FileFromRow(db, row));
    return list;
}

QList<FullTextCatalogDef> SandboxProvider::fullTextCatalogs(const QString& database) {
    requireConnected();
    QList<FullTextCatalogDef> list;
    for (const QVariantList& row : databaseDb(database).rows(
             QStringLiteral("SELECT name, path FROM sb_fulltext_catalogs ORDER BY name")))
        list.append({row.value(0).toString(), row.value(1).toString()});
    return list;
}

void SandboxProvider::createFileGroup(const QString& database, const FileGroupDef& fileGroup) {
    requireConnected();
    RequireDatabaseOwner(*this, database, 5011, NotOwnerMessage(database));
    SqliteDb& db = databaseDb(database);
    const QString name = fileGroup.name.trimmed();
    if (name.isEmpty() || name.size() > 128)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'FILEGROUP'."));
    if (db.scalar(QStringLiteral("SELECT 1 FROM sb_filegroups WHERE name = ?"), {name}).isValid())
        RaiseServerError(
            5035, QStringLiteral("Filegroup '%1' already exists in this database.").arg(name));
    // A new file group has no files yet, so it can be neither the default nor read-only; those
    // flags are set once it has files.
    Transaction transaction(db);
    db.run(QStringLiteral("INSERT INTO sb_filegroups (name, is_default, read_only) "
                          "VALUES (?, 0, 0)"),
           {name});
    transaction.commit();
}

void SandboxProvider::addDataFile(const QString& database, const DBFileDef& file) {
    requireConnected();
    AddFile(*this, database, file, false);
}

void SandboxProvider::addLogFile(const QString& database, const DBFileDef& file) {
    requireConnected();
    AddFile(*this, database, file, true);
}

void SetFileGroupProperty(SandboxProvider& sandbox, const ObjectRef& ref, Property property,
                          bool value) {
    RequireDatabaseOwner(sandbox, ref.database, 5011, NotOwnerMessage(ref.database));
    SqliteDb& db = sandbox.databaseDb(ref.database);
    const auto rows = db.rows(
        QStringLiteral("SELECT name, is_default, read_only FROM sb_filegroups WHERE name = ?"),
        {ref.name});
    if (rows.isEmpty())
        RaiseServerError(5041, QStringLiteral("The filegroup '%1' does not exist in database "
                                              "'%2'.")
                                   .arg(ref.name, ref.database));
    const QString name = rows.first().value(0).toString();
    const bool isPrimary = name.compare(kPrimary, Qt::CaseInsensitive) == 0;
    const bool current =
        rows.first().value(property == Property::FileGroupDefault ? 1 : 2).toBool();
    if (current == value)
        return;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sb_files WHERE filegroup = ?"), {name}).isValid())
        RaiseServerError(5050, QStringLiteral("Cannot change the properties of empty filegroup "
                                              "'%1'. The filegroup must contain at least one "
                                              "file.")
                                   .arg(name));
    Transaction transaction(db);
    if (property == Property::FileGroupDefault) {
        // There is always exactly one default file group: taking the flag from the default one
        // gives it back to PRIMARY.
        if (!value && isPrimary)
            return;
        db.run(QStringLiteral("UPDATE sb_filegroups SET is_default = 0"));
        db.run(QStringLiteral("UPDATE sb_filegroups SET is_default = 1 WHERE name = ?"),
               {value ? name : kPrimary});
    } else {
        if (isPrimary)
            RaiseServerError(5047, QStringLiteral("Cannot change the READONLY property of the "
                                                  "PRIMARY filegroup."));
        db.run(QStringLiteral("UPDATE sb_filegroups SET read_only = ? WHERE name = ?"),
               {value ? 1 : 0, name});
    }
    transaction.commit();
}

void DropFileObject(SandboxProvider& sandbox, ObjectKind kind, const ObjectRef& ref) {
    SqliteDb& db = sandbox.databaseDb(ref.database);
    if (kind == ObjectKind::FullTextCatalog) {
        if (sandbox.userNameOf(ref.database, sandbox.currentLogin()).isEmpty() ||
            !db.scalar(QStringLiteral("SELECT 1 FROM sb_fulltext_catalogs WHERE name = ?"),
                       {ref.name})
                 .isValid())
            RaiseServerError(7641, QStringLiteral("Full-text catalog '%1' does not exist in "
                                                  "database '%2' or user does not have permission "
                                                  "to perform this action.")
                                       .arg(ref.name, ref.database));
        RequireDatabaseOwner(sandbox, ref.database, 7641,
                             QStringLiteral("Full-text catalog '%1' does not exist in database "
                                            "'%2' or user does not have permission to perform "
                                            "this action.")
                                 .arg(ref.name, ref.database));
        Transaction transaction(db);
        db.run(QStringLiteral("DELETE FROM sb_fulltext_catalogs WHERE name = ?"), {ref.name});
        transaction.commit();
        return;
    }
    RequireDatabaseOwner(sandbox, ref.database, 5011, NotOwnerMessage(ref.database));
    if (kind == ObjectKind::FileGroup) {
        const auto rows =
            db.rows(QStringLiteral("SELECT name, is_default FROM sb_filegroups WHERE name = ?"),
                    {ref.name});
        if (rows.isEmpty())
            RaiseServerError(5041, QStringLiteral("The filegroup '%1' does not exist in database "
                                                  "'%2'.")
                                       .arg(ref.name, ref.database));
        const QString name = rows.first().value(0).toString();
        if (name.compare(kPrimary, Qt::CaseInsensitive) == 0)
            RaiseServerError(5020, QStringLiteral("The primary data or log file or the PRIMARY "
                                                  "filegroup cannot be removed from a database."));
        if (db.scalar(QStringLiteral("SELECT 1 FROM sb_files WHERE filegroup = ?"), {name})
                .isValid() ||
            FileGroupHoldsObjects(db, name))
            RaiseServerError(5042, QStringLiteral("The filegroup '%1' cannot be removed because it "
                                                  "is not empty.")
                                       .arg(name));
        Transaction transaction(db);
        db.run(QStringLiteral("DELETE FROM sb_filegroups WHERE name = ?"), {name});
        transaction.commit();
        return;
    }
    const bool log = kind == ObjectKind::LogFile;
    const auto rows = db.rows(QStringLiteral("SELECT name, filegroup, is_primary FROM sb_files "
                                             "WHERE name = ? AND (filegroup IS NULL) = ?"),
                              {ref.name, log ? 1 : 0});
    if (rows.isEmpty())
        RaiseServerError(5009, QStringLiteral("The file '%1' does not exist in database '%2'.")
                                   .arg(ref.name, ref.database));
    const QString name = rows.first().value(0).toString();
    if (rows.first().value(2).toBool())
        RaiseServerError(5020, QStringLiteral("The primary data or log file cannot be removed "
                                              "from a database."));
    if (log) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM sb_files WHERE filegroup IS NULL"))
                .toInt() <= 1)
            RaiseServerError(5020, QStringLiteral("The primary data or log file cannot be removed "
                                                  "from a database."));
    } else {
        // The last file of a file group that holds objects still holds their data.
        const QString group = rows.first().value(1).toString();
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM sb_files WHERE filegroup = ?"), {group})
                    .toInt() <= 1 &&
            FileGroupHoldsObjects(db, group))
            RaiseServerError(5042, QStringLiteral("The file '%1' cannot be removed because it is "
                                                  "not empty.")
                                       .arg(name));
    }
    Transaction transaction(db);
    db.run(QStringLiteral("DELETE FROM sb_files WHERE name = ?"), {name});
    transaction.commit();
}

QueryResults SandboxProvider::enumerateServer(ObjectKind kind, const ObjectRef& ref,
                                              Enumeration what, const QVariantList& args) {
    if (kind == ObjectKind::Database) {
        SqliteDb& db = databaseDb(ref.name);
        switch (what) {
        case Enumeration::DatabaseFileGroups:
            // As the file group catalog: id, allocation policy, status (8 read-only, 16 default),
            // name.
            return QueryResults(
                {QStringLiteral("groupid"), QStringLiteral("allocpolicy"), QStringLiteral("status"),
                 QStringLiteral("groupname")},
                db.rows(QStringLiteral("SELECT rowid, 0, read_only * 8 + is_default * 16, name "
                                       "FROM sb_filegroups ORDER BY rowid")));
        case Enumeration::DatabaseFiles: {
            // As the file catalog: id, group id (0 for logs), size and maximum size in MB,
            // status (2 data, 64 log), growth, growth type, logical and physical names.
            QList<QVariantList> rows;
            for (const QVariantList& row : db.rows(QStringLiteral(
                     "SELECT f.rowid, COALESCE(g.rowid, 0), f.name, f.physical_name, f.filegroup, "
                     "f.size_mb, f.max_size_mb, f.growth, f.growth_type, f.is_primary "
                     "FROM sb_files f LEFT JOIN sb_filegroups g ON g.name = f.filegroup "
                     "ORDER BY f.filegroup IS NULL, f.rowid"))) {
                DBFileDef file;
                file.sizeMB = row.value(5).toDouble();
                file.isPrimary = row.value(9).toBool();
                const bool isLog = !row.value(4).isValid();
                rows.append({row.value(0), row.value(1), row.value(2),
                             std::round(EffectiveFileSizeMB(db, file)), row.value(6),
                             isLog ? 64 : 2, row.value(7), row.value(8),
                             file.isPrimary ? QVariant(db.path()) : row.value(3)});
            }
            return QueryResults({QStringLiteral("fileid"), QStringLiteral("groupid"),
                                 QStringLiteral("name"), QStringLiteral("size"),
                                 QStringLiteral("maxsize"), QStringLiteral("status"),
                                 QStringLiteral("growth"), QStringLiteral("growthtype"),
                                 QStringLiteral("filename")},
                                rows);
        }
        case Enumeration::DatabaseLocks: {
            // The sandbox has one connection: its shared lock on the database.
            const int processId = args.value(0, -1).toInt();
            QList<QVariantList> rows;
            if (processId == -1 || processId == kConnectionProcessId)
                rows.append({kConnectionProcessId, QStringLiteral("DB"), QString(), QString(),
                             ref.name, QStringLiteral("S"), QStringLiteral("GRANT")});
            return QueryResults({QStringLiteral("spid"), QStringLiteral("type"),
                                 QStringLiteral("table"), QStringLiteral("index"),
                                 QStringLiteral("dbname"), QStringLiteral("mode"),
                                 QStringLiteral("status")},
                                rows);
        }
        case Enumeration::DatabaseLogins:
            return QueryResults({QStringLiteral("database"), QStringLiteral("usertype"),
                                 QStringLiteral("login"), QStringLiteral("user")},
                                db.rows(QStringLiteral("SELECT ?, type, login, name FROM "
                                                       "sb_principals WHERE login IS NOT NULL AND "
                                                       "login <> '' AND type IN ('S', 'U', 'G') "
                                                       "ORDER BY name"),
                                        {ref.name}));
        case Enumeration::DatabaseNTGroups: {
            const QString group = args.value(0).toString();
            return QueryResults(
                {QStringLiteral("database"), QStringLiteral("login"), QStringLiteral("group")},
                db.rows(QStringLiteral("SELECT ?1, login, name FROM sb_principals WHERE type = 'G' "
                                       "AND (?2 = '' OR name = ?2) ORDER BY name"),
                        {ref.name, group}));
        }
        default:
            break;
        }
    } else if (kind == ObjectKind::FileGroup) {
        SqliteDb& db = databaseDb(ref.database);
        RequireFileGroupExists(db, ref.database, ref.name);
        if (what == Enumeration::FileGroupFiles)
            return QueryResults(
                {QStringLiteral("name"), QStringLiteral("filename"), QStringLiteral("size")},
                db.rows(QStringLiteral("SELECT name, physical_name, size_mb FROM "
                                       "sb_files WHERE filegroup = ? ORDER BY "
                                       "rowid"),
                        {ref.name}));
        if (what == Enumeration::FileGroupObjects)
            return QueryResults(
                {QStringLiteral("object"), QStringLiteral("owner"), QStringLiteral("type"),
                 QStringLiteral("index")},
                db.rows(QStringLiteral(
                            "SELECT name, owner, type, '' FROM sb_objects WHERE type = 'U' AND "
                            "is_system = 0 AND COALESCE(NULLIF(filegroup, ''), 'PRIMARY') = ?1 "
                            "UNION ALL "
                            "SELECT o.name, o.owner, o.type, i.name FROM sb_indexes i "
                            "JOIN sb_objects o ON o.id = i.object_id WHERE o.is_system = 0 AND "
                            "i.filegroup = ?1 AND "
                            "COALESCE(NULLIF(o.filegroup, ''), 'PRIMARY') <> ?1 "
                            "ORDER BY 1, 4"),
                        {ref.name}));
    }
    throw EOleException(QStringLiteral("There is nothing of this kind to list for the object."),
                        OleCode::NotImplemented);
}

QString SandboxProvider::maintainServer(ObjectKind kind, const ObjectRef& ref, Maintenance what,
                                        const QVariantList& args) {
    if (kind == ObjectKind::FileGroup && what == Maintenance::CheckFileGroup) {
        SqliteDb& db = databaseDb(ref.database);
        RequireDatabaseOwner(*this, ref.database, 2571,
                             QStringLiteral("User '%1' does not have permission to run DBCC "
                                            "CHECKFILEGROUP.")
                                 .arg(userNameOf(ref.database, m_login)));
        RequireFileGroupExists(db, ref.database, ref.name);
        const bool dataOnly = args.value(0).toBool();
        // SQLite's own checks stand in for the server's: the quick check skips the index
        // contents, as the data-only check does.
        QStringList problems;
        for (const QVariantList& row : db.rows(dataOnly ? QStringLiteral("PRAGMA quick_check")
                                                        : QStringLiteral("PRAGMA integrity_check")))
            if (row.value(0).toString() != QLatin1String("ok"))
                problems << row.value(0).toString();
        QStringList report;
        report << QStringLiteral("DBCC results for '%1'.").arg(ref.database);
        report << QStringLiteral("CHECKFILEGROUP found 0 allocation errors and 0 consistency "
                                 "errors not associated with any single object.");
        for (const QVariantList& table : db.rows(
                 QStringLiteral("SELECT owner, name FROM sb_objects WHERE type IN ('U', 'S') AND "
                                "COALESCE(NULLIF(filegroup, ''), 'PRIMARY') = ? "
                                "ORDER BY owner, name"),
                 {ref.name})) {
            const QString dataTable =
                DataTableName(table.value(0).toString(), table.value(1).toString());
            const QString quoted = SqliteDb::quoteIdentifier(dataTable);
            qint64 rowCount = 0, pages = 0;
            try {
                rowCount =
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted)).toLongLong();
                pages = db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbstat WHERE name = ?"),
                                  {dataTable})
                            .toLongLong();
            } catch (const EOleException&) {
                // A table without data rows of its own (system tables) or a library without page
                // statistics reports what it could count.
            }
            report << QStringLiteral("DBCC results for '%1'.").arg(dataTable);
            report << QStringLiteral("There are %1 rows in %2 pages for object '%3'.")
                          .arg(rowCount)
                          .arg(pages)
                          .arg(dataTable);
        }
        for (const QString& problem : problems)
            report << QStringLiteral("Msg 8939, Level 16: %1").arg(problem);
        report << QStringLiteral("CHECKFILEGROUP found 0 allocation errors and %1 consistency "
                                 "errors in database '%2'.")
                      .arg(problems.size())
                      .arg(ref.database);
        report << DbccCompleted();
        return report.join(QLatin1Char('\n'));
    }
    if (kind == ObjectKind::LogFile && what == Maintenance::ShrinkLogFile) {
        SqliteDb& db = databaseDb(ref.database);
        RequireDatabaseOwner(*this, ref.database, 2571,
                             QStringLiteral("User '%1' does not have permission to run DBCC "
                                            "SHRINKFILE.")
                                 .arg(userNameOf(ref.database, m_login)));
        const auto rows = db.rows(QStringLiteral("SELECT rowid, size_mb FROM sb_files WHERE "
                                                 "name = ? AND filegroup IS NULL"),
                                  {ref.name});
        if (rows.isEmpty())
            RaiseServerError(8985, QStringLiteral("Could not locate file '%1' for database '%2'.")
                                       .arg(ref.name, ref.database));
        const double targetMB = args.value(0, -1).toDouble();
        const int method = args.value(1, 0).toInt();
        if (method < 0 || method > 3)
            RaiseServerError(2560, QStringLiteral("Parameter 3 is incorrect for this DBCC "
                                                  "statement."));
        const double current = rows.first().value(1).toDouble();
        double size = current;
        switch (method) {
        case 0: // truncate to the target (the smallest possible when -1)
            size = std::min(current, std::max(kMinimumLogMB, targetMB < 0 ? 0.0 : targetMB));
            break;
        case 1: // no truncate: a log file keeps its size
            break;
        default: // truncate only, empty file: release everything past the used part
            size = std::min(current, kMinimumLogMB);
            break;
        }
        Transaction transaction(db);
        db.run(QStringLiteral("UPDATE sb_files SET size_mb = ? WHERE rowid = ?"),
               {size, rows.first().value(0)});
        transaction.commit();
        const auto pages = [](double mb) { return qRound64(mb * 128); };
        return QStringLiteral("DbId FileId CurrentSize MinimumSize UsedPages EstimatedPages\n"
                              "%1 %2 %3 %4 %5 %5\n")
                   .arg(serverDb()
                            .scalar(QStringLiteral("SELECT rowid FROM sb_databases WHERE name = ?"),
                                    {ref.database})
                            .toLongLong())
                   .arg(rows.first().value(0).toLongLong())
                   .arg(pages(size))
                   .arg(pages(kMinimumLogMB))
                   .arg(pages(kMinimumLogMB)) +
               DbccCompleted();
    }
    throw EOleException(QStringLiteral("This maintenance does not apply to the object."),
                        OleCode::NotImplemented);
}

} // namespace vorn::sandbox

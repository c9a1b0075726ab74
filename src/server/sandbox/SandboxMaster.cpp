/*
 * Creates the sandbox on its first use: the server file's roles, languages and logins, the four
 * system databases and the sample database, plus the routine that builds each database file.
 * ensureCreated is the entry point. It returns at once when the server file holds a 'created'
 * marker. Otherwise it wipes what an earlier attempt left, runs createMaster and
 * createSampleDatabase as sa, and only then writes the marker. BuildDatabase checks the file
 * layout first, then creates the SQLite file and its catalog, then registers the database in the
 * server file. FileGuard and RunAs are scoped helpers whose destructors undo their effect on any
 * exit, including a thrown error.
 */
#include "server/sandbox/SandboxProvider.h"

#include "core/Errors.h"
#include "core/SettingsKeys.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SandboxSecurity.h"
#include "server/sandbox/SandboxServerUtil.h"

#include <QFile>
#include <QRegularExpression>

// The sandbox's first use: the server file with its logins, server roles and languages, the
// system databases, and the sample database; and the making of every database file.
namespace vorn::sandbox {

namespace {

// One row of sb_server_roles; createMaster numbers the positions from the order of kServerRoles.
struct ServerRoleSeed {
    const char* name;
    const char* fullName;
    const char* description;
};

// The fixed server roles in the order they are listed; the first gets position 1 and the last
// position 8.
const ServerRoleSeed kServerRoles[] = {
    {"sysadmin", "System Administrators", "Can perform any activity in the server."},
    {"securityadmin", "Security Administrators",
     "Can manage logins and their passwords, grant database creation and read the error log."},
    {"serveradmin", "Server Administrators",
     "Can change server-wide configuration options and shut down the server."},
    {"setupadmin", "Setup Administrators",
     "Can add and remove linked servers and run some system procedures."},
    {"processadmin", "Process Administrators", "Can end processes running on the server."},
    {"diskadmin", "Disk Administrators", "Can manage disk files."},
    {"dbcreator", "Database Creators", "Can create, alter, drop and restore any database."},
    {"bulkadmin", "Bulk Insert Administrators", "Can run bulk insert statements."},
};

// Pairs of language name and alias. createMaster reads them with fromUtf8 because several names
// hold non-ASCII letters, such as "Français" and "Português".
const char* const kLanguages[][2] = {
    {"us_english", "English"},   {"Deutsch", "German"},          {"Français", "French"},
    {"Español", "Spanish"},      {"Italiano", "Italian"},        {"Nederlands", "Dutch"},
    {"Dansk", "Danish"},         {"Norsk", "Norwegian"},         {"Svenska", "Swedish"},
    {"Português", "Portuguese"}, {"British", "British English"}, {"Polski", "Polish"},
};

// System tables: name, columns as "name type length, ...", and the SELECT over the file's own
// catalog that their data view runs.
struct SystemTable {
    // The column list is split on ", " and then on spaces into name, type and length, so "name
    // sysname 256" becomes a sysname column of length 256.
    const char* name;
    const char* columns;
    // Runs over the sb_ tables of the same database file, so each database's system tables show
    // its own catalog.
    const char* select;
};

// Each entry becomes an 'S' object, its sb_columns rows and a SQLite view. Some columns are
// derived: sysfiles.size is size_mb * 128, so a 2 MB file reports 256. sysfilegroups.status is
// read_only * 8 + is_default * 16, so a writable default group reports 16. sysusers and sysmembers
// use the principal's rowid as its uid; a sysmembers name with no matching principal yields NULL
// from its subquery.
const SystemTable kSystemTables[] = {
    {"sysobjects", "name sysname 256, id int 4, xtype char 2, uid smallint 2, crdate datetime 8",
     "SELECT name, id, type AS xtype, 1 AS uid, created AS crdate FROM sb_objects"},
    {"syscolumns",
     "name sysname 256, id int 4, colid smallint 2, type sysname 256, length "
     "smallint 2, isnullable int 4",
     "SELECT name, object_id AS id, position AS colid, datatype AS type, length, "
     "nullable AS isnullable FROM sb_columns"},
    {"sysusers",
     "uid smallint 2, name sysname 256, issqlrole int 4, isapprole int 4, "
     "hasdbaccess int 4",
     "SELECT rowid AS uid, name, type = 'R' AS issqlrole, type = 'A' AS isapprole, has_access "
     "AS hasdbaccess FROM sb_principals"},
    {"sysfilegroups", "groupid smallint 2, groupname sysname 256, status int 4",
     "SELECT rowid AS groupid, name AS groupname, read_only * 8 + is_default * 16 AS status "
     "FROM sb_filegroups"},
    {"sysfiles",
     "fileid smallint 2, name nchar 256, filename nchar 520, size int 4, maxsize "
     "int 4, growth int 4",
     "SELECT rowid AS fileid, name, physical_name AS filename, size_mb * 128 AS size, "
     "max_size_mb AS maxsize, growth FROM sb_files"},
    {"sysindexes", "id int 4, name sysname 256, indid smallint 2",
     "SELECT object_id AS id, name, rowid AS indid FROM sb_indexes"},
    {"syscomments", "id int 4, number smallint 2, text nvarchar 8000",
     "SELECT id, 1 AS number, text FROM sb_objects WHERE text IS NOT NULL"},
    {"sysdepends", "id int 4, depid int 4",
     "SELECT object_id AS id, referenced_id AS depid FROM sb_depends"},
    {"sysprotects", "id int 4, uid smallint 2, protecttype tinyint 1",
     "SELECT p.object_id AS id, (SELECT rowid FROM sb_principals u WHERE u.name = p.grantee) AS "
     "uid, CASE p.state WHEN 'D' THEN 206 ELSE 205 END AS protecttype FROM sb_permissions p"},
    {"systypes", "name sysname 256, length smallint 2", "SELECT name, length FROM sb_types"},
    {"sysmembers", "memberuid smallint 2, groupuid smallint 2",
     "SELECT (SELECT rowid FROM sb_principals u WHERE u.name = m.member) AS memberuid, "
     "(SELECT rowid FROM sb_principals u WHERE u.name = m.role) AS groupuid "
     "FROM sb_role_members m"},
};

// These are registered only as 'V' objects with a stored definition; no SQLite view is created for
// them here.
const char* const kInformationSchemaViews[] = {"TABLES",   "COLUMNS",           "VIEWS",
                                               "ROUTINES", "TABLE_CONSTRAINTS", "SCHEMATA"};

struct SystemProcedure {
    const char* name;
    const char* parameters;
    const char* purpose;
    // Extended procedures are stored as type 'X' with comment-only text; the others as type 'P'
    // with a CREATE PROCEDURE body.
    bool extended;
};

// Added only to master, since AddSystemObjects returns before this table for any other database.
const SystemProcedure kSystemProcedures[] = {
    {"sp_help", "@objname nvarchar(776) = NULL", "Reports information about a database object.",
     false},
    {"sp_helpdb", "@dbname sysname = NULL", "Reports information about databases.", false},
    {"sp_helptext", "@objname nvarchar(776)",
     "Prints the text of a rule, default, view, "
     "procedure or trigger.",
     false},
    {"sp_who", "@loginame sysname = NULL", "Reports the current users and processes.", false},
    {"sp_lock", "@spid1 int = NULL, @spid2 int = NULL", "Reports the locks.", false},
    {"sp_addlogin", "@loginame sysname, @passwd sysname = NULL, @defdb sysname = 'master'",
     "Creates a login.", false},
    {"sp_droplogin", "@loginame sysname", "Drops a login.", false},
    {"sp_password", "@old sysname = NULL, @new sysname, @loginame sysname = NULL",
     "Changes a login's password.", false},
    {"sp_defaultdb", "@loginame sysname, @defdb sysname", "Sets a login's default database.",
     false},
    {"sp_defaultlanguage", "@loginame sysname, @language sysname = NULL",
     "Sets a login's default language.", false},
    {"sp_grantdbaccess", "@loginame sysname, @name_in_db sysname = NULL",
     "Adds a user to the current database.", false},
    {"sp_revokedbaccess", "@name_in_db sysname", "Removes a user from the current database.",
     false},
    {"sp_addrole", "@rolename sysname, @ownername sysname = 'dbo'", "Creates a database role.",
     false},
    {"sp_droprole", "@rolename sysname", "Drops a database role.", false},
    {"sp_addrolemember", "@rolename sysname, @membername sysname", "Adds a role member.", false},
    {"sp_droprolemember", "@rolename sysname, @membername sysname", "Removes a role member.",
     false},
    {"sp_addsrvrolemember", "@loginame sysname, @rolename sysname",
     "Adds a login to a fixed server role.", false},
    {"sp_dropsrvrolemember", "@loginame sysname, @rolename sysname",
     "Removes a login from a fixed server role.", false},
    {"sp_helplogins", "@LoginNamePattern sysname = NULL", "Reports logins and their users.", false},
    {"sp_helpuser", "@name_in_db sysname = NULL", "Reports the users of the database.", false},
    {"sp_helprotect", "@name nvarchar(776) = NULL", "Reports permissions.", false},
    {"sp_depends", "@objname nvarchar(776)", "Reports the dependencies of an object.", false},
    {"sp_rename", "@objname nvarchar(776), @newname sysname, @objtype varchar(13) = NULL",
     "Renames an object.", false},
    {"sp_bindefault",
     "@defname nvarchar(776), @objname nvarchar(776), @futureonly varchar(15) "
     "= NULL",
     "Binds a default.", false},
    {"sp_unbindefault", "@objname nvarchar(776), @futureonly varchar(15) = NULL",
     "Unbinds a default.", false},
    {"sp_bindrule",
     "@rulename nvarchar(776), @objname nvarchar(776), @futureonly varchar(15) = "
     "NULL",
     "Binds a rule.", false},
    {"sp_unbindrule", "@objname nvarchar(776), @futureonly varchar(15) = NULL", "Unbinds a rule.",
     false},
    {"sp_addtype", "@typename sysname, @phystype sysname, @nulltype varchar(8) = NULL",
     "Creates a user datatype.", false},
    {"sp_droptype", "@typename sysname", "Drops a user datatype.", false},
    {"sp_dbcmptlevel", "@dbname sysname = NULL, @new_cmptlevel tinyint = NULL",
     "Sets a database's compatibility level.", false},
    {"sp_configure", "@configname varchar(35) = NULL, @configvalue int = NULL",
     "Shows or changes server settings.", false},
    {"sp_spaceused", "@objname nvarchar(776) = NULL", "Reports space used.", false},
    {"sp_recompile", "@objname nvarchar(776)", "Marks an object for recompilation.", false},
    {"sp_fulltext_database", "@action varchar(20)", "Enables full-text indexing.", false},
    {"xp_cmdshell", "@command varchar(8000)", "Runs an operating system command.", true},
    {"xp_msver", "@optname varchar(128) = NULL", "Reports the server version.", true},
    {"xp_logininfo", "@acctname sysname = NULL", "Reports Windows accounts.", true},
    {"xp_fixeddrives", "", "Reports free space per drive.", true},
};

// Every character outside letters, digits, '_', '.' and '-' becomes '_', so "Sales Q1" gives
// "Sales_Q1.sqlite". An empty name or one starting with '.' gets a leading '_': "" gives
// "_.sqlite" and ".x" gives "_.x.sqlite". When the file already exists in the folder, _2, _3 and
// so on are tried: "Sales_Q1_2.sqlite" comes next. Only files already on disk are checked.
QString FileNameFor(const QString& folder, const QString& database) {
    QString base = database;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QLatin1Char('_'));
    QString file = base + QStringLiteral(".sqlite");
    for (int n = 2; QFile::exists(folder + QLatin1Char('/') + file); ++n)
        file = QStringLiteral("%1_%2.sqlite").arg(base).arg(n);
    return file;
}

// Inserts a system object (is_system = 1), storing empty text as NULL. It returns
// db.lastInsertId(), which AddSystemObjects uses as the object_id of the table's sb_columns rows.
qint64 InsertObject(SqliteDb& db, const QString& owner, const QString& name, const QString& type,
                    const QString& text, const QString& created) {
    db.run(QStringLiteral("INSERT INTO sb_objects (name, owner, type, is_system, created, text) "
                          "VALUES (?, ?, ?, 1, ?, ?)"),
           {name, owner, type, created, text.isEmpty() ? QVariant() : QVariant(text)});
    return db.lastInsertId();
}

// A transaction that rolls back and removes the half-made database file when the creation fails.
class FileGuard {
public:
    // The path is the database's SQLite file; its companion files share it as a prefix.
    explicit FileGuard(QString path)
        : m_path(std::move(path)) {}
    // Unless keep() was called, removes the file and its -journal, -wal and -shm companions. In
    // BuildDatabase the guard is declared before the database handle and the server transaction,
    // so those are destroyed first during unwinding, and the file is removed only afterwards.
    ~FileGuard() {
        if (!m_kept)
            for (const QString& suffix : {QString(), QStringLiteral("-journal"),
                                          QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(m_path + suffix);
    }
    // Called only once the database is fully registered; after it the destructor leaves every file
    // in place.
    void keep() { m_kept = true; }

private:
    QString m_path;
    // False by default, so any exit before keep() deletes the files.
    bool m_kept = false;
};

// Runs the sandbox's creation as sa, whoever asked for it.
class RunAs {
public:
    // Holds references to the caller's connection flag and login, so both must outlive this
    // object. It saves their current values, then marks the caller connected as `as`.
    RunAs(bool& connected, QString& login, const QString& as)
        : m_connected(connected)
        , m_login(login)
        , m_wasConnected(connected)
        , m_was(login) {
        m_connected = true;
        m_login = as;
    }
    // Restores exactly the values seen at construction, so nested RunAs objects unwind correctly.
    ~RunAs() {
        m_connected = m_wasConnected;
        m_login = m_was;
    }

private:
    bool& m_connected;
    QString& m_login;
    // The saved state that the destructor writes back.
    bool m_wasConnected;
    QString m_was;
};

} // namespace

// One timestamp from NowText() is shared by every object created in a single call.
void AddSystemObjects(SqliteDb& db, bool isMaster) {
    const QString created = NowText();
    const QString dbo = QStringLiteral("dbo");
    for (const SystemTable& table : kSystemTables) {
        const QString name = QString::fromLatin1(table.name);
        const qint64 id = InsertObject(db, dbo, name, QStringLiteral("S"), {}, created);
        // Pre-incremented in the loop, so column positions start at 1.
        int position = 0;
        for (const QString& column :
             QString::fromLatin1(table.columns).split(QStringLiteral(", "))) {
            // A part that is missing comes back empty from value(), and toInt() turns an empty
            // length into 0; every system column is recorded as not nullable.
            const QStringList parts = column.split(QLatin1Char(' '));
            db.run(QStringLiteral("INSERT INTO sb_columns (object_id, name, position, datatype, "
                                  "length, nullable) VALUES (?, ?, ?, ?, ?, 0)"),
                   {id, parts.value(0), ++position, parts.value(1), parts.value(2).toInt()});
        }
        // System tables are views over the catalog, so their data can be read like any table's.
        db.exec(QStringLiteral("CREATE VIEW IF NOT EXISTS %1 AS %2")
                    .arg(SqliteDb::quoteIdentifier(DataTableName(dbo, name)),
                         QString::fromLatin1(table.select)));
    }
    // Owned by the INFORMATION_SCHEMA schema rather than dbo. The description is the view name
    // lowercased with underscores turned into spaces, so TABLE_CONSTRAINTS gives "table
    // constraints".
    const QString schema = QStringLiteral("INFORMATION_SCHEMA");
    for (const char* view : kInformationSchemaViews) {
        const QString name = QString::fromLatin1(view);
        InsertObject(db, schema, name, QStringLiteral("V"),
                     QStringLiteral("CREATE VIEW INFORMATION_SCHEMA.%1\nAS\n-- The %2 of the "
                                    "current database, as the standard describes them.\nSELECT "
                                    "*\nFROM master.dbo.spt_values\n")
                         .arg(name, name.toLower().replace(QLatin1Char('_'), QLatin1Char(' '))),
                     created);
    }
    // Like the INFORMATION_SCHEMA entries, this is stored as definition text only.
    InsertObject(db, dbo, QStringLiteral("sysconstraints"), QStringLiteral("V"),
                 QStringLiteral("CREATE VIEW dbo.sysconstraints\nAS\nSELECT constid = id, id = "
                                "parent_obj, colid = 0\nFROM dbo.sysobjects\nWHERE xtype IN "
                                "('C', 'F', 'PK', 'UQ', 'D')\n"),
                 created);
    // Any database other than master stops here and gets no system procedures.
    if (!isMaster)
        return;
    for (const SystemProcedure& procedure : kSystemProcedures) {
        const QString name = QString::fromLatin1(procedure.name);
        const QString parameters = QString::fromLatin1(procedure.parameters);
        // An empty parameter list adds no line. sp_who gives "CREATE PROCEDURE dbo.sp_who", then
        // an indented "@loginame sysname = NULL", then AS, its purpose as a comment, and RETURN 0.
        const QString text =
            procedure.extended
                ? QStringLiteral("-- %1\n-- Extended stored procedure, implemented by the "
                                 "server.\n")
                      .arg(QString::fromLatin1(procedure.purpose))
                : QStringLiteral("CREATE PROCEDURE dbo.%1%2\nAS\n-- %3\nRETURN 0\n")
                      .arg(name,
                           parameters.isEmpty() ? QString() : QStringLiteral("\n    ") + parameters,
                           QString::fromLatin1(procedure.purpose));
        InsertObject(db, dbo, name, procedure.extended ? QStringLiteral("X") : QStringLiteral("P"),
                     text, created);
    }
}

// All defaults and checks run before any file exists, so errors 102, 1828 and 5170 leave nothing
// on disk. After that the catalog is filled in one transaction of the new file, and the server row
// is added in a separate transaction of the server file.
void BuildDatabase(SandboxProvider& sandbox, const DatabaseDef& def, QList<DBFileDef> dataFiles,
                   QList<DBFileDef> logFiles) {
    const QString folder = sandbox.folder();
    const QString fileName = FileNameFor(folder, def.name);
    const QString path = folder + QLatin1Char('/') + fileName;
    // Without data files the database gets one named after it in the PRIMARY filegroup; without
    // log files it gets one named "<database>_log".
    if (dataFiles.isEmpty())
        dataFiles.append(DBFileDef{def.name, {}, QStringLiteral("PRIMARY"), 2, -1, 10, 1, true});
    if (logFiles.isEmpty())
        logFiles.append(DBFileDef{def.name + QStringLiteral("_log"), {}, {}, 1, -1, 10, 1, false});
    // The first data file is the primary one: it is the database's SQLite file.
    for (int i = 0; i < dataFiles.size(); ++i) {
        DBFileDef& file = dataFiles[i];
        file.name = file.name.trimmed();
        // Only index 0 is primary, whatever the caller passed. It is always in PRIMARY, and its
        // physical name is always the SQLite path, replacing any given path. Other data files
        // default to <folder>/<database>_<name>.ndf: file " Extra " of Sales becomes
        // Sales_Extra.ndf after trimming.
        file.isPrimary = i == 0;
        if (file.isPrimary || file.fileGroup.isEmpty())
            file.fileGroup = QStringLiteral("PRIMARY");
        if (file.isPrimary)
            file.physicalName = path;
        else if (file.physicalName.isEmpty())
            file.physicalName = folder + QLatin1Char('/') + def.name + QLatin1Char('_') +
                                file.name + QStringLiteral(".ndf");
    }
    // Log files are never primary and never belong to a filegroup; their default path ends in
    // .ldf.
    for (DBFileDef& file : logFiles) {
        file.name = file.name.trimmed();
        file.isPrimary = false;
        file.fileGroup.clear();
        if (file.physicalName.isEmpty())
            file.physicalName = folder + QLatin1Char('/') + def.name + QLatin1Char('_') +
                                file.name + QStringLiteral(".ldf");
    }
    // Logical names are checked across data and log files together, without regard to case, so a
    // data file "Sales" with a log file "sales" raises 1828. Physical paths are compared exactly.
    QStringList logicalNames, physicalNames;
    for (const DBFileDef& file : dataFiles + logFiles) {
        if (file.name.isEmpty())
            RaiseServerError(102, QStringLiteral("Incorrect syntax near 'NAME'."));
        if (logicalNames.contains(file.name, Qt::CaseInsensitive))
            RaiseServerError(1828, QStringLiteral("The logical file name \"%1\" is already in use. "
                                                  "Choose a different name.")
                                       .arg(file.name));
        if (physicalNames.contains(file.physicalName))
            RaiseServerError(5170, QStringLiteral("Cannot create file '%1' because it already "
                                                  "exists. Change the file path or the file name, "
                                                  "and retry the operation.")
                                       .arg(file.physicalName));
        logicalNames << file.name;
        physicalNames << file.physicalName;
    }

    // Declared before the database handle's scope, so the handle is closed before the guard
    // deletes the file.
    FileGuard guard(path);
    {
        SqliteDb db(path);
        // The catalog schema is executed before the transaction opens; only the rows below are
        // inside it.
        db.exec(DatabaseCatalogSchema());
        Transaction transaction(db);
        db.run(QStringLiteral("INSERT INTO sb_database (key, value) VALUES ('name', ?)"),
               {def.name});
        // The collation is recorded and reported; text compares as the sandbox's columns do.
        if (!def.collation.isEmpty())
            db.run(QStringLiteral("INSERT INTO sb_database (key, value) VALUES ('collation', ?)"),
                   {def.collation});
        // PRIMARY comes first, then each further group in the order it first appears. Case is
        // ignored, so a group spelled "primary" merges into PRIMARY. Only the exact name PRIMARY
        // is marked as default.
        QStringList groups{QStringLiteral("PRIMARY")};
        for (const DBFileDef& file : dataFiles)
            if (!groups.contains(file.fileGroup, Qt::CaseInsensitive))
                groups << file.fileGroup;
        for (const QString& group : groups)
            db.run(QStringLiteral("INSERT INTO sb_filegroups (name, is_default, read_only) "
                                  "VALUES (?, ?, 0)"),
                   {group, group == QLatin1String("PRIMARY") ? 1 : 0});
        // A size of zero or less is stored as 1 MB, and log files get a NULL filegroup.
        for (const DBFileDef& file : dataFiles + logFiles)
            db.run(QStringLiteral("INSERT INTO sb_files (name, physical_name, filegroup, size_mb, "
                                  "max_size_mb, growth, growth_type, is_primary) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {file.name, file.physicalName,
                    file.fileGroup.isEmpty() ? QVariant() : QVariant(file.fileGroup),
                    file.sizeMB > 0 ? file.sizeMB : 1.0, file.maximumSizeMB, file.growth,
                    file.growthType, file.isPrimary ? 1 : 0});
        CreateDefaultPrincipals(db, def.owner);
        // The name is compared without regard to case, so a database named "MASTER" also receives
        // the system procedures.
        AddSystemObjects(db, def.name.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0);
        transaction.commit();
    }
    // Written only after the database file's own transaction has committed. A compatibility level
    // of 0 is stored as 80.
    SqliteDb& server = sandbox.serverDb();
    Transaction transaction(server);
    server.run(QStringLiteral("INSERT INTO sb_databases (name, file, owner, is_system, status, "
                              "compatibility_level, created, fulltext_enabled) "
                              "VALUES (?, ?, ?, ?, 0, ?, ?, ?)"),
               {def.name, fileName, def.owner, def.isSystem ? 1 : 0,
                def.compatibilityLevel ? def.compatibilityLevel : 80, NowText(),
                def.fullTextEnabled ? 1 : 0});
    transaction.commit();
    // Reached only after both commits; an error before this line leaves the guard to delete the
    // file.
    guard.keep();
}

// The 'created' row is written last, so an interruption anywhere earlier leaves no marker and the
// next call starts over.
void SandboxProvider::ensureCreated() {
    SqliteDb& server = serverDb();
    if (server.scalar(QStringLiteral("SELECT value FROM sb_server WHERE key = 'created'"))
            .isValid())
        return;
    // What an interrupted first use left behind is started over.
    for (const QVariantList& row :
         server.rows(QStringLiteral("SELECT name, file FROM sb_databases"))) {
        // The cached handle, looked up by the lowercased name, is dropped before the database's
        // files are deleted.
        m_databaseDbs.remove(row.value(0).toString().toLower());
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
                                      QStringLiteral("-shm")})
            QFile::remove(m_folder + QLatin1Char('/') + row.value(1).toString() + suffix);
    }
    // Clears every server table this creation fills, including the marker table, before seeding
    // starts again.
    server.exec(QStringLiteral("DELETE FROM sb_server_role_members; DELETE FROM sb_databases; "
                               "DELETE FROM sb_logins; DELETE FROM sb_server_roles; "
                               "DELETE FROM sb_languages; DELETE FROM sb_server;"));
    {
        // sa is in effect only for this block; the caller's connection state is restored before
        // the marker is written.
        RunAs runAs(m_connected, m_login, QStringLiteral("sa"));
        createMaster();
        createSampleDatabase();
    }
    Transaction transaction(server);
    server.run(QStringLiteral("INSERT INTO sb_server (key, value) VALUES ('created', ?)"),
               {NowText()});
    transaction.commit();
}

// Seeds the server file in one transaction. It then builds the four system databases, each with
// its own transactions, and then grants guest access in three of them.
void SandboxProvider::createMaster() {
    SqliteDb& server = serverDb();
    {
        Transaction transaction(server);
        // Both lists are numbered from 1 in array order: server roles 1 to 8, languages 1 to 12.
        int position = 0;
        for (const ServerRoleSeed& role : kServerRoles)
            server.run(QStringLiteral("INSERT INTO sb_server_roles (name, full_name, description, "
                                      "position) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(role.name), QString::fromLatin1(role.fullName),
                        QString::fromLatin1(role.description), ++position});
        position = 0;
        for (const auto& language : kLanguages)
            server.run(
                QStringLiteral("INSERT INTO sb_languages (name, alias, position) "
                               "VALUES (?, ?, ?)"),
                {QString::fromUtf8(language[0]), QString::fromUtf8(language[1]), ++position});
        // A login with an empty password gets NULL hash and salt; otherwise HashPassword supplies
        // both.
        const auto addLogin = [&](const QString& name, int type, const QString& password,
                                  bool isSystem) {
            QVariant hash, salt;
            if (!password.isEmpty()) {
                const PasswordHash hashed = HashPassword(password);
                hash = hashed.hash;
                salt = hashed.salt;
            }
            server.run(QStringLiteral("INSERT INTO sb_logins (name, type, password_hash, "
                                      "password_salt, is_system) VALUES (?, ?, ?, ?, ?)"),
                       {name, type, hash, salt, isSystem ? 1 : 0});
        };
        // sa's password stays in the settings (no hash) until someone changes it.
        const TvnStorage settings;
        addLogin(QStringLiteral("sa"), 2, {}, true);
        addLogin(QStringLiteral("BUILTIN\\Administrators"), 1, {}, true);
        // The password comes from the settings; if the setting is empty, the login is stored
        // without a hash.
        addLogin(QStringLiteral("bookkeeper"), 2,
                 settings.Read(Settings::SandboxBookkeeperPassword), false);
        addLogin(QStringLiteral("clerk"), 2, settings.Read(Settings::SandboxClerkPassword), false);
        addLogin(QStringLiteral("webshop"), 2, settings.Read(Settings::SandboxWebshopPassword),
                 false);
        addLogin(QStringLiteral("READER"), 0, {}, false);
        // Only these two logins join sysadmin.
        for (const QString& login :
             {QStringLiteral("sa"), QStringLiteral("BUILTIN\\Administrators")})
            server.run(QStringLiteral("INSERT INTO sb_server_role_members (role, login) "
                                      "VALUES ('sysadmin', ?)"),
                       {login});
        transaction.commit();
    }
    // Each system database is owned by sa at level 80 and gets BuildDatabase's default data and
    // log file.
    for (const char* name : {"master", "model", "tempdb", "msdb"}) {
        DatabaseDef def;
        def.name = QString::fromLatin1(name);
        def.owner = QStringLiteral("sa");
        def.isSystem = true;
        def.compatibilityLevel = 80;
        BuildDatabase(*this, def, {}, {});
    }
    // As on a server, guest lets every login into master, tempdb and msdb.
    for (const char* name : {"master", "tempdb", "msdb"})
        databaseDb(QString::fromLatin1(name))
            .run(QStringLiteral("UPDATE sb_principals SET has_access = 1 WHERE name = 'guest'"));
}

} // namespace vorn::sandbox

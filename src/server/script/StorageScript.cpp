/*
 * Scripts databases, file groups, data and log files and full-text catalogs. Each function fills
 * one ScriptWriter: the drop or removal first when asked, then the creation and any settings, with
 * the main statements guarded by existence checks when those are asked for. ScriptDatabase puts as
 * much as it can into one CREATE DATABASE and adds the rest with ALTER DATABASE; the file group
 * and file functions use ALTER DATABASE alone. FileSpec builds every file clause, and FilesOf
 * sorts files into groups with the primary file first.
 */
#include "core/QuoteName.h"
#include "server/script/DdlScripter.h"
#include "server/script/ExistenceChecks.h"
#include "server/script/ScriptText.h"
#include "server/script/ScriptWriter.h"

#include <QStringList>
#include <algorithm>

// Databases, their file groups and files, and full-text catalogs.
namespace vorn {

namespace {

bool IsPrimaryGroup(const QString& fileGroup) {
    // An empty group counts as PRIMARY, and so does PRIMARY in any letter case.
    return fileGroup.isEmpty() ||
           fileGroup.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0;
}

// "(NAME = N'Bookshop', FILENAME = N'...', SIZE = 3MB, MAXSIZE = UNLIMITED, FILEGROWTH = 10%)"
QString FileSpec(const DBFileDef& file) {
    QStringList parts{QStringLiteral("NAME = ") + script::Literal(file.name)};
    // NAME and MAXSIZE are always written; FILENAME only when known, and SIZE only when above
    // zero.
    if (!file.physicalName.isEmpty())
        parts.append(QStringLiteral("FILENAME = ") + script::Literal(file.physicalName));
    if (file.sizeMB > 0)
        parts.append(QStringLiteral("SIZE = ") + script::FileSize(file.sizeMB));
    // A negative maximum means UNLIMITED; zero is written as "0MB".
    parts.append(QStringLiteral("MAXSIZE = ") + (file.maximumSizeMB < 0
                                                     ? QStringLiteral("UNLIMITED")
                                                     : script::FileSize(file.maximumSizeMB)));
    // growthType 1 reads the growth as a rounded percentage, 10 giving "FILEGROWTH = 10%"; any
    // other type reads it as megabytes, 1 giving "1MB" and 0.5 giving "512KB".
    if (file.growthType == 1)
        parts.append(QStringLiteral("FILEGROWTH = %1%").arg(qRound(file.growth)));
    else
        parts.append(QStringLiteral("FILEGROWTH = ") + script::FileSize(file.growth));
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
}

QList<DBFileDef> FilesOf(const QList<DBFileDef>& files, const QString& fileGroup) {
    QList<DBFileDef> inGroup;
    // A primary name (empty or PRIMARY) selects every file whose own group is primary too; other
    // names match without regard to case.
    for (const DBFileDef& file : files)
        if (IsPrimaryGroup(fileGroup) ? IsPrimaryGroup(file.fileGroup)
                                      : file.fileGroup.compare(fileGroup, Qt::CaseInsensitive) == 0)
            inGroup.append(file);
    // The primary file comes first: CREATE DATABASE takes the first file as the primary one.
    std::stable_partition(inGroup.begin(), inGroup.end(),
                          [](const DBFileDef& file) { return file.isPrimary; });
    // After the partition, [a, b primary, c] comes out as [b, a, c]; the other files keep their
    // order.
    return inGroup;
}

QString FileSpecs(const QList<DBFileDef>& files) {
    QStringList specs;
    for (const DBFileDef& file : files)
        specs.append(FileSpec(file));
    // One clause per line, comma-separated as CREATE DATABASE lists them; an empty list gives
    // empty text.
    return specs.join(QStringLiteral(",\n"));
}

// The statements that follow a file group's creation: default and read-only.
void AddFileGroupSettings(ScriptWriter& writer, const QString& database,
                          const FileGroupDef& fileGroup, const ScriptOptions& options) {
    const QString alter = QStringLiteral("ALTER DATABASE %1 MODIFY FILEGROUP %2 ")
                              .arg(QuoteName(database), QuoteName(fileGroup.name));
    // Only a non-primary group gets a DEFAULT statement; neither setting carries a guard.
    if (fileGroup.isDefault && !IsPrimaryGroup(fileGroup.name))
        writer.add(alter + QStringLiteral("DEFAULT"));
    // SQL Server 2000 spells the option READONLY.
    if (fileGroup.readOnly)
        writer.add(alter +
                   (options.legacy() ? QStringLiteral("READONLY") : QStringLiteral("READ_ONLY")));
}

void AddDataFile(ScriptWriter& writer, const QString& database, const DBFileDef& file,
                 const ScriptOptions& options) {
    // A file with no group is added TO FILEGROUP [PRIMARY]; the guard skips the addition when the
    // file already exists.
    writer.add(QStringLiteral("ALTER DATABASE %1 ADD FILE %2 TO FILEGROUP %3")
                   .arg(QuoteName(database), FileSpec(file),
                        QuoteName(IsPrimaryGroup(file.fileGroup) ? QStringLiteral("PRIMARY")
                                                                 : file.fileGroup)),
               options.checks()
                   ? script::Not(script::FileExists(options.dialect, database, file.name))
                   : QString());
}

void RemoveFile(ScriptWriter& writer, const QString& database, const DBFileDef& file,
                const ScriptOptions& options) {
    // The guard works the other way round here: the removal runs only when the file exists.
    writer.add(QStringLiteral("ALTER DATABASE %1 REMOVE FILE %2")
                   .arg(QuoteName(database), QuoteName(file.name)),
               options.checks() ? script::FileExists(options.dialect, database, file.name)
                                : QString());
}

} // namespace

QString ScriptDatabase(const DatabaseDefinition& definition, const ScriptOptions& options) {
    const DatabaseDef& database = definition.database;
    const QString name = QuoteName(database.name);
    const QString exists = script::DatabaseExists(options.dialect, database.name);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("Database"), name);
    // The drop comes first, so with both flags the script recreates the database.
    if (options.drops())
        writer.add(QStringLiteral("DROP DATABASE ") + name, options.checks() ? exists : QString());
    if (!options.creates())
        return writer.text();

    // A file clause needs the file's physical name; files the server reports without
    // one are left to the server (the primary file) or out of the script, and a comment says so.
    QList<DBFileDef> dataFiles, logFiles;
    bool primaryPlaced = false;
    for (const DBFileDef& file : definition.dataFiles) {
        // A data file without a physical name leaves only a comment, which stays pending until the
        // CREATE DATABASE that follows.
        if (file.physicalName.isEmpty()) {
            writer.comment(file.isPrimary
                               ? QStringLiteral("The primary file %1 has no physical name here: "
                                                "the server places it.")
                                     .arg(QuoteName(file.name))
                               : QStringLiteral("The file %1 has no physical name here and is "
                                                "left out.")
                                     .arg(QuoteName(file.name)));
            continue;
        }
        // primaryPlaced turns true only for a primary file that has a physical name, and it
        // decides which of the two ways below builds the creation.
        primaryPlaced = primaryPlaced || file.isPrimary;
        dataFiles.append(file);
    }
    // Log files without a physical name are left out with no comment.
    for (const DBFileDef& file : definition.logFiles)
        if (!file.physicalName.isEmpty())
            logFiles.append(file);

    // Without its primary file CREATE DATABASE takes no file at all (the first file it is given
    // becomes the primary one): the others are then added after it.
    QString create = QStringLiteral("CREATE DATABASE ") + name;
    QList<FileGroupDef> addedGroups;
    QList<DBFileDef> addedFiles;
    if (primaryPlaced) {
        // The empty group name makes FilesOf take the primary-group files, primary file first.
        create += QStringLiteral("\nON PRIMARY\n") + FileSpecs(FilesOf(dataFiles, QString()));
        for (const FileGroupDef& fileGroup : definition.fileGroups) {
            if (IsPrimaryGroup(fileGroup.name))
                continue;
            const QList<DBFileDef> files = FilesOf(dataFiles, fileGroup.name);
            // A FILEGROUP clause lists the group's files; groups with none wait for the ALTER
            // DATABASE statements after the creation.
            if (files.isEmpty())
                addedGroups.append(fileGroup); // CREATE DATABASE takes no group without files
            else
                create += QStringLiteral(",\nFILEGROUP %1\n%2")
                              .arg(QuoteName(fileGroup.name), FileSpecs(files));
        }
        // Log files go in LOG ON only in this branch; the other branch adds them one by one after
        // the data files.
        if (!logFiles.isEmpty())
            create += QStringLiteral("\nLOG ON\n") + FileSpecs(logFiles);
    } else {
        // Every non-primary group and every data file is then added afterwards.
        for (const FileGroupDef& fileGroup : definition.fileGroups)
            if (!IsPrimaryGroup(fileGroup.name))
                addedGroups.append(fileGroup);
        addedFiles = dataFiles;
    }
    // The collation name is appended as given, without quoting.
    if (!database.collation.isEmpty())
        create += QStringLiteral("\nCOLLATE ") + database.collation;
    // Only this statement carries the database guard; the ALTER DATABASE statements below run in
    // any case, the file additions under their own file guards.
    writer.add(create, options.checks() ? script::Not(exists) : QString());

    // Groups are added before any file, so that AddDataFile's TO FILEGROUP finds them.
    for (const FileGroupDef& fileGroup : addedGroups)
        writer.add(QStringLiteral("ALTER DATABASE %1 ADD FILEGROUP %2")
                       .arg(name, QuoteName(fileGroup.name)));
    for (const DBFileDef& file : addedFiles)
        AddDataFile(writer, database.name, file, options);
    if (!primaryPlaced)
        for (const DBFileDef& file : logFiles)
            writer.add(
                QStringLiteral("ALTER DATABASE %1 ADD LOG FILE %2").arg(name, FileSpec(file)));
    // Settings come once all files are in place; every listed group is visited, and
    // AddFileGroupSettings itself skips DEFAULT for the primary one.
    for (const FileGroupDef& fileGroup : definition.fileGroups)
        AddFileGroupSettings(writer, database.name, fileGroup, options);
    // A level of zero or below leaves compatibility out of the script.
    if (database.compatibilityLevel > 0) {
        const QString level = QString::number(database.compatibilityLevel);
        // The modern form tests the major version, the high byte of @@MICROSOFTVERSION: 10 and
        // above run ALTER DATABASE inside EXEC, so older servers never compile it, and the others
        // call sp_dbcmptlevel.
        if (options.legacy())
            writer.add(QStringLiteral("EXEC dbo.sp_dbcmptlevel @dbname = %1, @new_cmptlevel = %2")
                           .arg(script::Literal(database.name), level));
        else
            // SQL Server 2005 knows only the procedure, 2012 and later only the statement.
            writer.add(QStringLiteral("IF (@@MICROSOFTVERSION / 0x1000000) & 0xff >= 10\n"
                                      "EXEC (%1)\nELSE\n"
                                      "EXEC dbo.sp_dbcmptlevel @dbname = %2, @new_cmptlevel = %3")
                           .arg(script::Literal(QStringLiteral("ALTER DATABASE %1 SET "
                                                               "COMPATIBILITY_LEVEL = %2")
                                                    .arg(name, level)),
                                script::Literal(database.name), level));
    }
    // Enabling full text is skipped at run time on a server without it installed; the procedure
    // runs in the scripted database through its three-part name.
    if (database.fullTextEnabled)
        writer.add(QStringLiteral("IF (1 = FULLTEXTSERVICEPROPERTY('IsFullTextInstalled'))\n"
                                  "EXEC %1.dbo.sp_fulltext_database @action = 'enable'")
                       .arg(name));
    return writer.text();
}

QString ScriptFileGroup(const QString& database, const FileGroupDef& fileGroup,
                        const QList<DBFileDef>& files, const ScriptOptions& options) {
    const bool primary = IsPrimaryGroup(fileGroup.name);
    const QString exists = script::FileGroupExists(options.dialect, database, fileGroup.name);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("FileGroup"), QuoteName(fileGroup.name));
    // The primary file group and the primary file come with the database: neither is added
    // nor removed on its own.
    QList<DBFileDef> ownFiles;
    // Primary files never join ownFiles; files without a group count as this group's own and are
    // moved into it below.
    for (const DBFileDef& file : files)
        if (!file.isPrimary && (file.fileGroup.isEmpty() ||
                                file.fileGroup.compare(fileGroup.name, Qt::CaseInsensitive) == 0))
            ownFiles.append(file);
    if (options.drops()) {
        // The files are removed before the group, because SQL Server removes a file group only
        // when it is empty.
        for (const DBFileDef& file : ownFiles)
            RemoveFile(writer, database, file, options);
        // The primary group is never added or removed, but its non-primary files still are.
        if (!primary)
            writer.add(QStringLiteral("ALTER DATABASE %1 REMOVE FILEGROUP %2")
                           .arg(QuoteName(database), QuoteName(fileGroup.name)),
                       options.checks() ? exists : QString());
    }
    if (options.creates()) {
        if (!primary)
            writer.add(QStringLiteral("ALTER DATABASE %1 ADD FILEGROUP %2")
                           .arg(QuoteName(database), QuoteName(fileGroup.name)),
                       options.checks() ? script::Not(exists) : QString());
        for (DBFileDef file : ownFiles) {
            // Setting the group sends files without one into this group, not to PRIMARY as
            // AddDataFile would.
            file.fileGroup = fileGroup.name;
            AddDataFile(writer, database, file, options);
        }
        // The settings run unguarded after the files.
        AddFileGroupSettings(writer, database, fileGroup, options);
    }
    return writer.text();
}

QString ScriptDataFile(const QString& database, const DBFileDef& file,
                       const ScriptOptions& options) {
    // Nothing here tests for a primary file: the file given is removed and added, removal first.
    ScriptWriter writer(options);
    writer.header(QStringLiteral("DataFile"), QuoteName(file.name));
    if (options.drops())
        RemoveFile(writer, database, file, options);
    if (options.creates())
        AddDataFile(writer, database, file, options);
    return writer.text();
}

QString ScriptLogFile(const QString& database, const DBFileDef& file,
                      const ScriptOptions& options) {
    ScriptWriter writer(options);
    writer.header(QStringLiteral("LogFile"), QuoteName(file.name));
    if (options.drops())
        RemoveFile(writer, database, file, options);
    // The log file is added without a file group and is guarded like a data file.
    if (options.creates())
        writer.add(QStringLiteral("ALTER DATABASE %1 ADD LOG FILE %2")
                       .arg(QuoteName(database), FileSpec(file)),
                   options.checks()
                       ? script::Not(script::FileExists(options.dialect, database, file.name))
                       : QString());
    return writer.text();
}

QString ScriptFullTextCatalog(const FullTextCatalogDef& catalog, const ScriptOptions& options) {
    const QString name = QuoteName(catalog.name);
    const QString exists = script::FullTextCatalogExists(options.dialect, catalog.name);
    ScriptWriter writer(options);
    writer.header(QStringLiteral("FullTextCatalog"), name);
    if (options.drops())
        writer.add(options.legacy()
                       ? QStringLiteral("EXEC dbo.sp_fulltext_catalog @ftcat = %1, @action = "
                                        "N'drop'")
                             .arg(script::Literal(catalog.name))
                       : QStringLiteral("DROP FULLTEXT CATALOG ") + name,
                   options.checks() ? exists : QString());
    if (options.creates()) {
        QString create;
        // SQL Server 2000 creates the catalog with sp_fulltext_catalog and passes the path as a
        // further parameter; the modern form uses IN PATH.
        if (options.legacy()) {
            create = QStringLiteral("EXEC dbo.sp_fulltext_catalog @ftcat = %1, @action = N'create'")
                         .arg(script::Literal(catalog.name));
            if (!catalog.path.isEmpty())
                create += QStringLiteral(", @path = ") + script::Literal(catalog.path);
        } else {
            create = QStringLiteral("CREATE FULLTEXT CATALOG ") + name;
            if (!catalog.path.isEmpty())
                create += QStringLiteral(" IN PATH ") + script::Literal(catalog.path);
        }
        writer.add(create, options.checks() ? script::Not(exists) : QString());
    }
    return writer.text();
}

} // namespace vorn

#include "server/sandbox/SandboxDdlReader.h"

#include <cmath>

// CREATE, ALTER and DROP DATABASE typed in a session: each goes through the provider's calls
// for databases, files and file groups, so what a session makes is what the object model makes
// (and a typed FILENAME is taken as the object model takes it: the primary file is always the
// sandbox's own file in its folder, the other files' names are only recorded).
namespace vorn::sandbox {

namespace {

bool IsPrimaryName(const QString& fileGroup) {
    return fileGroup.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0;
}

} // namespace

double DdlReader::fileSize(bool* percent) {
    // 10, 10MB, 512 KB, 1GB, 10%: the unit may come as letters of the number's token or as a
    // word of its own; a size without a unit is in megabytes.
    if (atEnd() || cur().kind != CodeTokenKind::Number)
        syntaxError();
    QString text = m_t.at(m_i++).text;
    QString unit;
    while (!text.isEmpty() && text.back().isLetter()) {
        unit.prepend(text.back());
        text.chop(1);
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0)
        syntaxError();
    if (unit.isEmpty() && !atEnd() && cur().kind == CodeTokenKind::Word &&
        IsAnyWord(cur(), {"KB", "MB", "GB", "TB"}))
        unit = m_t.at(m_i++).text;
    if (unit.isEmpty() && percent && acceptSymbol(u'%')) {
        *percent = true;
        return value;
    }
    unit = unit.toUpper();
    if (unit.isEmpty() || unit == QLatin1String("MB"))
        return value;
    if (unit == QLatin1String("KB"))
        return value / 1024.0;
    if (unit == QLatin1String("GB"))
        return value * 1024.0;
    if (unit == QLatin1String("TB"))
        return value * 1024.0 * 1024.0;
    --m_i;
    syntaxError();
}

DBFileDef DdlReader::fileSpec(const QString& fileGroup) {
    DBFileDef file;
    file.fileGroup = fileGroup;
    file.sizeMB = 0;
    expectSymbol(u'(');
    bool named = false;
    do {
        const QString option = name().toUpper();
        expectSymbol(u'=');
        if (option == QLatin1String("NAME") || option == QLatin1String("FILENAME")) {
            if (atEnd() || (cur().kind != CodeTokenKind::String && !cur().isIdentifier()))
                syntaxError();
            // A typed FILENAME is recorded as the object model records it; the sandbox keeps
            // its data in its own folder whatever the name says.
            (option == QLatin1String("NAME") ? file.name : file.physicalName) = m_t.at(m_i++).text;
            named = named || option == QLatin1String("NAME");
        } else if (option == QLatin1String("SIZE")) {
            file.sizeMB = fileSize(nullptr);
        } else if (option == QLatin1String("MAXSIZE")) {
            file.maximumSizeMB = accept("UNLIMITED") ? -1 : fileSize(nullptr);
        } else if (option == QLatin1String("FILEGROWTH")) {
            bool percent = false;
            file.growth = fileSize(&percent);
            file.growthType = percent ? 1 : 0;
        } else if (option == QLatin1String("NEWNAME") || option == QLatin1String("OFFLINE")) {
            unsupported(QStringLiteral("the file option %1").arg(option));
        } else {
            --m_i;
            --m_i;
            syntaxError();
        }
    } while (acceptSymbol(u','));
    expectSymbol(u')');
    if (!named)
        RaiseServerError(102, QStringLiteral("Incorrect syntax near 'NAME'."));
    return file;
}

QList<DBFileDef> DdlReader::fileSpecs(const QString& fileGroup) {
    QList<DBFileDef> files;
    do
        files.append(fileSpec(fileGroup));
    while (acceptSymbol(u',') && isSymbol(u'('));
    // A ',' before FILEGROUP or LOG was read by the loop: step back onto it for the caller.
    if (m_i > m_first && m_t.at(m_i - 1).isSymbol(u',') && !isSymbol(u'('))
        --m_i;
    return files;
}

bool DdlReader::createDatabase() {
    m_i += 2; // CREATE DATABASE
    DatabaseDef database;
    database.name = name();
    QList<DBFileDef> dataFiles;
    QList<DBFileDef> logFiles;
    if (accept("ON")) {
        // [PRIMARY] (file), ..., FILEGROUP name (file), ...: the first file is the primary one.
        QString group = QStringLiteral("PRIMARY");
        if (!atEnd() && cur().isIdentifier() && IsPrimaryName(cur().text))
            ++m_i; // PRIMARY or [PRIMARY]
        for (;;) {
            dataFiles += fileSpecs(group);
            if (!acceptSymbol(u','))
                break;
            expect("FILEGROUP");
            group = name();
            if (IsPrimaryName(group))
                syntaxError();
            if (accept("CONTAINS") || accept("DEFAULT"))
                unsupported(QStringLiteral("file group options in CREATE DATABASE"));
        }
    }
    if (accept("LOG")) {
        expect("ON");
        logFiles = fileSpecs({});
    }
    if (accept("COLLATE"))
        database.collation = name();
    if (is("AS"))
        unsupported(QStringLiteral("database snapshots"));
    if (is("FOR") || is("WITH") || is("CONTAINMENT"))
        unsupported(QStringLiteral("CREATE DATABASE ... %1").arg(cur().text.toUpper()));
    if (!atEnd())
        syntaxError();
    m_provider.createDatabase(database, dataFiles, logFiles);
    return true;
}

bool DdlReader::dropDatabase() {
    m_i += 2; // DROP DATABASE
    if (is("IF") && m_i + 1 < m_last && m_t.at(m_i + 1).isWord(QLatin1StringView("EXISTS"))) {
        m_i += 2;
        do {
            const QString database = name();
            const bool exists = !m_provider.serverDb()
                                     .scalar(QStringLiteral("SELECT 1 FROM sb_databases "
                                                            "WHERE name = ?"),
                                             {database})
                                     .isNull();
            if (exists)
                m_provider.drop(ObjectKind::Database, ObjectRef{{}, {}, database, {}, {}});
        } while (acceptSymbol(u','));
    } else {
        // Each name is dropped in turn; one that cannot be stops the statement there, as on a
        // server (the ones before it stay dropped).
        do
            m_provider.drop(ObjectKind::Database, ObjectRef{{}, {}, name(), {}, {}});
        while (acceptSymbol(u','));
    }
    if (!atEnd())
        syntaxError();
    return true;
}

bool DdlReader::alterDatabase() {
    m_i += 2; // ALTER DATABASE
    const QString database = name();
    const auto done = [&] {
        if (!atEnd())
            syntaxError();
        return true;
    };
    if (accept("ADD")) {
        if (accept("FILEGROUP")) {
            FileGroupDef fileGroup;
            fileGroup.name = name();
            if (is("CONTAINS"))
                unsupported(QStringLiteral("ALTER DATABASE ... ADD FILEGROUP ... CONTAINS"));
            done();
            m_provider.createFileGroup(database, fileGroup);
            return true;
        }
        const bool log = accept("LOG");
        expect("FILE");
        QList<DBFileDef> files;
        do
            files.append(fileSpec({}));
        while (acceptSymbol(u','));
        QString group;
        if (!log && accept("TO")) {
            expect("FILEGROUP");
            group = name();
        }
        done();
        for (DBFileDef& file : files) {
            file.fileGroup = IsPrimaryName(group) ? QStringLiteral("PRIMARY") : group;
            if (log)
                m_provider.addLogFile(database, file);
            else
                m_provider.addDataFile(database, file);
        }
        return true;
    }
    if (accept("REMOVE")) {
        if (accept("FILEGROUP")) {
            const QString fileGroup = name();
            done();
            m_provider.drop(ObjectKind::FileGroup, ObjectRef{database, {}, fileGroup, {}, {}});
            return true;
        }
        expect("FILE");
        const QString file = name();
        done();
        // One statement removes data and log files alike: the catalog says which this is.
        bool isLog = false;
        for (const DBFileDef& logFile : m_provider.logFiles(database))
            isLog = isLog || logFile.name.compare(file, Qt::CaseInsensitive) == 0;
        m_provider.drop(isLog ? ObjectKind::LogFile : ObjectKind::DBFile,
                        ObjectRef{database, {}, file, {}, {}});
        return true;
    }
    if (accept("MODIFY")) {
        if (accept("FILEGROUP")) {
            const QString fileGroup = name();
            Property property = Property::FileGroupDefault;
            bool value = true;
            if (accept("DEFAULT")) {
                property = Property::FileGroupDefault;
            } else if (accept("READONLY") || accept("READ_ONLY")) {
                property = Property::FileGroupReadOnly;
            } else if (accept("READWRITE") || accept("READ_WRITE")) {
                property = Property::FileGroupReadOnly;
                value = false;
            } else if (is("NAME")) {
                unsupported(QStringLiteral("renaming a file group"));
            } else {
                syntaxError();
            }
            done();
            m_provider.setProperty(ObjectKind::FileGroup,
                                   ObjectRef{database, {}, fileGroup, {}, {}}, property, value);
            return true;
        }
        if (is("NAME"))
            unsupported(QStringLiteral("renaming a database"));
        if (is("FILE"))
            unsupported(QStringLiteral("ALTER DATABASE ... MODIFY FILE"));
        syntaxError();
    }
    if (accept("SET")) {
        if (accept("COMPATIBILITY_LEVEL")) {
            expectSymbol(u'=');
            const qint64 level = integer();
            done();
            m_provider.setProperty(ObjectKind::Database, ObjectRef{{}, {}, database, {}, {}},
                                   Property::CompatibilityLevel, int(level));
            return true;
        }
        unsupported(QStringLiteral("the database option %1")
                        .arg(atEnd() ? QString() : cur().text.toUpper()));
    }
    if (is("COLLATE"))
        unsupported(QStringLiteral("changing a database's collation"));
    syntaxError();
}

} // namespace vorn::sandbox

// CREATE, ALTER and DROP DATABASE typed in a sandbox session: what they make is what the object
// model reads, the server's errors come with its numbers, a typed file name never reaches outside
// the sandbox's folder, and a scripted database round-trips through a session.
#include "SandboxTablesFixture.h"

#include "core/SettingsKeys.h"
#include "core/SqlBatch.h"
#include "core/vnStorage.h"
#include "server/Scripter.h"
#include "server/sandbox/SandboxErrors.h"
#include "server/sandbox/SandboxSession.h"
#include "server/script/ScriptFlags.h"

#include <QDirIterator>
#include <QTemporaryDir>

namespace vorn::test {
namespace {

class SandboxDatabaseDdlTest : public SandboxTablesTest {
protected:
    // Each call opens a new session, so a test can hold several at once, each in its own database
    // or under its own login. Only the "clerk" login gets a password, read from stored settings;
    // any other login gets an empty one.
    static std::unique_ptr<sandbox::SandboxSession> session(const QString& catalog = {},
                                                            const QString& login = "sa") {
        const QString password = login == QLatin1String("clerk")
                                     ? TvnStorage().Read(Settings::SandboxClerkPassword)
                                     : QString();
        return std::make_unique<sandbox::SandboxSession>(
            sandbox::SandboxLogin{login, password, false, catalog});
    }

    // Returns the native number of the ESessionError that execute throws, or 0 when the statement
    // runs without one, so an expected 0 in the tests means success. Exceptions of other types are
    // not caught here.
    static int errorNumber(Session& session, const QString& sql) {
        try {
            session.execute(sql);
        } catch (const ESessionError& e) {
            return e.nativeError();
        }
        return 0;
    }

    // The name is matched case-insensitively against the model's database list, so "busy" and
    // "Busy" count as the same database.
    bool databaseListed(const QString& name) {
        for (const DatabaseDef& database : m_sandbox->databases())
            if (database.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // What the object model reads of a database's storage, one line a thing.
    QStringList storage(const QString& database) {
        // Lines come in a fixed order: the database, then each file group followed by its data
        // files, then the log files. Two reads compare equal only if the model returns groups and
        // files in the same order both times.
        QStringList out;
        for (const DatabaseDef& def : m_sandbox->databases({{}, database}))
            out << QStringLiteral("database %1 owner=%2 level=%3 collation=%4")
                       .arg(def.name, def.owner)
                       .arg(def.compatibilityLevel)
                       .arg(def.collation);
        // Booleans pass through arg as integers, so default and readonly print as 1 or 0.
        for (const FileGroupDef& group : m_sandbox->fileGroups(database)) {
            out << QStringLiteral("group %1 default=%2 readonly=%3")
                       .arg(group.name)
                       .arg(group.isDefault)
                       .arg(group.readOnly);
            for (const DBFileDef& f : m_sandbox->dataFiles(database, group.name))
                out << QStringLiteral("  data %1 %2 size=%3 max=%4 growth=%5/%6 primary=%7")
                           .arg(f.name, f.physicalName)
                           .arg(f.sizeMB)
                           .arg(f.maximumSizeMB)
                           .arg(f.growth)
                           .arg(f.growthType)
                           .arg(f.isPrimary);
        }
        // Log files are listed on their own, outside any file group.
        for (const DBFileDef& f : m_sandbox->logFiles(database))
            out << QStringLiteral("log %1 %2 size=%3 max=%4 growth=%5/%6")
                       .arg(f.name, f.physicalName)
                       .arg(f.sizeMB)
                       .arg(f.maximumSizeMB)
                       .arg(f.growth)
                       .arg(f.growthType);
        return out;
    }

    // Each batch from SplitSqlScript is executed batch.count times. Errors are not caught, so the
    // first failing batch stops the script and the exception reaches the caller.
    static void runScript(Session& session, const QString& text) {
        for (const SqlScriptBatch& batch : SplitSqlScript(text))
            for (int i = 0; i < batch.count; ++i)
                session.execute(batch.text);
    }
};

TEST_F(SandboxDatabaseDdlTest, CreateWithFilesFileGroupsLogAndCollationIsWhatTheModelReads) {
    auto sa = session();
    sa->execute(QStringLiteral(
        "CREATE DATABASE [Led]]ger]\n"
        "ON [PRIMARY]\n"
        "(NAME = N'Ledger', FILENAME = N'C:\\Data\\Ledger.mdf', SIZE = 3MB, MAXSIZE = UNLIMITED, "
        "FILEGROWTH = 10%),\n"
        "(NAME = Ledger_2, FILENAME = 'C:\\Data\\Ledger_2.ndf', SIZE = 512KB, MAXSIZE = 1GB, "
        "FILEGROWTH = 1 MB),\n"
        "FILEGROUP [ARCHIVE]\n"
        "(NAME = N'Ledger_Archive', FILENAME = N'C:\\Data\\Ledger_Archive.ndf', SIZE = 2, "
        "FILEGROWTH = 256KB)\n"
        "LOG ON\n"
        "(NAME = N'Ledger_log', FILENAME = N'C:\\Data\\Ledger_log.ldf', SIZE = 1MB, MAXSIZE = "
        "20MB, FILEGROWTH = 10%)\n"
        "COLLATE Latin1_General_CI_AS"));
    const QString name = QStringLiteral("Led]ger");
    const QString primaryPath = m_sandbox->databases({{}, name}).value(0).primaryFilePath;
    // The primary file does not keep its typed FILENAME: it is placed in the sandbox's folder. The
    // other files keep their typed paths in the model, as the expected lines show.
    EXPECT_EQ(QFileInfo(primaryPath).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    // Worked values: 512KB becomes size=0.5, 1GB becomes max=1024, 256KB becomes growth=0.25/0,
    // and UNLIMITED or an omitted MAXSIZE becomes max=-1. Both 10% growths show as 10/1.
    EXPECT_EQ(
        storage(name).join(QLatin1Char('\n')).toStdString(),
        QStringList({
                        "database Led]ger owner=sa level=80 collation=Latin1_General_CI_AS",
                        "group PRIMARY default=1 readonly=0",
                        "  data Ledger " + primaryPath + " size=3 max=-1 growth=10/1 primary=1",
                        "  data Ledger_2 C:\\Data\\Ledger_2.ndf size=0.5 max=1024 "
                        "growth=1/0 primary=0",
                        "group ARCHIVE default=0 readonly=0",
                        "  data Ledger_Archive C:\\Data\\Ledger_Archive.ndf size=2 max=-1 "
                        "growth=0.25/0 primary=0",
                        "log Ledger_log C:\\Data\\Ledger_log.ldf size=1 max=20 growth=10/1",
                    })
            .join(QLatin1Char('\n'))
            .toStdString());

    // ALTER DATABASE goes through the same calls as the model's file and file group changes.
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] ADD FILEGROUP [Spare]"));
    // No FILENAME is given here, and the statement still succeeds.
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] ADD FILE (NAME = N'Spare1', "
                               "SIZE = 1MB, FILEGROWTH = 1MB) TO FILEGROUP [Spare]"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] ADD LOG FILE (NAME = Log2, SIZE = 1)"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] MODIFY FILEGROUP [Spare] DEFAULT"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] MODIFY FILEGROUP [Spare] READONLY"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] SET COMPATIBILITY_LEVEL = 90"));
    const QStringList altered = storage(name);
    EXPECT_TRUE(altered.contains("group Spare default=1 readonly=1"))
        << altered.join('\n').toStdString();
    EXPECT_TRUE(altered.first().contains("level=90"));
    EXPECT_EQ(m_sandbox->logFiles(name).size(), 2);
    // The teardown goes in this order: Log2 is removed, Spare is set read-write, PRIMARY becomes
    // the default again, then Spare's file and finally Spare itself are removed.
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] REMOVE FILE Log2"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] MODIFY FILEGROUP [Spare] READ_WRITE"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] MODIFY FILEGROUP [PRIMARY] DEFAULT"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] REMOVE FILE Spare1"));
    sa->execute(QStringLiteral("ALTER DATABASE [Led]]ger] REMOVE FILEGROUP Spare"));
    // The counts are back to the state after CREATE: one log file and two groups, PRIMARY and
    // ARCHIVE.
    EXPECT_EQ(m_sandbox->logFiles(name).size(), 1);
    EXPECT_EQ(m_sandbox->fileGroups(name).size(), 2);
}

TEST_F(SandboxDatabaseDdlTest, ErrorsAndRefusalsCarryTheServersNumbers) {
    auto sa = session();
    sa->execute(QStringLiteral("CREATE DATABASE Busy"));
    // inBusy stays in Busy, which gives the 3702 case its other session and keeps the later model
    // drop refused.
    auto inBusy = session(QStringLiteral("Busy"));
    auto inBookshop = session(Bookshop());
    // The clerk's refusals carry their own numbers: 262 for CREATE, 5011 for ALTER, and 3701 for
    // DROP, the same number as for a database that does not exist.
    auto clerk = session({}, QStringLiteral("clerk"));
    // This is the sandbox's own number for statements it declines, in place of a server number.
    const int refused = sandbox::kNotSupportedError;
    struct Case {
        Session* session;
        const char* sql;
        int error;
    };
    // None of these statements succeeds, so every case runs against the same databases and
    // sessions, and the order of the cases does not change the outcome.
    const Case cases[] = {
        {sa.get(), "CREATE DATABASE [Bookshop]", 1801},
        {sa.get(), "CREATE DATABASE busy", 1801},
        {clerk.get(), "CREATE DATABASE ClerksOwn", 262},
        {sa.get(), "DROP DATABASE NoSuchDatabase", 3701},
        {clerk.get(), "DROP DATABASE Busy", 3701},
        {sa.get(), "DROP DATABASE Busy", 3702},             // another session is in it
        {inBookshop.get(), "DROP DATABASE Bookshop", 3702}, // the dropping session is in it
        {sa.get(), "DROP DATABASE master", 3708},
        {sa.get(), "CREATE DATABASE NoName ON (SIZE = 1MB)", 102},
        {sa.get(), "CREATE DATABASE BadSize ON (NAME = x, SIZE = 1 PB)", 102},
        {sa.get(), "CREATE DATABASE Twice ON (NAME = a), (NAME = A)", 1828},
        {sa.get(), "ALTER DATABASE Busy MODIFY NAME = Idle", refused},
        {sa.get(), "ALTER DATABASE Busy SET RECOVERY SIMPLE", refused},
        {sa.get(), "ALTER DATABASE Busy MODIFY FILE (NAME = Busy, SIZE = 9MB)", refused},
        {sa.get(), "ALTER DATABASE Busy SET COMPATIBILITY_LEVEL = 81", 15048},
        {sa.get(), "ALTER DATABASE Busy REMOVE FILE Busy", 5020},
        {clerk.get(), "ALTER DATABASE Busy ADD FILEGROUP Mine", 5011},
        {sa.get(), "CREATE DATABASE Snap AS SNAPSHOT OF Busy", refused},
        {sa.get(), "CREATE DATABASE Attached ON (NAME = a) FOR ATTACH", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorNumber(*c.session, QString::fromUtf8(c.sql)), c.error);
    }
    // Failed drops leave their databases in place, and failed creates, such as the duplicate file
    // name in Twice, leave nothing behind.
    EXPECT_TRUE(databaseListed(QStringLiteral("Busy")));
    EXPECT_TRUE(databaseListed(Bookshop()));
    EXPECT_FALSE(databaseListed(QStringLiteral("ClerksOwn")));
    EXPECT_FALSE(databaseListed(QStringLiteral("Twice")));

    // The object model's drop knows the sessions too; once the last one leaves, the drop runs.
    EXPECT_EQ(ServerErrorNumber([&] {
                  // The third field of the ObjectRef carries the database name. The model's drop
                  // is refused with 3702 while inBusy is still in Busy.
                  m_sandbox->drop(ObjectKind::Database, ObjectRef{{}, {}, "Busy", {}, {}});
              }),
              3702);
    // Once inBusy has moved to master, no session is in Busy, so the next DROP goes through.
    inBusy->execute(QStringLiteral("USE master"));
    sa->execute(QStringLiteral("DROP DATABASE Busy"));
    EXPECT_FALSE(databaseListed(QStringLiteral("Busy")));
    // The session that used to be in Busy gets 911 when it tries to go back to the dropped
    // database.
    EXPECT_EQ(errorNumber(*inBusy, QStringLiteral("USE Busy")), 911);
}

TEST_F(SandboxDatabaseDdlTest, DropTakesSeveralNamesAndTheScriptersGuards) {
    auto sa = session();
    sa->execute(QStringLiteral("CREATE DATABASE One"));
    sa->execute(QStringLiteral("CREATE DATABASE Two"));
    sa->execute(QStringLiteral("CREATE DATABASE Three"));
    // The model has read them: what it holds of a dropped database must not outlive the drop.
    EXPECT_EQ(m_sandbox->fileGroups(QStringLiteral("One")).size(), 1);
    EXPECT_EQ(m_sandbox->fileGroups(QStringLiteral("Two")).size(), 1);

    // One statement drops a comma-separated list that mixes a bare name with a bracketed one.
    sa->execute(QStringLiteral("DROP DATABASE One, [Two]"));
    EXPECT_FALSE(databaseListed(QStringLiteral("One")));
    EXPECT_FALSE(databaseListed(QStringLiteral("Two")));
    EXPECT_EQ(ServerErrorNumber([&] { m_sandbox->fileGroups(QStringLiteral("One")); }), 911);

    // A list stops at the first name it cannot drop; the ones before it are gone.
    EXPECT_EQ(errorNumber(*sa, QStringLiteral("DROP DATABASE Three, NoSuch, One")), 3701);
    EXPECT_FALSE(databaseListed(QStringLiteral("Three")));

    // Two and One are already gone here, so each guard must skip its drop and return 0. This
    // covers the sysdatabases, sys.databases and DROP IF EXISTS forms.
    for (const char* guard :
         {"IF EXISTS (SELECT * FROM master.dbo.sysdatabases WHERE name = N'Two')\n"
          "DROP DATABASE [Two]",
          "IF EXISTS (SELECT * FROM sys.databases WHERE name = N'Two') DROP DATABASE [Two]",
          "IF EXISTS (SELECT name FROM master..sysdatabases WHERE name = 'One') DROP DATABASE One",
          "DROP DATABASE IF EXISTS Two, One"}) {
        SCOPED_TRACE(guard);
        EXPECT_EQ(errorNumber(*sa, QString::fromUtf8(guard)), 0);
    }

    // Made again under the same name, the database is a new one, here with a file group.
    sa->execute(QStringLiteral("CREATE DATABASE Two ON (NAME = Two), FILEGROUP G (NAME = Two_G)"));
    // The two file groups are PRIMARY and G. None of the old Two's state carries over.
    EXPECT_EQ(m_sandbox->fileGroups(QStringLiteral("Two")).size(), 2);

    // A session that reached the database by a three-part name does not read it after the drop.
    sa->execute(QStringLiteral("USE Two"));
    sa->execute(QStringLiteral("CREATE TABLE dbo.T (a int NULL)"));
    sa->execute(QStringLiteral("USE master"));
    auto reader = session();
    // QList::value returns a default value past the end, so a missing result set or row gives 0
    // here rather than a crash.
    const auto count = [&] {
        return reader->execute(QStringLiteral("SELECT COUNT(*) FROM Two.dbo.T"))
            .resultSets.value(0)
            .rows.value(0)
            .value(0)
            .toInt();
    };
    EXPECT_EQ(count(), 0);
    sa->execute(QStringLiteral("DROP DATABASE Two"));
    // The reader never ran USE Two, yet it still gets 911 after the drop.
    EXPECT_EQ(errorNumber(*reader, QStringLiteral("SELECT COUNT(*) FROM Two.dbo.T")), 911);
}

TEST_F(SandboxDatabaseDdlTest, ATypedFileNameNeverReachesOutsideTheSandboxFolder) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // A file that is already there under a name a statement gives must survive it.
    const QString sentinel = outside.filePath(QStringLiteral("Keep.ndf"));
    {
        QFile file(sentinel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString parentOfFolder = QFileInfo(m_folder).absolutePath();
    const QStringList before = QDir(parentOfFolder).entryList(QDir::Files);

    auto sa = session();
    // There are three ways out of the folder: an absolute path into a subfolder that does not
    // exist, the path of the existing sentinel file, and a relative path that climbs out.
    sa->execute(QStringLiteral("CREATE DATABASE Outside ON PRIMARY "
                               "(NAME = Outside, FILENAME = '%1'), "
                               "(NAME = Kept, FILENAME = '%2') "
                               "LOG ON (NAME = Outside_log, FILENAME = '../Outside_log.ldf')")
                    .arg(outside.filePath(QStringLiteral("sub/Outside.mdf")), sentinel));
    sa->execute(QStringLiteral("ALTER DATABASE Outside ADD FILE (NAME = Extra, FILENAME = '%1')")
                    .arg(outside.filePath(QStringLiteral("Extra.ndf"))));
    // The primary file is the sandbox's own, in its folder.
    const QString primary =
        m_sandbox->databases({{}, QStringLiteral("Outside")}).value(0).primaryFilePath;
    EXPECT_EQ(QFileInfo(primary).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(primary));

    // Removing Kept and then dropping the database must still leave the sentinel file and its
    // contents untouched.
    sa->execute(QStringLiteral("ALTER DATABASE Outside REMOVE FILE Kept"));
    sa->execute(QStringLiteral("DROP DATABASE Outside"));
    EXPECT_FALSE(QFile::exists(primary));
    QStringList left;
    // The walk covers everything under outside, subfolders included. Keep.ndf must be the only
    // entry, so neither the sub folder nor Extra.ndf was created.
    for (QDirIterator it(outside.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        left << QDir(outside.path()).relativeFilePath(it.next());
    EXPECT_EQ(left, QStringList{QStringLiteral("Keep.ndf")});
    QFile kept(sentinel);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    EXPECT_EQ(QDir(parentOfFolder).entryList(QDir::Files), before);
}

TEST_F(SandboxDatabaseDdlTest, AScriptedDatabaseRoundTripsThroughASession) {
    using namespace ScriptFlag;
    // Only the name is set on the DatabaseDef. The name contains a space, so every script must
    // bracket it.
    DatabaseDef def;
    def.name = QStringLiteral("Archive 2");
    // The data files go into PRIMARY and a new OLD group, and the log file has no group.
    m_sandbox->createDatabase(
        def,
        {DBFileDef{QStringLiteral("Archive2"), {}, QStringLiteral("PRIMARY"), 3, -1, 10, 1, true},
         DBFileDef{QStringLiteral("Archive2_b"), {}, QStringLiteral("PRIMARY"), 1, 50, 2, 0, false},
         DBFileDef{
             QStringLiteral("Archive2_old"), {}, QStringLiteral("OLD"), 2, -1, 0.5, 0, false}},
        {DBFileDef{QStringLiteral("Archive2_log"), {}, {}, 1, 100, 10, 1, false}});
    const ObjectRef ref{{}, {}, def.name, {}, {}};
    // OLD is made read-only and the compatibility level is set to 70 after creation, so the script
    // must carry both settings for the round trip to hold.
    m_sandbox->setProperty(ObjectKind::FileGroup, ObjectRef{def.name, {}, "OLD", {}, {}},
                           Property::FileGroupReadOnly, true);
    m_sandbox->setProperty(ObjectKind::Database, ref, Property::CompatibilityLevel, 70);

    auto sa = session();
    int roundTrips = 0;
    // With Drops, the script drops the database itself. Without it, the test drops the database
    // before running the script.
    for (const int flags : {PrimaryObject, PrimaryObject | Drops | ExistenceCheck | Headers,
                            PrimaryObject | NoCommandTerminator | ExistenceCheck}) {
        SCOPED_TRACE(flags);
        const QString before =
            ScriptObject(*m_sandbox, ObjectKind::Database, ref, flags, {}, {}, 4);
        // The storage lines are captured before the drop, so they can be compared with what the
        // rerun script rebuilds.
        const QStringList properties = storage(def.name);
        if (!(flags & Drops))
            sa->execute(QStringLiteral("DROP DATABASE [Archive 2]"));
        // Without Drops, the database must already be gone before its script runs. With Drops, the
        // assertion passes trivially.
        ASSERT_FALSE(flags & Drops ? false : databaseListed(def.name));
        try {
            // On failure, the message and the script are reported and the test stops, because the
            // later passes need the database to exist.
            runScript(*sa, before);
        } catch (const ESessionError& e) {
            ADD_FAILURE() << e.message().toStdString() << "\n" << before.toStdString();
            return;
        }
        // Scripting the rebuilt database again must give the same text, and its storage must read
        // the same as before.
        EXPECT_EQ(
            ScriptObject(*m_sandbox, ObjectKind::Database, ref, flags, {}, {}, 4).toStdString(),
            before.toStdString());
        EXPECT_EQ(storage(def.name).join(QLatin1Char('\n')).toStdString(),
                  properties.join(QLatin1Char('\n')).toStdString());
        ++roundTrips;
    }
    // All three flag sets must complete a full round trip.
    EXPECT_EQ(roundTrips, 3);
}

} // namespace
} // namespace vorn::test

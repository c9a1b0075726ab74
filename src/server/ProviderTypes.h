#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Plain data that crosses the provider boundary: what a server reports about each kind of
// object, and what the object model asks a server to create. One struct per kind; a list of them
// fills a collection in one call, and the same call with a name filter refreshes one member.
namespace vorn {

// Every kind of object the model knows. Used to address generic operations (drop, set a
// property, enumerate) without one method per kind and operation.
enum class ObjectKind {
    Server,
    Database,
    Table,
    Column,
    Index,
    Check,
    Trigger,
    View,
    StoredProcedure,
    Default,
    Rule,
    UserDatatype,
    SystemDatatype,
    User,
    DatabaseRole,
    Login,
    ServerRole,
    FileGroup,
    DBFile,
    LogFile,
    FullTextCatalog,
    ForeignKey,
};

// Where an object lives: its database (empty for server-level objects), its owner (empty for
// kinds without one), its name, and for the children of a table the table's owner and name
// (for a data file, the file group's name in `parentName`).
struct ObjectRef {
    QString database;
    QString owner;
    QString name;
    QString parentOwner;
    QString parentName;

    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// Limits a list to one member ("refresh one"): empty fields match everything.
struct NameFilter {
    QString owner;
    QString name;
    bool isEmpty() const { return owner.isEmpty() && name.isEmpty(); }
};

// The kind of engine behind a connection, read at connect (SERVERPROPERTY('EngineEdition')).
// Azure SQL Database binds a connection to one database: no USE to another, no names across
// databases, no file or file group DDL. Managed Instance behaves as SQL Server with few
// exceptions. Version numbers of the two Azure engines are not comparable with SQL Server's.
enum class ServerEngine {
    SqlServer,       // on-premises SQL Server (EngineEdition 1-4, 9, or NULL on old servers)
    SqlDatabase,     // Azure SQL Database (EngineEdition 5)
    ManagedInstance, // Azure SQL Managed Instance (EngineEdition 8)
};

// "SQL Server", "Azure SQL Database", "Azure SQL Managed Instance": the engine as messages name it.
QString EngineDisplayName(ServerEngine engine);

struct ServerInfo {
    QString name;           // the server's own name (@@SERVERNAME)
    QString productVersion; // "16.0.1000.6", "8.00.2039"
    int majorVersion = 0;
    QString loginName; // the connected login
    bool loginSecure = false;
    ServerEngine engine = ServerEngine::SqlServer;
};

struct LanguageDef {
    QString name;  // "us_english"
    QString alias; // "English"
};

struct DatabaseDef {
    QString name;
    QString owner;
    bool isSystem = false;
    int status = 0; // bit set as the server reports it
    int compatibilityLevel = 0;
    QString createDate; // as text, the server's format
    bool fullTextEnabled = false;
    QString primaryFilePath;
    // For the connected login: its user name here, whether it owns the database, its fixed
    // database role membership (bit per role in FixedDatabaseRoles order) and statement
    // privileges (bit set of the privilege mask).
    QString userName;
    bool isOwner = false;
    int fixedRoleMask = 0;
    int privilegeMask = 0;
    QString collation; // the database's default collation; empty when the server does not say
};

// Space figures of one database (what the properties pane shows).
struct DatabaseSpace {
    double sizeMB = 0;
    double dataSpaceUsedKB = 0;
    double indexSpaceUsedKB = 0;
    double spaceAvailableMB = 0;
};

struct LoginDef {
    QString name;
    int type = 2; // 0 Windows user, 1 Windows group, 2 SQL Server login
    bool denyNTLogin = false;
    QString defaultDatabase = QStringLiteral("master");
    QString language;
    bool isSystem = false;
    QString password; // only when creating; never read back
};

struct ServerRoleDef {
    QString name;        // "sysadmin"
    QString fullName;    // "System Administrators"
    QString description; // what members may do
};

struct TableDef {
    qint64 id = 0;
    QString name;
    QString owner;
    bool isSystem = false;
    QString fileGroup;
    QString textFileGroup;
    QString createDate;
};

struct ColumnDef {
    QString name;
    QString datatype; // base or user datatype name as declared
    // The declared length: characters for character types (nvarchar(50): 50), bytes for binary
    // ones, -1 for max; the storage size for fixed-size types (int: 4).
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool allowNulls = true;
    bool inPrimaryKey = false;
    bool identity = false;
    qint64 seed = 1;
    qint64 increment = 1;
    QString defaultName, defaultOwner; // bound default object
    QString ruleName, ruleOwner;       // bound rule
    QString declaredDefaultName;       // DEFAULT constraint
    QString declaredDefaultText;       // its expression, e.g. "(getdate())"
    int position = 0;                  // 1-based
    QString collation;                 // of a character column; empty: the database's default
    QString computedText; // a computed column's expression, e.g. "([Price]*(2))"; empty otherwise
};

// Index type flags as the model reports and takes them.
namespace IndexType {
inline constexpr int IgnoreDuplicateKeys = 1;
inline constexpr int Unique = 2;
inline constexpr int Clustered = 16;
inline constexpr int PadIndex = 256;
inline constexpr int PrimaryKey = 2048;
inline constexpr int UniqueKey = 4096;
inline constexpr int DropExisting = 0x8000;
} // namespace IndexType

struct IndexDef {
    QString name;
    int type = 0; // IndexType flags
    QStringList columns;
    QList<bool> descending; // per column
    QString fileGroup;
    int fillFactor = 0; // 0 = server default
    bool noRecompute = false;
};

struct CheckDef {
    QString name;
    QString text;        // the expression, e.g. "([price] >= 0)"
    bool checked = true; // enforced
    bool excludeReplication = false;
    bool checkExistingRows = true; // only when adding: validate the rows already there
};

// What a foreign key does to the referencing rows when a referenced row is deleted or its key
// updated.
enum class ReferentialAction { NoAction, Cascade, SetNull, SetDefault };

// A FOREIGN KEY constraint of a table: `columns[i]` of the table references
// `referencedColumns[i]` of the referenced table (same database).
struct ForeignKeyDef {
    QString name;
    QString referencedOwner;
    QString referencedTable;
    QStringList columns;
    QStringList referencedColumns;
    ReferentialAction onDelete = ReferentialAction::NoAction;
    ReferentialAction onUpdate = ReferentialAction::NoAction;
    bool enabled = true; // enforced (WITH CHECK CHECK CONSTRAINT vs NOCHECK)
    bool notForReplication = false;
    bool checkExistingRows = true; // only when adding: validate the rows already there
};

// Trigger type flags.
namespace TriggerType {
inline constexpr int Insert = 1;
inline constexpr int Update = 2;
inline constexpr int Delete = 4;
} // namespace TriggerType

struct TriggerDef {
    QString name;
    QString owner;
    QString text; // the whole CREATE TRIGGER statement
    bool enabled = true;
    int type = 0; // TriggerType flags
};

// Everything a table pane shows of one table's children, read for several tables at once.
struct TableChildrenDef {
    ObjectRef table; // as asked for
    QList<ColumnDef> columns;
    QList<IndexDef> indexes;
    QList<CheckDef> checks;
    QList<TriggerDef> triggers;
    QList<ForeignKeyDef> foreignKeys;
};

// Views, stored procedures, defaults and rules: named, owned text objects.
struct CodeObjectDef {
    qint64 id = 0;
    QString name;
    QString owner;
    bool isSystem = false;
    QString text; // the whole CREATE statement
    QString createDate;
    int procedureType = 1; // stored procedures: 1 standard, 2 extended
    // Whether `text` was read: a list of views or procedures leaves their text out (it can be
    // long, and a list pane shows none of it); a refresh of one member reads it.
    bool hasText = true;
};

struct UserDatatypeDef {
    QString name;
    QString owner;
    QString baseType;
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool allowNulls = true;
    QString defaultName, defaultOwner;
    QString ruleName, ruleOwner;
};

struct SystemDatatypeDef {
    QString name;
    bool allowNulls = true;
    bool isNumeric = false;
    bool isVariableLength = false;
    int maximumChar = 0;
    int maximumLength = 0;
    bool allowIdentity = false;
    bool takesLength = false;
};

// Privilege bits of permissions: the object privileges (mask 63) and the statement privileges
// (mask 0x1FF80), as permission lists and a database's privilege mask report them.
namespace Privilege {
inline constexpr int Select = 1;
inline constexpr int Insert = 2;
inline constexpr int Update = 4;
inline constexpr int Delete = 8;
inline constexpr int Execute = 16;
inline constexpr int References = 32;
inline constexpr int CreateTable = 128;
inline constexpr int CreateDatabase = 256;
inline constexpr int CreateView = 512;
inline constexpr int CreateProcedure = 1024;
inline constexpr int DumpDatabase = 2048;
inline constexpr int CreateDefault = 4096;
inline constexpr int DumpTransaction = 8192;
inline constexpr int CreateRule = 16384;
inline constexpr int DumpTable = 32768;
inline constexpr int CreateFunction = 65536;
inline constexpr int AllObject = 63;
inline constexpr int AllStatement = 0x1FF80;
} // namespace Privilege

// The fixed database roles in the order of DatabaseDef::fixedRoleMask's bits (bit 0 first).
inline QStringList FixedDatabaseRoles() {
    return {QStringLiteral("db_accessadmin"),    QStringLiteral("db_backupoperator"),
            QStringLiteral("db_datareader"),     QStringLiteral("db_datawriter"),
            QStringLiteral("db_ddladmin"),       QStringLiteral("db_denydatareader"),
            QStringLiteral("db_denydatawriter"), QStringLiteral("db_owner"),
            QStringLiteral("db_securityadmin")};
}

struct UserDef {
    QString name;
    QString login;
    bool hasDbAccess = true;
    bool isSystem = false;
    QString initialRole; // only when creating
};

struct DatabaseRoleDef {
    QString name;
    bool isAppRole = false;
    bool isFixed = false;
    QString password; // application roles, only when creating
};

struct FileGroupDef {
    QString name;
    bool isDefault = false;
    bool readOnly = false;
    double sizeMB = 0;
};

// Data and log files.
struct DBFileDef {
    QString name;
    QString physicalName;
    QString fileGroup; // data files
    double sizeMB = 0;
    double maximumSizeMB = -1; // -1 unlimited
    double growth = 10;
    int growthType = 1; // 0 megabytes, 1 percent
    bool isPrimary = false;
};

struct FullTextCatalogDef {
    QString name;
    QString path;
};

// Data file types of a bulk copy.
namespace DataFileType {
inline constexpr int CommaDelimited = 1;
inline constexpr int TabDelimited = 2;
inline constexpr int SpecialDelimited = 3;
} // namespace DataFileType

// How the values of an exported file are encoded: text in UTF-8 (char), text in UTF-16LE
// (unicode), or each value in its binary form with a length in front (native).
enum class ExportFormat { Char, Native, Unicode };

struct BulkCopyDef {
    QString dataFilePath;
    int dataFileType = DataFileType::CommaDelimited;
    ExportFormat format = ExportFormat::Char;
    QString columnDelimiter;
    QString rowDelimiter;
    qint64 firstRow = 0; // 0 = from the first
    qint64 lastRow = 0;  // 0 = to the last
};

// Which T-SQL a script is written in: SQL Server 2005 to 2022 (schemas, CREATE LOGIN/USER/ROLE),
// or SQL Server 2000 (owners, the system procedures that create principals).
enum class ScriptDialect { Sql2005, Sql2000 };

} // namespace vorn

#include "server/sandbox/SandboxSchema.h"

namespace vorn::sandbox {

QString ServerCatalogSchema() {
    return QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS sb_server (key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE IF NOT EXISTS sb_databases (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    file TEXT NOT NULL,                 -- file name inside the sandbox folder
    owner TEXT NOT NULL DEFAULT 'sa',
    is_system INTEGER NOT NULL DEFAULT 0,
    status INTEGER NOT NULL DEFAULT 0,
    compatibility_level INTEGER NOT NULL DEFAULT 80,
    created TEXT NOT NULL,
    fulltext_enabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sb_logins (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    type INTEGER NOT NULL DEFAULT 2,    -- 0 Windows user, 1 Windows group, 2 SQL Server login
    password_hash TEXT,                 -- salted SHA-256, never the password
    password_salt TEXT,
    deny_nt INTEGER NOT NULL DEFAULT 0,
    default_database TEXT NOT NULL DEFAULT 'master' COLLATE NOCASE,
    language TEXT NOT NULL DEFAULT 'us_english',
    is_system INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sb_server_roles (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    full_name TEXT NOT NULL,
    description TEXT NOT NULL,
    position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sb_server_role_members (
    role TEXT NOT NULL COLLATE NOCASE REFERENCES sb_server_roles(name) ON DELETE CASCADE,
    login TEXT NOT NULL COLLATE NOCASE REFERENCES sb_logins(name) ON DELETE CASCADE,
    PRIMARY KEY (role, login));
CREATE TABLE IF NOT EXISTS sb_languages (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    alias TEXT NOT NULL,
    position INTEGER NOT NULL);
)");
}

QString DatabaseCatalogSchema() {
    return QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS sb_database (key TEXT PRIMARY KEY, value TEXT);
-- Every named object of the database, as sysobjects has them: tables 'U', system tables 'S',
-- views 'V', procedures 'P', extended procedures 'X', defaults 'D', rules 'R', triggers 'TR',
-- check constraints 'C', primary keys 'PK', unique keys 'UQ', declared defaults 'DF', foreign
-- keys 'F' (enabled = enforced; flags 1 = not for replication).
-- Names are unique per owner across all kinds.
CREATE TABLE IF NOT EXISTS sb_objects (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL COLLATE NOCASE,
    owner TEXT NOT NULL COLLATE NOCASE,
    type TEXT NOT NULL,
    parent_id INTEGER REFERENCES sb_objects(id) ON DELETE CASCADE,
    is_system INTEGER NOT NULL DEFAULT 0,
    created TEXT NOT NULL,
    text TEXT,                       -- definition (views, procedures, triggers, defaults,
                                     -- rules, check and default expressions)
    filegroup TEXT COLLATE NOCASE,   -- tables
    text_filegroup TEXT COLLATE NOCASE,
    enabled INTEGER NOT NULL DEFAULT 1, -- triggers enabled, checks enforced
    flags INTEGER NOT NULL DEFAULT 0,   -- trigger type bits; 1 = check excludes replication
    column_name TEXT COLLATE NOCASE, -- declared defaults: the column they belong to
    UNIQUE (owner, name));
-- A table's children are found by their parent, objects by name whatever their owner.
CREATE INDEX IF NOT EXISTS sb_objects_parent ON sb_objects (parent_id);
CREATE INDEX IF NOT EXISTS sb_objects_name ON sb_objects (name);
CREATE TABLE IF NOT EXISTS sb_columns (
    object_id INTEGER NOT NULL REFERENCES sb_objects(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    position INTEGER NOT NULL,
    datatype TEXT NOT NULL,          -- base type or user datatype name
    length INTEGER NOT NULL DEFAULT 0,
    precision INTEGER NOT NULL DEFAULT 0,
    scale INTEGER NOT NULL DEFAULT 0,
    nullable INTEGER NOT NULL DEFAULT 1,
    is_identity INTEGER NOT NULL DEFAULT 0,
    seed INTEGER NOT NULL DEFAULT 1,
    increment INTEGER NOT NULL DEFAULT 1,
    default_id INTEGER REFERENCES sb_objects(id), -- bound default object
    rule_id INTEGER REFERENCES sb_objects(id),    -- bound rule
    PRIMARY KEY (object_id, name));
CREATE TABLE IF NOT EXISTS sb_indexes (
    object_id INTEGER NOT NULL REFERENCES sb_objects(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL DEFAULT 0, -- 2 unique, 16 clustered, 256 pad, 1 ignore dup, 2048 PK, 4096 UQ
    filegroup TEXT COLLATE NOCASE,
    fill_factor INTEGER NOT NULL DEFAULT 0,
    no_recompute INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (object_id, name));
CREATE TABLE IF NOT EXISTS sb_index_columns (
    object_id INTEGER NOT NULL,
    index_name TEXT NOT NULL COLLATE NOCASE,
    position INTEGER NOT NULL,
    column_name TEXT NOT NULL COLLATE NOCASE,
    descending INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (object_id, index_name, position),
    FOREIGN KEY (object_id, index_name) REFERENCES sb_indexes(object_id, name) ON DELETE CASCADE);
CREATE TABLE IF NOT EXISTS sb_types (
    name TEXT NOT NULL COLLATE NOCASE,
    owner TEXT NOT NULL COLLATE NOCASE,
    base_type TEXT NOT NULL,
    length INTEGER NOT NULL DEFAULT 0,
    precision INTEGER NOT NULL DEFAULT 0,
    scale INTEGER NOT NULL DEFAULT 0,
    nullable INTEGER NOT NULL DEFAULT 1,
    default_id INTEGER REFERENCES sb_objects(id),
    rule_id INTEGER REFERENCES sb_objects(id),
    PRIMARY KEY (name));
-- Foreign keys (their objects of type 'F' are children of the referencing table): the
-- referenced table, the actions (0 no action, 1 cascade, 2 set null, 3 set default) and the
-- column pairs. A referenced table is never dropped while a key of another table names it.
CREATE TABLE IF NOT EXISTS sb_foreign_keys (
    object_id INTEGER PRIMARY KEY REFERENCES sb_objects(id) ON DELETE CASCADE,
    referenced_id INTEGER NOT NULL REFERENCES sb_objects(id),
    on_delete INTEGER NOT NULL DEFAULT 0,
    on_update INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS sb_foreign_keys_referenced ON sb_foreign_keys (referenced_id);
CREATE TABLE IF NOT EXISTS sb_foreign_key_columns (
    object_id INTEGER NOT NULL REFERENCES sb_foreign_keys(object_id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    column_name TEXT NOT NULL COLLATE NOCASE,
    referenced_column TEXT NOT NULL COLLATE NOCASE,
    PRIMARY KEY (object_id, position));
-- Users, roles and application roles of the database.
CREATE TABLE IF NOT EXISTS sb_principals (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    type TEXT NOT NULL,              -- 'S' SQL user, 'U' Windows user, 'G' Windows group,
                                     -- 'R' role, 'A' application role
    login TEXT COLLATE NOCASE,       -- users: their login
    has_access INTEGER NOT NULL DEFAULT 1,
    is_system INTEGER NOT NULL DEFAULT 0,
    is_fixed INTEGER NOT NULL DEFAULT 0, -- fixed database roles
    password_hash TEXT,              -- application roles
    password_salt TEXT);
CREATE TABLE IF NOT EXISTS sb_role_members (
    role TEXT NOT NULL COLLATE NOCASE REFERENCES sb_principals(name) ON DELETE CASCADE,
    member TEXT NOT NULL COLLATE NOCASE REFERENCES sb_principals(name) ON DELETE CASCADE,
    PRIMARY KEY (role, member));
-- Granted and denied permissions: object permissions name an object (and maybe columns),
-- statement permissions ("CREATE TABLE", ...) have no object.
CREATE TABLE IF NOT EXISTS sb_permissions (
    grantee TEXT NOT NULL COLLATE NOCASE REFERENCES sb_principals(name) ON DELETE CASCADE,
    object_id INTEGER REFERENCES sb_objects(id) ON DELETE CASCADE,
    privilege TEXT NOT NULL,         -- SELECT, INSERT, UPDATE, DELETE, EXECUTE, REFERENCES,
                                     -- CREATE TABLE, CREATE VIEW, ...
    state TEXT NOT NULL DEFAULT 'G', -- 'G' grant, 'D' deny
    columns TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sb_filegroups (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    is_default INTEGER NOT NULL DEFAULT 0,
    read_only INTEGER NOT NULL DEFAULT 0);
-- Data files (filegroup set) and log files (filegroup NULL).
CREATE TABLE IF NOT EXISTS sb_files (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    physical_name TEXT NOT NULL,
    filegroup TEXT COLLATE NOCASE REFERENCES sb_filegroups(name),
    size_mb REAL NOT NULL DEFAULT 1,
    max_size_mb REAL NOT NULL DEFAULT -1,
    growth REAL NOT NULL DEFAULT 10,
    growth_type INTEGER NOT NULL DEFAULT 1,
    is_primary INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sb_fulltext_catalogs (
    name TEXT PRIMARY KEY COLLATE NOCASE,
    path TEXT NOT NULL DEFAULT '');
-- Parameters of stored procedures, in declaration order.
CREATE TABLE IF NOT EXISTS sb_parameters (
    object_id INTEGER NOT NULL REFERENCES sb_objects(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    datatype TEXT NOT NULL,          -- base type or user datatype name
    length INTEGER NOT NULL DEFAULT 0,
    precision INTEGER NOT NULL DEFAULT 0,
    scale INTEGER NOT NULL DEFAULT 0,
    is_output INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (object_id, position));
-- Which object uses which (views and procedures on tables, triggers on tables, ...).
CREATE TABLE IF NOT EXISTS sb_depends (
    object_id INTEGER NOT NULL REFERENCES sb_objects(id) ON DELETE CASCADE,
    referenced_id INTEGER NOT NULL REFERENCES sb_objects(id) ON DELETE CASCADE,
    PRIMARY KEY (object_id, referenced_id));
)");
}

QString DataTableName(const QString& owner, const QString& name) {
    return owner + QLatin1Char('.') + name;
}

QString TriggerRowsTable(const char* rows, int level) {
    return QStringLiteral("vorn_%1_%2").arg(QLatin1String(rows)).arg(level);
}

} // namespace vorn::sandbox

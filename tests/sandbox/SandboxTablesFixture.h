/*
 * Gives each sandbox table test a fresh copy of the prepared sandbox folder. It opens a
 * SandboxProvider over that copy, wraps it in an SQLServer connected as sa, and looks up the
 * sample database. The helpers build plain ColumnDef, TableDef and CheckDef values and reach past
 * the server objects into the SQLite file of the sample database, so a test can compare catalog
 * objects with the real data tables. Open must run before any helper that uses m_sandbox or m_db.
 * Reopen opens again over the same folder, so tests can see what was written to disk.
 */
#pragma once

#include "support/PreparedSandbox.h"
#include "support/TestEnv.h"

#include "core/Errors.h"
#include "data/Session.h"
#include "server/Database.h"
#include "server/SQLServer.h"
#include "server/Table.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace vorn::test {

// Every other ColumnDef field keeps its default; with the default arguments the column is NOT NULL
// and has length 0.
inline ColumnDef Column_(const QString& name, const QString& type, int length = 0,
                         bool nulls = false) {
    ColumnDef column;
    column.name = name;
    column.datatype = type;
    column.length = length;
    column.allowNulls = nulls;
    return column;
}

// The owner defaults to dbo and the file group to empty, so the table takes whatever the provider
// does with an empty file group.
inline TableDef TableDef_(const QString& name, const QString& fileGroup = {},
                          const QString& owner = QStringLiteral("dbo")) {
    TableDef table;
    table.name = name;
    table.owner = owner;
    table.fileGroup = fileGroup;
    return table;
}

inline CheckDef CheckDef_(const QString& name, const QString& text) {
    CheckDef check;
    check.name = name;
    check.text = text;
    return check;
}

class SandboxTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test works on its own copy, so changes one test makes to the sandbox never reach
        // another.
        m_folder = CopyPreparedSandbox();
        Open();
    }

    void Open() {
        m_sandbox = std::make_shared<sandbox::SandboxProvider>(m_folder);
        m_server = std::make_shared<SQLServer>(m_sandbox);
        // Connects with an empty password.
        m_server->Connect(QStringLiteral("sandbox"), QStringLiteral("sa"), {});
        m_db = m_server->Databases().Item(Bookshop());
    }

    // Releases the objects in the reverse order of Open, disconnecting before the server and
    // provider go, then builds them again over the same m_folder.
    void Reopen() {
        m_db.reset();
        m_server->DisConnect();
        m_server.reset();
        m_sandbox.reset();
        Open();
    }

    static QString Bookshop() { return sandbox::SandboxProvider::SampleDatabaseName(); }
    sandbox::SqliteDb& Sqlite() { return m_sandbox->databaseDb(Bookshop()); }

    // Gives the quoted name of the SQLite table that holds a table's rows; tests also query these
    // tables by literal names such as "dbo.Shelf".
    static QString Quoted(const QString& owner, const QString& name) {
        return sandbox::SqliteDb::quoteIdentifier(sandbox::DataTableName(owner, name));
    }
    // Counts rows directly in the SQLite data table rather than through the server objects.
    qint64 RowCount(const QString& owner, const QString& name) {
        return Sqlite()
            .scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Quoted(owner, name)))
            .toLongLong();
    }
    // Counts every SQLite index whose tbl_name is the table's data table; the name is bound as a
    // parameter, not spliced into the SQL.
    int SqliteIndexCount(const QString& owner, const QString& name) {
        return Sqlite()
            .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                   "tbl_name = ?"),
                    {sandbox::DataTableName(owner, name)})
            .toInt();
    }

    // Creates the table through the provider, which the live collection does not see by itself;
    // Refresh re-reads it so that Item can find the new table.
    std::shared_ptr<Table> MakeTable(const QString& name, const QList<ColumnDef>& columns) {
        m_sandbox->createTable(Bookshop(), TableDef_(name), columns);
        m_db->Tables().Refresh();
        return m_db->Tables().Item(name, QStringLiteral("dbo"));
    }

    // dbo.Shelf (Id int key, Label varchar(30) NOT NULL, Kind int NULL) with three rows: a
    // label with a comma, one with quotes, a NULL kind.
    std::shared_ptr<Table> SmallTable() {
        // The key column stays NOT NULL because Column_ defaults nulls to false.
        ColumnDef id = Column_(QStringLiteral("Id"), QStringLiteral("int"));
        id.inPrimaryKey = true;
        auto table = MakeTable(QStringLiteral("Shelf"),
                               {id, Column_(QStringLiteral("Label"), QStringLiteral("varchar"), 30),
                                Column_(QStringLiteral("Kind"), QStringLiteral("int"), 0, true)});
        // Writes the rows straight into SQLite, so this setup goes through no server-side rules.
        Sqlite().exec(QStringLiteral("INSERT INTO %1 (Id, Label, Kind) VALUES (1, 'a', 1), "
                                     "(2, 'b, with comma', 1), (3, 'c \"quoted\"', NULL)")
                          .arg(Quoted(QStringLiteral("dbo"), QStringLiteral("Shelf"))));
        return table;
    }

    ScopedVornHome m_home;
    QString m_folder;
    std::shared_ptr<sandbox::SandboxProvider> m_sandbox;
    std::shared_ptr<SQLServer> m_server;
    std::shared_ptr<Database> m_db;
};

} // namespace vorn::test

#pragma once

#include "server/ProviderTypes.h"
#include "server/sandbox/SandboxProvider.h"
#include "server/sandbox/SandboxSchema.h"
#include "server/sandbox/SqliteDb.h"

#include <QList>
#include <QString>

namespace vorn::bench {

inline ColumnDef OrdersColumn(const char* name, const char* type, int length = 0) {
    ColumnDef column;
    column.name = QString::fromLatin1(name);
    column.datatype = QString::fromLatin1(type);
    column.length = length;
    return column;
}

// Creates dbo.Orders with `columns` in a new sandbox database under `folder` and fills it with
// `rows` rows, each the SQLite select list `valuesOfX` of the row number x (the rows go straight
// into the table's SQLite data, in the text form the sandbox keeps date-times in). Returns the
// path of the database's SQLite file.
inline QString MakeOrdersTable(const QString& folder, const QString& database,
                               const QList<ColumnDef>& columns, const QString& valuesOfX,
                               int rows) {
    sandbox::SandboxProvider provider(folder);
    provider.connect(QStringLiteral("sa"), QString(), false);
    DatabaseDef definition;
    definition.name = database;
    provider.createDatabase(definition, {}, {});
    TableDef table;
    table.name = QStringLiteral("Orders");
    table.owner = QStringLiteral("dbo");
    provider.createTable(database, table, columns);
    sandbox::SqliteDb& db = provider.databaseDb(database);
    db.exec(QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + "
                           "1 FROM c WHERE x < %2) SELECT %3 FROM c")
                .arg(sandbox::SqliteDb::quoteIdentifier(
                         sandbox::DataTableName(QStringLiteral("dbo"), QStringLiteral("Orders"))),
                     QString::number(rows), valuesOfX));
    return db.path();
}

} // namespace vorn::bench

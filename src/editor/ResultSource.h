#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace vorn {

class SQLServer;
struct ResultSourceTable;

// The one table a query reads, as its text names it (parts left out are empty).
struct TSingleTableQuery {
    QString Database;
    QString Owner;
    QString Table;
};

// The table of a query whose rows are rows of one table, found from its tokens: one SELECT
// (no subquery, no second statement) of plain columns or "*" (no expression, no alias, no
// DISTINCT, no aggregate) from one table named in up to three parts, with an optional alias,
// and no join, union, grouping, INTO or FOR. Anything else, and a temporary table, gives
// nothing: its rows cannot be written back by key.
std::optional<TSingleTableQuery> SingleTableOf(const QString& statement);

// The table and its primary key (else its first unique key or unique index) found through the
// server's object model: the query's database, else `currentDatabase` (where the statement
// ran). Without a owner the name must be that of one table only. Returns no table when the
// database, the table or a key is not found: the result stays read-only.
ResultSourceTable FindKeyedSource(const std::shared_ptr<SQLServer>& server,
                                  const TSingleTableQuery& query, const QString& currentDatabase);

} // namespace vorn

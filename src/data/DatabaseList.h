#pragma once

#include <QStringList>

namespace vorn {

class Session;

// The statement that lists the databases the login may use, in ascending name order.
inline constexpr const char* DatabaseListQuery =
    "SELECT name FROM master.dbo.sysdatabases WHERE has_dbaccess(name) = 1 ORDER BY name";

// Runs DatabaseListQuery and returns the first column of every row, in the order received.
// Raises ESessionError.
QStringList ListDatabases(Session& session);

} // namespace vorn

#pragma once

#include <QStringList>

namespace vorn {

// The names of the ODBC drivers the driver manager knows (its odbcinst.ini), in the order it
// reports them. Empty when the driver manager cannot be asked.
QStringList OdbcDriverNames();

} // namespace vorn

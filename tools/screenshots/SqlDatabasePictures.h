#pragma once

#include <QDir>

namespace vorn::tools {

// Pictures for Azure SQL: the connection builder with Microsoft's ODBC Driver 18 and an Azure
// SQL Database host; and, when the tool is built with the test helpers, a data browser on an
// Azure SQL Database stand-in with the tabs of features the server lacks turned off, the
// tooltip of one, and the file group list with its actions off.
void PhotographSqlDatabase(const QDir& folder);

} // namespace vorn::tools

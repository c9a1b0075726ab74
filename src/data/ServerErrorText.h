#pragma once

#include <QString>

namespace vorn {

// The message a user reads for a server error whose own text says little about what to do: the
// errors of Azure SQL Database and Managed Instance (USE refused, names across databases, the
// firewall, a busy service, ...). Leads with what happened and what to do, ends with the server's
// text and number. Empty for every other error, whose text stays the server's.
QString ExplainServerError(int number, const QString& serverText);

} // namespace vorn

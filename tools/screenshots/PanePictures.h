#pragma once

#include <QDir>

namespace vorn {
class TvnConnection;
}

namespace vorn::tools {

// Pictures of a property pane beside its list, with a selection, on each of its tabs (the user
// datatypes of the sample database), and of the Script Options window.
void PhotographPanes(TvnConnection* connection, const QDir& folder);

} // namespace vorn::tools

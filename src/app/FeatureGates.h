#pragma once

#include "server/Provider.h"

#include <QString>
#include <optional>

namespace vorn {

class TvnConnection;

// Where the windows meet a feature a server may lack (Azure SQL Database has no file or file
// group DDL, no DBCC CHECKFILEGROUP, ...; it still lists its files and shrinks them): the
// browser's tabs by kind, the list panes' actions by pane kind and caption, and the object
// dialogs by name, all in one table. A window asks
// before it offers one, so the user sees why it is off instead of a server error after a click.
std::optional<Feature> FeatureOfTab(int kind);
std::optional<Feature> FeatureOfAction(int paneKind, const QString& caption);
std::optional<Feature> FeatureOfDialog(const QString& dialogName);

// The message saying the connection's server lacks the feature, naming its engine; empty when
// it has it, when the connection is not to SQL Server, or when there is no feature.
QString UnavailableOn(const TvnConnection* connection, std::optional<Feature> feature);

} // namespace vorn

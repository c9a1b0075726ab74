#include "app/FeatureGates.h"

#include "connection/vnConnection.h"
#include "server/DBNodeType.h"
#include "server/SQLServer.h"

namespace vorn {

namespace {

enum class Place { Tab, Action, Dialog };

struct FeatureGate {
    Place place;
    int kind;         // the browser kind of a tab or of an action's pane; 0 for a dialog
    const char* name; // an action's caption or a dialog's name; null for a tab
    Feature feature;
};

// Every tab, action and dialog that needs a feature a server may lack. A server that manages
// its files itself still lets a user read them and shrink them: the log file and file group
// tabs stay on and list, only the actions that add, change or drop files and file groups are
// gated ("&Shrink Log File" is not).
constexpr FeatureGate kGates[] = {
    {Place::Action, dnLogFile, "&Create Log File", Feature::LogFileChanges},
    {Place::Dialog, 0, "Log File", Feature::LogFileChanges},

    {Place::Action, dnFileGroup, "&Create Filegroup", Feature::FileGroupChanges},
    {Place::Action, dnFileGroup, "&Alter Filegroup", Feature::FileGroupChanges},
    {Place::Action, dnFileGroup, "&Drop Filegroups", Feature::FileGroupChanges},
    {Place::Action, dnFileGroup, "C&heck Filegroup", Feature::CheckFileGroup},
    {Place::Action, dnFileGroup, "Chec&k Filegroup (data only)", Feature::CheckFileGroup},
    {Place::Dialog, 0, "File Group", Feature::FileGroupChanges},

    {Place::Action, dnTable, "Chec&k table", Feature::CheckTable},

    {Place::Tab, dnFullText, nullptr, Feature::FullTextCatalogs},
    {Place::Dialog, 0, "Full Text Catalog", Feature::FullTextCatalogs},

    {Place::Tab, dnDefault, nullptr, Feature::DefaultsAndRules},
    {Place::Tab, dnRule, nullptr, Feature::DefaultsAndRules},
    {Place::Action, dnDefault, "&Create Default", Feature::DefaultsAndRules},
    {Place::Action, dnRule, "&Create Rule", Feature::DefaultsAndRules},
    {Place::Dialog, 0, "Default", Feature::DefaultsAndRules},
    {Place::Dialog, 0, "Rule", Feature::DefaultsAndRules},
};

std::optional<Feature> Find(Place place, int kind, const QString& name) {
    for (const FeatureGate& gate : kGates) {
        if (gate.place != place || gate.kind != kind)
            continue;
        if (!gate.name || name == QLatin1String(gate.name))
            return gate.feature;
    }
    return std::nullopt;
}

} // namespace

std::optional<Feature> FeatureOfTab(int kind) {
    return Find(Place::Tab, kind, QString());
}

std::optional<Feature> FeatureOfAction(int paneKind, const QString& caption) {
    return Find(Place::Action, paneKind, caption);
}

std::optional<Feature> FeatureOfDialog(const QString& dialogName) {
    return Find(Place::Dialog, 0, dialogName);
}

QString UnavailableOn(const TvnConnection* connection, std::optional<Feature> feature) {
    const auto* server = qobject_cast<const TssConnection*>(connection);
    if (!feature || !server || !server->Server())
        return {};
    return server->Server()->Unavailable(*feature);
}

} // namespace vorn

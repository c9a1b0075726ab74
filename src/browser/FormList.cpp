#include "browser/BrowserPanes.h"
#include "browser/FileGroupPropsForm.h"
#include "browser/FullTextCatalogPropsForm.h"
#include "browser/LogFilePropsForm.h"
#include "browser/ScriptOnlyPane.h"
#include "browser/SysDatatypePropsForm.h"
#include "browser/UserDefinedDatatypePropsForm.h"

#include <array>
#include <utility>

namespace vorn {

namespace {

// The pane of kinds the browser has no tab for: no controls, no behaviour.
class TRSStub : public TBrowserRSParentForm {
public:
    explicit TRSStub(QWidget* owner)
        : TBrowserRSParentForm(owner, false) {}
};

template <typename Pane> TBrowserRSParentForm* Make(QWidget* owner) {
    return new Pane(owner);
}

TBrowserRSParentForm* ScriptOnly(QWidget* owner) {
    return new TScriptOnlyPane(owner, TScriptOnlyPane::SingleScript::Plain);
}

TBrowserRSParentForm* ScriptOnlyWithOptions(QWidget* owner) {
    return new TScriptOnlyPane(owner, TScriptOnlyPane::SingleScript::BrowserOptions);
}

using FactoryTable = std::array<PropertyPaneFactory, 33>;

// The panes built so far; the kinds whose pane comes later show their scripts meanwhile (a
// single table with the browser's script options, as the table pane will).
FactoryTable InitialFactories() {
    FactoryTable table{};
    for (const TDBNodeType kind :
         {dnView, dnStoredProc, dnUser, dnDefault, dnRule, dnRole, dnLogin, dnDatabase})
        table[kind] = &ScriptOnly;
    table[dnTable] = &ScriptOnlyWithOptions;
    table[dnUserDatatype] = &Make<TDMOUserDefinedDatatypePropsForm>;
    table[dnSystemDatatype] = &Make<TDMOSysDatatypePropsForm>;
    table[dnFileGroup] = &Make<TDMOFileGroupPropsForm>;
    table[dnLogFile] = &Make<TDMOLogFilePropsForm>;
    table[dnFullText] = &Make<TDMOFullTextCatalogPropsForm>;
    return table;
}

FactoryTable& Factories() {
    static FactoryTable factories = InitialFactories();
    return factories;
}

} // namespace

PropertyPaneFactory RegisterPropertyPane(TDBNodeType kind, PropertyPaneFactory factory) {
    return std::exchange(Factories().at(static_cast<size_t>(kind)), factory);
}

TBrowserRSParentForm* PaneClassFor(TDBNodeType kind, QWidget* owner) {
    const auto index = static_cast<size_t>(kind);
    if (index < Factories().size() && Factories()[index])
        return Factories()[index](owner);
    return new TRSStub(owner);
}

} // namespace vorn

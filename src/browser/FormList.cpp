#include "browser/BrowserPanes.h"

#include <array>
#include <utility>

namespace vorn {

namespace {

// The pane of kinds whose own pane is not built yet: no controls, no behaviour.
class TRSStub : public TBrowserRSParentForm {
public:
    explicit TRSStub(QWidget* owner)
        : TBrowserRSParentForm(owner, false) {}
};

std::array<PropertyPaneFactory, 33>& Factories() {
    static std::array<PropertyPaneFactory, 33> factories{};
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

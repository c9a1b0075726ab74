#include "browser/BrowserPanes.h"

#include "app/vnApplication.h"
#include "browser/DataBrowserForm.h"
#include "browser/ScriptOptionsForm.h"
#include "core/SettingsKeys.h"

namespace vorn {

TBrowserRSParentForm::TBrowserRSParentForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild) {}

TBrowserRSParentForm::~TBrowserRSParentForm() = default;

void TBrowserRSParentForm::LoadScript() {}

void TBrowserRSParentForm::SelectionChanged() {
    RefreshPane();
}

void TBrowserRSParentForm::RefreshPane() {}

void TBrowserRSParentForm::ScriptOptionsChanged() {}

int TBrowserRSParentForm::ScriptFlags() const {
    for (QObject* owner = parent(); owner; owner = owner->parent()) {
        if (auto* browser = qobject_cast<TDataBrowserForm*>(owner)) {
            if (TScriptOptionsForm* options = browser->ScriptOptionsWindow())
                return options->CurrentFlags();
            break;
        }
    }
    return AppObject().Storage().Read(Settings::ScriptOptionSetting);
}

} // namespace vorn

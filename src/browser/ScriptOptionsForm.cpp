#include "browser/ScriptOptionsForm.h"

#include "app/vnApplication.h"
#include "browser/BrowserPanes.h"
#include "core/SettingsKeys.h"

namespace vorn {

TScriptOptionsForm::TScriptOptionsForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(tr("Script Options"));
}

TScriptOptionsForm::~TScriptOptionsForm() {
    emit Closed();
}

int TScriptOptionsForm::CurrentFlags() {
    return AppObject().Storage().Read(Settings::ScriptOptionSetting);
}

void TScriptOptionsForm::SetNotifyTarget(TBrowserRSParentForm* pane) {
    m_notifyTarget = pane;
}

} // namespace vorn

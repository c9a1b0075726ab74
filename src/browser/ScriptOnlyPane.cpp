/*
 * A property pane whose only tab is the Script tab. With BrowserOptions, a single selected object
 * is scripted with ScriptFlags() instead of the base type.
 */
#include "browser/ScriptOnlyPane.h"

namespace vorn {

TScriptOnlyPane::TScriptOnlyPane(QWidget* owner, SingleScript single)
    : TPropertyPane(owner)
    , m_single(single) {
    setObjectName(QStringLiteral("ScriptOnlyPane"));
    AddScriptTab();
}

int TScriptOnlyPane::SingleScriptType() const {
    return m_single == SingleScript::BrowserOptions ? ScriptFlags()
                                                    : TPropertyPane::SingleScriptType();
}

} // namespace vorn

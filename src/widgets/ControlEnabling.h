#pragma once

class QWidget;

namespace vorn {

// Enables or disables a control the way the dialogs expect: a form (a top-level window) itself is
// never disabled; input fields (line edits, combo boxes, list and table views, spin boxes) also
// take the window colour when enabled and the button-face colour when disabled. With recursive,
// the same goes for every control inside, at every depth; windows owned by the control (dialogs
// it parents) are forms of their own and are left alone.
void SetControlEnabled(QWidget* control, bool enabled, bool recursive);

// Whether a control is an input field that SetControlEnabled colours.
bool IsColouredField(const QWidget* control);

} // namespace vorn

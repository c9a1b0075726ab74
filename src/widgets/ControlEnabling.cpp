/*
 * Enables or disables a widget and, if asked, everything under it, recolouring input fields to
 * match. SetControlEnabled handles the control itself, then ApplyToChildren walks QObject children
 * depth-first, skipping top-level windows and not descending into a coloured field.
 */
#include "widgets/ControlEnabling.h"
#include "widgets/Colors.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace vorn {

bool IsColouredField(const QWidget* control) {
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QAbstractItemView*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control);
}

namespace {

// A top-level window keeps both its enabled state and its colours; only the widgets inside it are
// touched.
void Apply(QWidget* control, bool enabled) {
    if (control->isWindow())
        return;
    control->setEnabled(enabled);
    // SetFieldColor leaves the field as it is when the colour cannot be resolved.
    if (IsColouredField(control))
        SetFieldColor(control, enabled ? clWindow : clBtnFace);
}

void ApplyToChildren(QWidget* container, bool enabled) {
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow())
            continue;
        Apply(widget, enabled);
        // A field's own parts (a spin box's editor, a view's scroll bars) follow the field.
        if (!IsColouredField(widget))
            ApplyToChildren(widget, enabled);
    }
}

} // namespace

void SetControlEnabled(QWidget* control, bool enabled, bool recursive) {
    if (!control)
        return;
    Apply(control, enabled);
    if (recursive)
        ApplyToChildren(control, enabled);
}

} // namespace vorn

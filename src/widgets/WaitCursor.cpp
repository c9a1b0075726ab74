#include "widgets/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vorn {

WaitCursor::WaitCursor(Kind kind) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(kind == SqlWait ? Qt::BusyCursor : Qt::WaitCursor));
    m_shown = true;
}

WaitCursor::~WaitCursor() {
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace vorn

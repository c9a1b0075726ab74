#pragma once

#include <QString>

class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace vorn {

class TMDIParentForm;

// What every connection-bound child window is framed with: a toolbar whose first button drops
// down the shared connection selector, the window's contents, and a status bar whose one simple
// text shows the connection.
struct ChildWindowFrame {
    QToolBar* toolBar;
    QToolButton* selector;
    QStatusBar* statusBar;
};

// Lays out the form as toolbar, contents (taking the room) and status bar.
ChildWindowFrame BuildChildWindowFrame(TMDIParentForm& form, QWidget* contents);

// A centred, wrapped text standing where a window's contents will be.
QLabel* NewPlaceholderLabel(QWidget* parent, const QString& text);

} // namespace vorn

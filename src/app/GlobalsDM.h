#pragma once

#include <QObject>

class QMenu;
class QToolButton;

namespace vorn {

class TsqlLexer;

// The program-wide non-visual parts: the shared connection selector, the shared T-SQL grammar
// with its styles, and the first-activation hook. One instance lives from start-up to
// shut-down (GlobalsDM()).
class TGlobalsDM : public QObject {
    Q_OBJECT
public:
    // Loads the highlighting styles from the settings into the shared grammar; Activated false.
    // Listens for the application's activation.
    TGlobalsDM();
    ~TGlobalsDM() override;

    // The connection selector: one drop-down menu shared by the toolbars of the data browser,
    // the SQL editor and the create/alter dialogs.
    QMenu* pmSelConnection() const { return m_selConnection; }
    // Gives a toolbar button the selector as its drop-down, with its hint.
    void AttachConnectionSelector(QToolButton* button);

    // The shared T-SQL grammar every syntax editor uses.
    TsqlLexer& eeParser() const;
    // Re-reads the highlighting styles from the settings (after the Options dialog's OK).
    void ReloadStyles();

    bool Activated() const { return m_activated; }
    // The first activation of the application, run once: AutoConnect, then the connect dialog
    // when "Auto open connect window" is on. Called by the activation hook; public for tests.
    void ApplicationActivated();

    // Fills the selector for the window that owns a button (following the button's parents up
    // to its TMDIParentForm): one item per open connection, checked for the window's own
    // connection, disabled for kinds the window does not accept. Runs when the menu drops down.
    void PrepareSelector(QWidget* button);

private:
    QMenu* m_selConnection; // owned
    bool m_activated = false;
};

// The one instance; nullptr before start-up and after shut-down.
TGlobalsDM* GlobalsDM();

} // namespace vorn

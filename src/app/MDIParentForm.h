#pragma once

#include "core/vnRegistration.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

class QMdiArea;

namespace vorn {

class Database;
class TvnConnection;

// The connection kinds a window accepts.
class TDBKinds {
public:
    static TDBKinds All() { return TDBKinds(0xFF); }
    static TDBKinds Only(TDBKind kind) { return TDBKinds(static_cast<quint8>(1u << kind)); }
    bool contains(TDBKind kind) const { return (m_bits & (1u << kind)) != 0; }
    friend bool operator==(TDBKinds, TDBKinds) = default;

private:
    explicit TDBKinds(quint8 bits)
        : m_bits(bits) {}
    quint8 m_bits;
};

// The base of every window that works on a connection: the data browser, the SQL editor, panes
// shown on their own and the create/alter dialogs.
//
// Contract:
//  - Connection: the window works on one open connection (not owned), or none. A new window
//    takes the application's current connection; activating it makes its connection current;
//    SetConnection rebinds it. When its connection is closed (Disconnect), the window is closed
//    and destroyed; a window that declines to close is detached (Connection := nil) and must
//    not use the connection again.
//  - Placement: a child window is placed when first shown, 22 pixels right and down of the
//    window of its class that has gone longest without the focus, else at the stored position
//    of its class; its size is the stored one, else DefaultWidth/DefaultHeight (never larger
//    than the child area).
//  - Storing: when destroyed in the normal state, as a child window, and as the last window of
//    its class, it stores its bounds under its class name (StorageClassName()).
//  - Closing destroys the window.
//
// Create windows through CreateForm<T>(...) so the create handling (binding to the current
// connection, which runs the subclass's ConnectionChanged) happens after construction.
class TMDIParentForm : public QWidget {
    Q_OBJECT
public:
    TMDIParentForm(QWidget* owner, bool asMDIChild);
    ~TMDIParentForm() override;

    TvnConnection* Connection() const { return m_connection; }
    quint8 AlterMode() const { return m_alterMode; }
    bool AsMDIChild() const { return m_asMDIChild; }
    TDBKinds AllowedKinds() const { return m_allowedKinds; }
    bool FollowsCurrentConnection() const { return m_followsCurrentConnection; }
    const std::shared_ptr<vorn::Database>& Database() const { return m_database; }

    int CascadeLeft = -1;
    int CascadeTop = -1;
    int DefaultHeight = -1;
    int DefaultWidth = -1;

    // The window has been bound to a connection. Base: UpdateConnectionText.
    virtual void ConnectionChanged();
    virtual void SetDatabase(std::shared_ptr<vorn::Database> database);
    virtual void SetAlterMode(quint8 value);
    // Base: every status bar of the window that shows one simple text gets
    // "Current connection: <DataSource> (<UserID>)".
    virtual void UpdateConnectionText();

    // The class name windows of this class store their position under ("TEditorForm").
    QString StorageClassName() const;
    // The window's own class, also while it is being destroyed (when metaObject() has already
    // fallen back to this base class).
    const QMetaObject* FormClass() const;

    // The frame the window lives in as a child window (nullptr otherwise).
    QMdiSubWindow* SubWindow() const { return m_subWindow; }
    // Puts a child window into the main window's child area (or shows it on its own when there
    // is none), places it and shows it. Errors while placing are reported and the window opens
    // at its designed place.
    void ShowAsChild();
    // Brings the window to the front and makes it active.
    void BringToFront();
    // The window was activated: it goes to the front of the window list and its connection
    // becomes current.
    void Activated();

    // Closes the window (its frame, for a child window), which destroys it; false when the
    // window declined to close.
    bool CloseWindow();

    // Whether the window may close now: a window with unsaved work asks the user (save, discard
    // or keep it open). Asked whenever the window is about to close, and by the main window for
    // every child window before the program ends. Base: true.
    virtual bool MayClose();
    // The user has already agreed to close (the main window asked): closing asks nothing more.
    void AgreeToClose() { m_closeAgreed = true; }

    // The window list: windows move to the front when they receive the focus; new ones are
    // appended at the end.
    static const QList<TMDIParentForm*>& WindowList();
    // The child windows of the main window, in the order they were created.
    static QList<TMDIParentForm*> ChildWindows();
    // The child area every child window goes into (set by the main window).
    static void SetChildArea(QMdiArea* area);
    static QMdiArea* ChildArea();

    // Part of create (called by CreateForm): AllowedKinds and FollowsCurrentConnection set by
    // the subclass's constructor stay; the window is bound to the current connection.
    void FormCreate();

protected:
    void SetAllowedKinds(TDBKinds kinds) { m_allowedKinds = kinds; }
    void SetFollowsCurrentConnection(bool follows) { m_followsCurrentConnection = follows; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Asks MayClose (unless already agreed); a window that declines stays open.
    void closeEvent(QCloseEvent* event) override;

private:
    friend void SetConnection(TMDIParentForm* window, TvnConnection* connection);
    void PlaceChild();
    // The largest default size that fits the child area.
    QSize DefaultSizeLimit() const;
    void StorePosition();
    bool InNormalState() const;

    TvnConnection* m_connection = nullptr;
    quint8 m_alterMode = 0;
    bool m_asMDIChild;
    TDBKinds m_allowedKinds = TDBKinds::All();
    bool m_followsCurrentConnection = true;
    std::shared_ptr<vorn::Database> m_database;
    const QMetaObject* m_formClass = nullptr; // set once construction is complete
    QPointer<QMdiSubWindow> m_subWindow;
    // Bounds and state as last seen, so destruction can store them whatever is torn down first.
    QRect m_lastBounds;
    bool m_lastNormal = true;
    bool m_closeAgreed = false;
};

// Binds a window to a connection; a connection (not nil) also becomes current and the window's
// ConnectionChanged runs. With nil only the field is cleared.
void SetConnection(TMDIParentForm* window, TvnConnection* connection);
// Shows the connect dialog; the connection it returns is bound to the window.
void ChooseConnection(TMDIParentForm* window);
// Another open window of the window's class (or of a class derived from it), searched from the
// end of the window list; nullptr when there is none.
TMDIParentForm* FindOtherInstance(const TMDIParentForm* window);

// Creates a window and runs its create handling.
template <typename T, typename... Args> T* CreateForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    form->FormCreate();
    return form;
}

} // namespace vorn

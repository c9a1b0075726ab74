#pragma once

#include <QPointer>
#include <QWidget>

namespace vorn {

class TBrowserRSParentForm;

// The Script Options window: the table script flags and the bracket setting, stored in the
// settings and applied at once to the property pane it notifies. Stays on top, not modal.
class TScriptOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TScriptOptionsForm(QWidget* owner);
    ~TScriptOptionsForm() override;

    // The flags the check boxes give (also stores the bracket setting).
    int CurrentFlags();
    // The pane told about every change (may be null).
    void SetNotifyTarget(TBrowserRSParentForm* pane);

signals:
    // The window closed (the browser forgets it).
    void Closed();

private:
    QPointer<TBrowserRSParentForm> m_notifyTarget;
};

} // namespace vorn

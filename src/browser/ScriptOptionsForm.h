#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace vorn {

class TBrowserRSParentForm;

// The Script Options window: the table script flags and the bracket setting, stored in the
// settings and applied at once to the property pane it notifies. Stays on top, not modal; every
// change posts the script-options notification to the pane, and closing stores the flags.
class TScriptOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TScriptOptionsForm(QWidget* owner);
    ~TScriptOptionsForm() override;

    // The flags the check boxes give (also stores the bracket setting).
    int CurrentFlags();
    // The pane told about every change (may be null).
    void SetNotifyTarget(TBrowserRSParentForm* pane);
    TBrowserRSParentForm* NotifyTarget() const { return m_notifyTarget; }

    // Left column.
    QCheckBox* chkHeaders;
    QCheckBox* chkExistence;
    QCheckBox* chkDrops;
    QCheckBox* chkIndexes;
    QCheckBox* chkTriggers;
    QCheckBox* chkConstraints; // all five below; they are disabled while it is checked
    QCheckBox* chkCheckConstraints;
    QCheckBox* chkColumnDefaults;
    QCheckBox* chkForeignKeys;
    QCheckBox* chkPrimaryKeys;
    QCheckBox* chkUniqueKeys;
    QCheckBox* chkAppendToFile;
    // Right column.
    QCheckBox* chkOwnerQualify;
    QCheckBox* chkPermissions; // on the window, but it adds no flag and is not stored
    QCheckBox* chkBrackets;
    QCheckBox* chkNoIdentity;
    QCheckBox* chkNoTerminator;
    QCheckBox* chkBindings;
    QPushButton* btnClose;

signals:
    // The window closed (the browser forgets it).
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<QCheckBox*> ConstraintBoxes() const;
    void ConstraintsClicked(bool checked);
    void BoxChanged();
    void StoreBrackets();
    void LoadFromSettings();

    QPointer<TBrowserRSParentForm> m_notifyTarget;
    bool m_centred = false;
    bool m_closedSignalled = false;
};

} // namespace vorn

#pragma once

#include <QDialog>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vorn {

class TOptionsPageColors;
class TOptionsPageDataBrowser;
class TOptionsPageDisplay;
class TOptionsPageEditor;
class TOptionsPageGeneral;
class TvnStorage;

// The Options dialog: the start-up, data browser, editor and highlighting settings. It loads
// every value when it is created and keeps the edits to itself; OK validates them (at most one
// message, the dialog stays open) and writes them to the settings, Cancel discards them.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    // Edits the settings of `storage`, which must outlive the dialog.
    explicit TOptionsForm(TvnStorage& storage, QWidget* parent = nullptr);

    // Pages in the page control's order; a tree node shows the page of its number.
    enum Page { pgGeneral, pgDataBrowser, pgEditorGeneral, pgEditorDisplay, pgEditorColors };

    // The OK button's action: validates, stores and closes with OK. A number field that holds
    // no number raises EConvertError after the values before it were stored; the dialog stays.
    void Apply();

    // Children, owned by the dialog.
    QTreeWidget* tvSections;
    QStackedWidget* pcPages;
    TOptionsPageGeneral* tsGeneral;
    TOptionsPageDataBrowser* tsDataBrowser;
    TOptionsPageEditor* tsEditorGeneral;
    TOptionsPageDisplay* tsEditorDisplay;
    TOptionsPageColors* tsEditorColors;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, int page);
    void NodeChosen(QTreeWidgetItem* node);
    void ShowPage(int page);
    void Load();
    QString ValidationMessage() const;

    TvnStorage& m_storage;
    // The last key pressed in the tree; a mouse press forgets it.
    int m_lastTreeKey = 0;
};

// Runs the Options dialog on the program's settings; true when it was closed with OK (the
// settings were then written).
bool ShowOptionsDialog();

} // namespace vorn

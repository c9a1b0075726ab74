#pragma once

#include <QDialog>

class QPushButton;

namespace vorn {

class TDataGrid;
class TMemTable;
class TvnConnection;
class TvnRegistration;

// The connect dialog: lists the saved registrations with their open connections, opens and
// closes connections made from them, and adds, edits and deletes registrations. Changes reach
// the application's registrations at once; whichever way the dialog closes, the registrations
// are written into the settings.
//
// Registrations that failed to load are listed after the others, by their stored name, so the
// user sees them and may delete them; they cannot be connected or edited (the buttons say why),
// and they are written back unchanged unless deleted.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);

    // The connection opened by "&Connect", or nullptr: the dialog's result.
    TvnConnection* Connection() const { return m_connection; }

    // The registration a grid row stands for; nullptr for a registration that failed to load.
    TvnRegistration* RegistrationAt(int row) const;

    // The button actions, callable directly by the dialog's owner and its tests. The row
    // commands act on the grid's current row and do nothing when no row is selected.
    void ConnectClicked();
    void DisconnectClicked();
    void AddClicked();
    void EditClicked();
    void DeleteClicked();

    // Saves the registrations, then closes.
    void done(int result) override;

    // Children, owned by the dialog.
    TMemTable* mtRegistrations;
    TDataGrid* dgRegistrations;
    QPushButton* btnConnect;
    QPushButton* btnDisconnect;
    QPushButton* btnClose;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnDelete;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DefineFields();
    void FillRows();
    void FillRow(int row, const TvnRegistration& registration);
    // Every column as wide as its contents, the names taking the spare width; after each change.
    void FitColumns();
    int AppendRegistrationRow(TvnRegistration* registration);
    // The current row when it is selected, else -1.
    int SelectedCurrentRow() const;
    int UnloadedIndexAt(int row) const; // -1 for a loaded registration
    void ShowNotLoaded(int row);
    // The registration of the selected current row (its row in row), or nullptr: no row is
    // selected, or the row is a registration that failed to load (which is then explained).
    TvnRegistration* CurrentRegistration(int& row);
    void DeleteRegistration(TvnRegistration* registration);
    void DeleteUnloaded(int index);

    TvnConnection* m_connection = nullptr;
    bool m_versionShown = false;
};

// Shows the connect dialog modally; the connection it opened when it was closed by a successful
// "&Connect", else nullptr.
TvnConnection* ShowConnectDialog();

} // namespace vorn

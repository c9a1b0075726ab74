/*
 * Login dialog that lists server registrations in an in-memory table shown by a data grid, with
 * buttons to connect, disconnect, add, edit and delete. A row stands either for a loaded
 * registration, through a raw pointer in the hidden Data field, or for one that failed to load,
 * through its position in the hidden Unloaded field. Row commands act on the selected current row
 * and show a warning for unloaded rows. Every button handler runs through Guarded, done saves the
 * registrations whichever way the dialog closes, and ShowConnectDialog runs the dialog modally and
 * returns the connection it made, or nullptr.
 */
#include "app/LoginForm.h"

#include "app/ErrorHandler.h"
#include "app/RegistrationForm.h"
#include "app/vnApplication.h"
#include "core/Errors.h"
#include "core/ProgramInfo.h"
#include "core/vnRegistration.h"
#include "data/Session.h"
#include "widgets/CheckCellDelegate.h"
#include "widgets/DataGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/MemTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace vorn {

namespace {

using FieldType = TMemTable::FieldType;

// Field keys, shared by DefineFields, the column order and every value lookup in the table.
const QString FieldAutoConnect = QStringLiteral("AutoConnect");
const QString FieldName = QStringLiteral("Name");
const QString FieldServer = QStringLiteral("Server");
const QString FieldUser = QStringLiteral("User");
const QString FieldLastConnect = QStringLiteral("LastConnect");
const QString FieldData = QStringLiteral("Data");
const QString FieldNumConnections = QStringLiteral("NumConnections");
// Rows of registrations that failed to load: their position in the list of unloaded sections.
const QString FieldUnloaded = QStringLiteral("Unloaded");

QVariant LastConnectValue(const TvnRegistration& registration) {
    // Never connected: the cell stays empty.
    return registration.LastConnect.isValid() ? QVariant(registration.LastConnect) : QVariant();
}

void ApplyRegistrationForm(const TRegistrationForm& form, TvnRegistration& registration) {
    // Name, Kind and AutoConnect are written before the connection string is parsed, which can
    // raise. Callers therefore pass a new registration or a copy.
    registration.Name = form.Name();
    registration.Kind = form.Kind();
    registration.AutoConnect = form.AutoConnect();
    SetConnectString(registration, form.GetSource());
}

} // namespace

TLoginForm::TLoginForm(QWidget* parent)
    : QDialog(parent)
    , mtRegistrations(new TMemTable(this))
    , dgRegistrations(new TDataGrid(this))
    , btnConnect(new QPushButton(tr("&Connect"), this))
    , btnDisconnect(new QPushButton(tr("Di&sconnect"), this))
    , btnClose(new QPushButton(tr("C&lose"), this))
    , btnAdd(new QPushButton(tr("&Add..."), this))
    , btnEdit(new QPushButton(tr("&Edit..."), this))
    , btnDelete(new QPushButton(tr("&Delete"), this)) {
    setObjectName(QStringLiteral("LoginForm"));
    setWindowTitle(tr("Server Login"));
    dgRegistrations->setObjectName(QStringLiteral("dgRegistrations"));
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnDisconnect->setObjectName(QStringLiteral("btnDisconnect"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));

    // The fields must exist before the model is attached and rows are filled. The column order
    // names only visible fields and puts the connection count first.
    DefineFields();
    dgRegistrations->setModel(mtRegistrations);
    dgRegistrations->setColumnOrder({FieldNumConnections, FieldAutoConnect, FieldName, FieldServer,
                                     FieldUser, FieldLastConnect});
    FillRows();
    // The check-box delegate is parented to the grid, which deletes it.
    dgRegistrations->setItemDelegateForColumn(mtRegistrations->fieldIndex(FieldAutoConnect),
                                              new TCheckCellDelegate(dgRegistrations));
    // One Tab stop: the arrow keys walk the grid, Tab goes on to the buttons.
    dgRegistrations->setTabKeyNavigation(false);
    dgRegistrations->fitColumnsToContents();

    // Enter in the dialog presses Connect.
    btnConnect->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnDisconnect);
    buttons->addWidget(btnClose);
    buttons->addSpacing(16);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(dgRegistrations, 1);
    layout->addLayout(buttons);
    // Wide enough for every column at its content's width, "Last Connect" included; the spare
    // width goes to the names.
    resize(qMax(820, dgRegistrations->horizontalHeader()->length() + 160), 340);
    // Run after resize, so the Name column stretches into the final width.
    FitColumns();

    connect(btnConnect, &QPushButton::clicked, this, Guarded([this] { ConnectClicked(); }));
    connect(btnDisconnect, &QPushButton::clicked, this, Guarded([this] { DisconnectClicked(); }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    connect(btnAdd, &QPushButton::clicked, this, Guarded([this] { AddClicked(); }));
    connect(btnEdit, &QPushButton::clicked, this, Guarded([this] { EditClicked(); }));
    connect(dgRegistrations, &TDataGrid::rowDoubleClicked, this,
            Guarded([this] { EditClicked(); }));
    connect(btnDelete, &QPushButton::clicked, this, Guarded([this] { DeleteClicked(); }));

    // A newcomer can connect at once: the first registration is ready for "&Connect".
    if (mtRegistrations->rowCount() > 0)
        dgRegistrations->setCurrentRow(0);
    dgRegistrations->setFocus();
}

// Data holds the registration pointer and Unloaded the failed-load position; both are hidden from
// the grid.
void TLoginForm::DefineFields() {
    mtRegistrations->addField(
        TMemTable::Field(FieldAutoConnect, FieldType::Boolean, tr("Auto connect")).asCheckBox());
    mtRegistrations->addField(
        TMemTable::Field(FieldName, FieldType::String, tr("Name")).withSize(100));
    mtRegistrations->addField(
        TMemTable::Field(FieldServer, FieldType::String, tr("Server")).withSize(100));
    mtRegistrations->addField(
        TMemTable::Field(FieldUser, FieldType::String, tr("User")).withSize(50));
    mtRegistrations->addField(FieldLastConnect, FieldType::DateTime, tr("Last Connect"));
    mtRegistrations->addField(TMemTable::Field(FieldData, FieldType::Reference).asHidden());
    mtRegistrations->addField(FieldNumConnections, FieldType::Integer, tr("Active Connections"));
    mtRegistrations->addField(TMemTable::Field(FieldUnloaded, FieldType::Integer).asHidden());
}

void TLoginForm::FillRows() {
    // Loaded registrations are added first and unloaded ones after them. Unloaded rows have no
    // Data value, so RegistrationAt returns nullptr for them.
    const TvnRegistrations& registrations = AppObject().Registrations();
    for (int i = 0; i < registrations.Count(); ++i)
        AppendRegistrationRow(registrations.Items(i));
    const QList<TvnUnloadedRegistration>& unloaded = registrations.Unloaded();
    for (int i = 0; i < unloaded.size(); ++i) {
        QVariantMap values;
        values.insert(FieldAutoConnect, false);
        values.insert(FieldName, unloaded.at(i).Name());
        values.insert(FieldNumConnections, 0);
        values.insert(FieldUnloaded, i);
        mtRegistrations->appendRow(values);
    }
}

int TLoginForm::AppendRegistrationRow(TvnRegistration* registration) {
    QVariantMap values;
    // The row only points at the registration; the registration list owns it, and the row must be
    // removed whenever the registration is removed.
    values.insert(FieldData, QVariant::fromValue(static_cast<void*>(registration)));
    const int row = mtRegistrations->appendRow(values);
    FillRow(row, *registration);
    return row;
}

void TLoginForm::FillRow(int row, const TvnRegistration& registration) {
    mtRegistrations->setValue(row, FieldAutoConnect, registration.AutoConnect);
    mtRegistrations->setValue(row, FieldName, registration.Name);
    mtRegistrations->setValue(row, FieldServer, registration.DataSource);
    mtRegistrations->setValue(row, FieldUser, registration.UserID);
    mtRegistrations->setValue(row, FieldLastConnect, LastConnectValue(registration));
    mtRegistrations->setValue(row, FieldNumConnections, AppObject().ConnectionCount(&registration));
    // New values change column widths, so the columns are refitted after each row update.
    FitColumns();
}

void TLoginForm::FitColumns() {
    QHeaderView* header = dgRegistrations->horizontalHeader();
    // All columns are first fitted to their content; then only Name stretches, taking or giving up
    // the spare width.
    header->setStretchLastSection(false);
    const int name = mtRegistrations->fieldIndex(FieldName);
    header->setSectionResizeMode(QHeaderView::Interactive);
    dgRegistrations->fitColumnsToContents();
    header->setSectionResizeMode(name, QHeaderView::Stretch);
}

TvnRegistration* TLoginForm::RegistrationAt(int row) const {
    // Out-of-range rows give nullptr, and so do unloaded rows, whose Data is empty.
    if (row < 0 || row >= mtRegistrations->rowCount())
        return nullptr;
    return static_cast<TvnRegistration*>(mtRegistrations->value(row, FieldData).value<void*>());
}

int TLoginForm::UnloadedIndexAt(int row) const {
    const QVariant index = mtRegistrations->value(row, FieldUnloaded);
    // Loaded rows leave Unloaded empty and give -1.
    return index.isNull() ? -1 : index.toInt();
}

int TLoginForm::SelectedCurrentRow() const {
    const int row = dgRegistrations->currentRow();
    // A current row counts only while it is also selected. After a Ctrl-click deselects it, the
    // grid still has a current row, but the commands see none.
    if (row < 0 || !dgRegistrations->selectionModel()->isRowSelected(row, {}))
        return -1;
    return row;
}

void TLoginForm::ShowNotLoaded(int row) {
    // Only called for unloaded rows, so the index is a valid position in the unloaded list.
    const int index = UnloadedIndexAt(row);
    const TvnUnloadedRegistration& entry = AppObject().Registrations().Unloaded().at(index);
    ShowWarning(
        tr("The registration \"%1\" could not be loaded: %2").arg(entry.Name(), entry.Error));
}

// Gives nullptr both when nothing is selected (silently) and for an unloaded row (after a
// warning). Row is set in both cases.
TvnRegistration* TLoginForm::CurrentRegistration(int& row) {
    row = SelectedCurrentRow();
    if (row < 0)
        return nullptr;
    TvnRegistration* registration = RegistrationAt(row);
    if (!registration)
        ShowNotLoaded(row);
    return registration;
}

void TLoginForm::ConnectClicked() {
    int row = -1;
    TvnRegistration* registration = CurrentRegistration(row);
    if (!registration)
        return;
    TvnApplication& app = AppObject();
    try {
        // If Connect raises, the row is refreshed and the exception goes on to the Guarded
        // wrapper.
        m_connection = app.Connect(registration);
    } catch (...) {
        // The attempt may have touched the registration (its last connect) before failing.
        FillRow(row, *registration);
        throw;
    }
    // The current connection is set even when Connect returned nullptr. On success the dialog is
    // accepted; otherwise the row is refreshed.
    app.SetCurrentConnection(m_connection);
    if (m_connection) {
        accept();
        return;
    }
    FillRow(row, *registration);
}

void TLoginForm::DisconnectClicked() {
    int row = -1;
    TvnRegistration* registration = CurrentRegistration(row);
    if (!registration)
        return;
    // The dialog then closes without a connection, and done still saves the registrations.
    AppObject().Disconnect(registration);
    reject();
}

void TLoginForm::AddClicked() {
    TRegistrationForm form(this);
    form.SetSessionOptions(SessionOptions::fromSettings(AppObject().Storage()));
    if (Dialogs().exec(form) != QDialog::Accepted)
        return;
    auto registration = std::make_unique<TvnRegistration>();
    // A malformed connection string raises here, before the list changes.
    ApplyRegistrationForm(form, *registration);
    // Ownership moves into the registration list, and the new row becomes current.
    TvnRegistration* added = AppObject().Registrations().Add(std::move(registration));
    dgRegistrations->setCurrentRow(AppendRegistrationRow(added));
}

void TLoginForm::EditClicked() {
    int row = -1;
    TvnRegistration* registration = CurrentRegistration(row);
    if (!registration)
        return;
    TvnApplication& app = AppObject();
    TRegistrationForm form(this);
    form.SetEditing(true);
    form.SetSessionOptions(SessionOptions::fromSettings(app.Storage()));
    form.SetKind(registration->Kind);
    form.SetName(registration->Name);
    form.SetAutoConnect(registration->AutoConnect);
    form.SetSource(registration->ConnectString);
    // Open connections were made with this source; it stays as it is while they live.
    if (app.ConnectionCount(registration) > 0)
        form.SetSourceEnabled(false);
    if (Dialogs().exec(form) != QDialog::Accepted)
        return;
    // Changed on a copy, so a malformed connection string leaves the registration untouched.
    TvnRegistration edited = *registration;
    ApplyRegistrationForm(form, edited);
    *registration = edited;
    FillRow(row, *registration);
}

void TLoginForm::DeleteClicked() {
    // Several rows can be deleted at once, in any mix of loaded and unloaded rows.
    const QList<int> rows = dgRegistrations->selectedRowsInOrder();
    if (rows.isEmpty())
        return;
    // The confirmation's default answer is No.
    if (!Confirm(tr("Disconnect any associated connections and delete selected registrations?"),
                 QMessageBox::No))
        return;
    // The row after the deleted ones is selected then, so the row commands go on working.
    const int next = *std::min_element(rows.cbegin(), rows.cend());
    // Rows move as others are deleted; what they stand for does not.
    QList<TvnRegistration*> registrations;
    QList<int> unloaded;
    for (int row : rows) {
        if (TvnRegistration* registration = RegistrationAt(row))
            registrations << registration;
        else
            unloaded << UnloadedIndexAt(row);
    }
    for (TvnRegistration* registration : registrations)
        DeleteRegistration(registration);
    // From the last to the first, so the positions still to come stay valid.
    std::sort(unloaded.begin(), unloaded.end(), std::greater<int>());
    for (int index : unloaded)
        DeleteUnloaded(index);
    if (mtRegistrations->rowCount() > 0)
        dgRegistrations->setCurrentRow(qMin(next, mtRegistrations->rowCount() - 1));
    FitColumns();
}

void TLoginForm::DeleteRegistration(TvnRegistration* registration) {
    TvnApplication& app = AppObject();
    // Disconnects one at a time until none are left, for example 3, 2, 1, 0. If a Disconnect
    // leaves the count unchanged, the loop throws instead of spinning; registrations deleted
    // before that one stay deleted.
    for (int count = app.ConnectionCount(registration); count > 0;) {
        app.Disconnect(registration);
        const int left = app.ConnectionCount(registration);
        // Connections keep pointing at their registration: it must outlive every one of them.
        if (left >= count)
            throw Exception(
                tr("The connections of \"%1\" could not be closed").arg(registration->Name));
        count = left;
    }
    // The rows are found while the pointer is still valid and deleted from the last to the first,
    // so the remaining row numbers still hold.
    const QList<int> rows =
        mtRegistrations->findRows([&](int row) { return RegistrationAt(row) == registration; });
    app.Registrations().Remove(registration);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        mtRegistrations->deleteRow(*it);
}

void TLoginForm::DeleteUnloaded(int index) {
    AppObject().Registrations().DeleteUnloaded(index);
    // Walks backwards so that deleting a row does not skip the one after it. With indexes 0, 1 and
    // 2, deleting 1 removes its row and renumbers 2 to 1; loaded rows give -1 and are untouched.
    for (int row = mtRegistrations->rowCount() - 1; row >= 0; --row) {
        const int rowIndex = UnloadedIndexAt(row);
        if (rowIndex == index)
            mtRegistrations->deleteRow(row);
        else if (rowIndex > index)
            mtRegistrations->setValue(row, FieldUnloaded, rowIndex - 1);
    }
}

void TLoginForm::done(int result) {
    // Every way of closing ends here; a failed save is reported and the dialog still closes.
    RunGuarded([] {
        TvnApplication& app = AppObject();
        // The registrations are saved whether the dialog was accepted or rejected.
        SaveRegistrations(app.Storage(), app.Registrations(), app.Vault());
    });
    QDialog::done(result);
}

void TLoginForm::showEvent(QShowEvent* event) {
    // The flag keeps the version from being appended again each time the dialog is shown.
    if (!m_versionShown) {
        m_versionShown = true;
        // A release build has no special-build name: no blank is left at the end for it.
        setWindowTitle(windowTitle() + QLatin1Char(' ') +
                       tr("Version %1 %2").arg(ProgramVersion(), ProgramSpecialBuild()).trimmed());
    }
    QDialog::showEvent(event);
}

TvnConnection* ShowConnectDialog() {
    // The dialog is parented to the active window and lives on the stack, so its connection is
    // read before it is destroyed.
    TLoginForm form(QApplication::activeWindow());
    if (Dialogs().exec(form) != QDialog::Accepted)
        return nullptr;
    return form.Connection();
}

} // namespace vorn

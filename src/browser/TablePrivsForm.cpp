/*
 * Shows which of five privileges each database user and role holds on one table, as a read-only
 * grid of Yes and No cells. The constructor builds the grid and the three mode buttons but fills
 * nothing. Load clears the grid and adds a row per principal through AddRow, which reads that
 * principal's permissions and ORs their privilege bits into one mask. Switching a mode button
 * reloads the grid.
 */
#include "browser/TablePrivsForm.h"

#include "app/ErrorHandler.h"
#include "server/Database.h"
#include "server/DatabaseRole.h"
#include "server/EnumerationColumns.h"
#include "server/Table.h"
#include "server/User.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace vorn {

namespace {

// Ties a column caption to the privilege bit that turns its cell to Yes.
struct PrivilegeColumn {
    const char* caption;
    int bit;
};

// The grid's privilege columns, in their order.
constexpr std::array<PrivilegeColumn, 5> kColumns{{{"Select", Privilege::Select},
                                                   {"Delete", Privilege::Delete},
                                                   {"Insert", Privilege::Insert},
                                                   {"Update", Privilege::Update},
                                                   {"Refs", Privilege::References}}};

} // namespace

TTablePrivsForm::TTablePrivsForm(std::shared_ptr<vorn::Database> database,
                                 std::shared_ptr<Table> table, QWidget* parent)
    : QDialog(parent)
    , m_database(std::move(database))
    , m_table(std::move(table)) {
    setObjectName(QStringLiteral("TablePrivsForm"));
    setWindowTitle(tr("Table Privileges") + QStringLiteral(" - ") + m_table->Owner() +
                   QLatin1Char('.') + m_table->Name());
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    rbRoles = new QRadioButton(tr("Show Roles"), this);
    rbUsers = new QRadioButton(tr("Show Users"), this);
    rbRolesAndUsers = new QRadioButton(tr("Show Roles and Users"), this);
    // This button is checked before the toggled signals are connected, so building the dialog
    // loads nothing and the caller must call Load.
    rbRolesAndUsers->setChecked(true);
    top->addWidget(rbRoles);
    top->addWidget(rbUsers);
    top->addWidget(rbRolesAndUsers);
    top->addStretch();
    layout->addLayout(top);

    // Column 0 holds the principal's name, and columns 1 to 5 follow kColumns in order.
    Grid = new QTableWidget(0, 1 + static_cast<int>(kColumns.size()), this);
    QStringList headers{tr("User/Role")};
    for (const PrivilegeColumn& column : kColumns)
        headers << tr(column.caption);
    Grid->setHorizontalHeaderLabels(headers);
    Grid->verticalHeader()->setVisible(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < Grid->columnCount(); ++c)
        Grid->setColumnWidth(c, 60);
    layout->addWidget(Grid, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const auto reload = [this](Show mode) {
        // Toggling fires for the button turned off as well as the one turned on; only the newly
        // checked one reloads, so each switch loads once.
        return Guarded([this, mode](bool checked) {
            if (checked)
                Load(mode);
        });
    };
    connect(rbRoles, &QRadioButton::toggled, this, reload(Show::Roles));
    connect(rbUsers, &QRadioButton::toggled, this, reload(Show::Users));
    connect(rbRolesAndUsers, &QRadioButton::toggled, this, reload(Show::RolesAndUsers));
    resize(560, 380);
}

void TTablePrivsForm::Load(Show mode) {
    // Painting stays off while rows are added and is turned back on before any error is shown, so
    // the full grid sits behind the error message.
    Grid->setUpdatesEnabled(false);
    Grid->setRowCount(0);
    std::exception_ptr firstError;
    // Roles mode skips users and Users mode skips roles; RolesAndUsers adds users first, then
    // roles.
    if (mode != Show::Roles)
        for (const auto& user : m_database->Users())
            AddRow(user->Name(), firstError);
    if (mode != Show::Users)
        for (const auto& role : m_database->DatabaseRoles())
            AddRow(role->Name(), firstError);
    Grid->setUpdatesEnabled(true);
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
    if (firstError)
        HandleException(firstError);
}

void TTablePrivsForm::AddRow(const QString& name, std::exception_ptr& firstError) {
    const int row = Grid->rowCount();
    // The row and its name go in before the permissions are read, so a principal whose read fails
    // still appears.
    Grid->insertRow(row);
    Grid->setItem(row, 0, new QTableWidgetItem(name));
    int held = 0;
    try {
        const QueryResults permissions = m_table->ListPermissions(63, name);
        // Rows count from 1, and each permission row adds its bit: rows carrying the Select and
        // Update bits give a mask in which the Select and Update cells read Yes and the other
        // three No.
        for (int r = 1; r <= permissions.Rows(); ++r)
            held |=
                static_cast<int>(permissions.GetColumnLong(r, PermissionsColumns::PrivilegeBit));
    } catch (...) {
        // Unknown is not "No": the row stays, its cells empty.
        if (!firstError)
            firstError = std::current_exception();
        return;
    }
    for (int c = 0; c < static_cast<int>(kColumns.size()); ++c) {
        const bool yes = (held & kColumns[c].bit) != 0;
        auto* item = new QTableWidgetItem(yes ? tr("Yes") : tr("No"));
        if (yes) {
            item->setBackground(QColor(0x00, 0xFF, 0xFF));
            item->setForeground(Qt::black);
        }
        Grid->setItem(row, c + 1, item);
    }
}

} // namespace vorn

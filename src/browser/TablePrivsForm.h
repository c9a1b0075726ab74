#pragma once

#include <QDialog>
#include <memory>

class QRadioButton;
class QTableWidget;

namespace vorn {

class Database;
class Table;

// "Table Privileges": which of SELECT, DELETE, INSERT, UPDATE and REFERENCES each user and role
// of the database holds on one table, users first, then roles. A view: nothing is granted or
// revoked from here.
class TTablePrivsForm : public QDialog {
    Q_OBJECT
public:
    enum class Show { Roles, Users, RolesAndUsers };

    TTablePrivsForm(std::shared_ptr<vorn::Database> database, std::shared_ptr<Table> table,
                    QWidget* parent = nullptr);

    // Refills the grid for the mode; a principal whose permissions cannot be read keeps empty
    // cells, and the first such error is reported once the grid is filled.
    void Load(Show mode);

    // Children, owned by the dialog.
    QRadioButton* rbRoles;
    QRadioButton* rbUsers;
    QRadioButton* rbRolesAndUsers;
    QTableWidget* Grid;

private:
    void AddRow(const QString& name, std::exception_ptr& firstError);

    std::shared_ptr<vorn::Database> m_database;
    std::shared_ptr<Table> m_table;
};

} // namespace vorn

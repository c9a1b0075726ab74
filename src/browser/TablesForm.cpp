/*
 * Lists the database's tables and adds the table commands to the list form: create, export, add
 * constraint, check, rebuild indexes, compile dependencies, drop, truncate and a privileges view.
 * Each bulk command reads the current selection and returns at once when it is empty. The server
 * work then runs under the SQL wait cursor.
 */
#include "browser/TablesForm.h"

#include "browser/FillFactorForm.h"
#include "browser/TablePrivsForm.h"
#include "server/BulkRoutines.h"
#include "server/Table.h"
#include "widgets/Dialogs.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QToolBar>

namespace vorn {

TDMOTablesForm::TDMOTablesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnTable, tr("Tables"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create table"), tr("Create table"), QStringLiteral("Table"),
              DialogUse::CreateWithOwner);
    AddDialog(tr("E&xport data"), tr("Export data"), QStringLiteral("Export Parameters"),
              DialogUse::Selection);
    // The privileges action keeps its menu entry; only its toolbar button is hidden.
    QAction* privileges =
        AddAction(tr("Edit &privileges"), tr("Edit privileges"), [this] { ShowPrivileges(); });
    // In the pop-up menu only: the toolbar stays short.
    ToolBar->widgetForAction(privileges)->setVisible(false);
    AddDialog(tr("Add c&onstraint"), tr("Add constraint to selected tables"),
              QStringLiteral("Check Constraint"), DialogUse::Selection);
    AddAction(tr("Chec&k table"), tr("Check table"), [this] { CheckSelectedTables(); });
    AddAction(tr("&Rebuild indexes"), tr("Rebuild all indexes"),
              [this] { RebuildSelectedIndexes(); });
    AddAction(tr("Co&mpile dependencies"), tr("Compile dependencies"),
              [this] { CompileDependencies(); });
    AddSeparator();
    AddDrop(tr("&Drop table"), tr("Drop table"), tr("Drop selected tables?"), false);
    AddAction(tr("&Truncate tables"), tr("Truncate tables (removes all data)"),
              [this] { TruncateSelectedTables(); });
    AddSeparator();
    AddDetach();
}

TBrowserLSParentForm* TDMOTablesForm::NewInstance(QWidget* owner, bool asMDIChild) const {
    return new TDMOTablesForm(owner, asMDIChild);
}

void TDMOTablesForm::CheckSelectedTables() {
    const ServerObjectList& tables = CollectSelection();
    if (tables.isEmpty())
        return;
    WaitCursor wait(WaitCursor::SqlWait);
    // Reports are joined and trimmed so that whitespace alone counts as nothing to copy; the
    // message below is shown either way.
    const QStringList reports = CheckTables(tables);
    // Healthy tables report nothing; the clipboard keeps what it held then.
    if (!reports.join(QString()).trimmed().isEmpty())
        QApplication::clipboard()->setText(ClipboardText(reports));
    ShowMessage(tr("Results of CHECKTABLE copied to clipboard"));
}

void TDMOTablesForm::RebuildSelectedIndexes() {
    const ServerObjectList& tables = CollectSelection();
    // The confirmation comes before the fill factor dialog, so declining skips that dialog too.
    if (tables.isEmpty() || !Confirm(tr("Rebuild all indexes on selected tables?")))
        return;
    TFillFactorForm dialog(this);
    // Cancelling the fill factor rebuilds nothing, and says nothing either.
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    {
        // The wait cursor ends with this block, before the message box opens.
        WaitCursor wait(WaitCursor::SqlWait);
        RebuildIndexes(tables, dialog.FillFactor());
    }
    ShowMessage(tr("Indexes rebuilt"));
}

void TDMOTablesForm::CompileDependencies() {
    const ServerObjectList& tables = CollectSelection();
    if (tables.isEmpty())
        return;
    {
        // As in RebuildSelectedIndexes, the wait cursor ends with this block, before the message.
        WaitCursor wait(WaitCursor::SqlWait);
        for (const auto& table : tables)
            As<Table>(table, ObjectKind::Table).RecompileReferences();
    }
    ShowMessage(tr("Dependencies will now be recompiled prior to their next execution"));
}

void TDMOTablesForm::TruncateSelectedTables() {
    const ServerObjectList& tables = CollectSelection();
    // This is the only confirmation here that is given QMessageBox::No, and no message follows the
    // truncate.
    if (tables.isEmpty() || !Confirm(tr("Truncate selected tables?"), QMessageBox::No))
        return;
    WaitCursor wait(WaitCursor::SqlWait);
    for (const auto& table : tables)
        As<Table>(table, ObjectKind::Table).TruncateData();
}

void TDMOTablesForm::ShowPrivileges() {
    // Only the first selected table is shown, and only when the form has a database to list users
    // and roles from.
    const ServerObjectList& tables = CollectSelection();
    if (tables.isEmpty() || !Database())
        return;
    As<Table>(tables.first(), ObjectKind::Table);
    TTablePrivsForm dialog(Database(), std::static_pointer_cast<Table>(tables.first()), this);
    // The dialog loads nothing on its own, so the grid is filled here with both users and roles
    // before it opens.
    dialog.Load(TTablePrivsForm::Show::RolesAndUsers);
    Dialogs().exec(dialog);
}

} // namespace vorn

#include "browser/ListPanes.h"

#include "app/PwdForm.h"
#include "browser/AlterFileGroupForm.h"
#include "browser/ShrinkLogFilesForm.h"
#include "browser/TablesForm.h"
#include "server/BulkRoutines.h"
#include "server/Database.h"
#include "server/FileGroup.h"
#include "server/LogFile.h"
#include "server/Login.h"
#include "widgets/Dialogs.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QHash>

namespace vorn {

TDMOViewsForm::TDMOViewsForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnView, tr("Views"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create View"), tr("Create view"), QStringLiteral("View"),
              DialogUse::CreateWithOwner);
    AddDialog(tr("&Alter View"), tr("Alter View"), QStringLiteral("View"), DialogUse::Alter);
    AddDialog(tr("E&xport Data"), tr("Export Data"), QStringLiteral("Export Parameters"),
              DialogUse::Selection);
    AddDrop(tr("&Drop Views"), tr("Drop View"), tr("Drop selected views?"), false);
    AddSeparator();
    AddDetach(QString());
}

TDMOStoredProcsForm::TDMOStoredProcsForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnStoredProc, tr("Stored Procedures"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Stored Proc"), tr("Create stored procedure"),
              QStringLiteral("Stored Procedure"), DialogUse::CreateWithOwner);
    AddDialog(tr("&Alter Proc"), tr("Alter Stored Procedure"), QStringLiteral("Stored Procedure"),
              DialogUse::Alter);
    AddDrop(tr("&Drop Proc"), tr("Drop Stored Procedure"), tr("Drop selected procedures?"), false);
    AddSeparator();
    AddDetach();
}

TDMOUsersForm::TDMOUsersForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnUser, tr("Users"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create User"), tr("Create User"), QStringLiteral("User"),
              DialogUse::CreateInDatabase);
    AddDrop(tr("&Drop Users"), tr("Drop Users"), tr("Drop selected users?"), false);
    AddSeparator();
    AddDetach();
}

TDMOUserDefinedDatatypesForm::TDMOUserDefinedDatatypesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnUserDatatype, tr("User Datatypes"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Datatype"), tr("Create datatype"), QStringLiteral("User Datatype"),
              DialogUse::CreateWithDefaultOwner);
    NeedsFocusedRow(AddDialog(tr("&Alter Datatype"), tr("Alter Datatype"),
                              QStringLiteral("User Datatype"), DialogUse::Alter));
    AddDrop(tr("&Drop Datatypes"), tr("Drop Datatype"), tr("Drop selected datatypes?"), true);
    AddSeparator();
    AddDetach();
}

TDMOSysDatatypesForm::TDMOSysDatatypesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnSystemDatatype, tr("System Datatypes"), owner, asMDIChild) {
    AddDetach();
}

TDMODefaultsForm::TDMODefaultsForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnDefault, tr("Defaults"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Default"), tr("Create default"), QStringLiteral("Default"),
              DialogUse::CreateWithOwner);
    AddDrop(tr("&Drop Defaults"), tr("Drop Default"), tr("Drop selected defaults?"), false);
    AddSeparator();
    AddDetach();
}

TDMORulesForm::TDMORulesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnRule, tr("Rules"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Rule"), tr("Create rule"), QStringLiteral("Rule"),
              DialogUse::CreateWithDefaultOwner);
    AddDrop(tr("&Drop Rules"), tr("Drop Rule"), tr("Drop selected rules?"), false);
    AddSeparator();
    AddDetach();
}

TDMORolesForm::TDMORolesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnRole, tr("Roles"), owner, asMDIChild) {
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Role"), tr("Create role"), QStringLiteral("Role"),
              DialogUse::CreateInDatabase);
    AddDrop(tr("&Drop Role"), tr("Drop Role"), tr("Drop selected roles?"), true);
    AddSeparator();
    AddDetach();
}

TDMOLoginForm::TDMOLoginForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnLogin, tr("Logins"), owner, asMDIChild) {
    DefaultWidth = 336;
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Login"), tr("Create login"), QStringLiteral("Login"),
              DialogUse::CreateOnServer);
    AddDialog(tr("&Alter Login"), tr("Alter login"), QStringLiteral("Login"), DialogUse::Alter);
    AddDrop(tr("&Drop Logins"), tr("Drop selected logins"), tr("Drop selected logins?"), true);
    AddSeparator();
    AddAction(tr("Change &Password"), tr("Change password"), [this] { ChangePassword(); });
    AddSeparator();
    AddDetach(QString());
}

void TDMOLoginForm::ChangePassword() {
    const ServerObjectList& logins = CollectSelection();
    if (logins.isEmpty() || !Database())
        return;
    Login& login = As<Login>(logins.first(), ObjectKind::Login);
    if (!ChangeLoginPasswordAllowed(login)) {
        ShowMessage(ChangeLoginPasswordRefusal());
        return;
    }
    TPwdForm dialog(this);
    dialog.SetUserFixed(true);
    dialog.SetUser(login.GetUserName(Database()->Name()));
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    WaitCursor wait(WaitCursor::SqlWait);
    login.SetPassword(QString(), dialog.Password());
}

TDMOLogFilesForm::TDMOLogFilesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnLogFile, tr("Log Files"), owner, asMDIChild) {
    AddDialog(tr("&Create Log File"), tr("Create Log File"), QStringLiteral("Log File"),
              DialogUse::CreateInDatabase);
    NeedsFocusedRow(
        AddAction(tr("&Shrink Log File"), tr("Shrink Log Files"), [this] { ShrinkLogFiles(); }));
    AddSeparator();
    AddDetach();
}

void TDMOLogFilesForm::ShrinkLogFiles() {
    const ServerObjectList& files = CollectSelection();
    if (files.isEmpty())
        return;
    TShrinkLogFilesForm dialog(this);
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    {
        WaitCursor wait(WaitCursor::SqlWait);
        for (const auto& file : files)
            As<LogFile>(file, ObjectKind::LogFile)
                .Shrink(dialog.NewSize(), dialog.TruncateMethod());
    }
    RefreshList();
}

TDMODatabasesForm::TDMODatabasesForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnDatabase, tr("Databases"), owner, asMDIChild) {
    DefaultWidth = 336;
    AddCopyScripts();
    AddSeparator();
    AddDialog(tr("&Create Database"), tr("Create database"), QStringLiteral("Database"),
              DialogUse::CreateOnServer);
    AddDialog(tr("&Alter Database"), tr("Alter database"), QStringLiteral("Database"),
              DialogUse::Alter);
    AddDrop(tr("&Drop Database"), tr("Drop selected databases"), tr("Drop selected databases?"),
            true);
    AddSeparator();
    AddDetach();
}

TDMOFileGroupsForm::TDMOFileGroupsForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnFileGroup, tr("Filegroups"), owner, asMDIChild) {
    AddDialog(tr("&Create Filegroup"), tr("Create Filegroup"), QStringLiteral("File Group"),
              DialogUse::CreateInDatabase);
    AddAction(tr("&Alter Filegroup"), tr("Alter Filegroup"), [this] { AlterFileGroup(); });
    AddDrop(tr("&Drop Filegroups"), tr("Drop Filegroup"), tr("Drop selected file groups?"), false);
    AddSeparator();
    AddAction(tr("C&heck Filegroup"), tr("Check Filegroup"), [this] { CheckFileGroup(false); });
    AddAction(tr("Chec&k Filegroup (data only)"), tr("Check Filegroup (data only)"),
              [this] { CheckFileGroup(true); });
    AddSeparator();
    AddDetach();
}

void TDMOFileGroupsForm::AlterFileGroup() {
    const ServerObjectList& groups = CollectSelection();
    if (groups.isEmpty())
        return;
    FileGroup& group = As<FileGroup>(groups.first(), ObjectKind::FileGroup);
    TAlterFileGroupForm dialog(this);
    dialog.chkDefault->setChecked(group.IsDefault());
    dialog.chkReadOnly->setChecked(group.ReadOnly());
    if (Dialogs().exec(dialog) != QDialog::Accepted)
        return;
    {
        WaitCursor wait(WaitCursor::SqlWait);
        group.SetIsDefault(dialog.chkDefault->isChecked());
        group.SetReadOnly(dialog.chkReadOnly->isChecked());
    }
    RefreshPropertyPane();
}

void TDMOFileGroupsForm::CheckFileGroup(bool dataOnly) {
    const ServerObjectList& groups = CollectSelection();
    if (groups.isEmpty())
        return;
    QString report;
    {
        WaitCursor wait(WaitCursor::SqlWait);
        report = As<FileGroup>(groups.first(), ObjectKind::FileGroup).CheckFileGroup(dataOnly);
    }
    ShowMessage(report.trimmed().isEmpty() ? tr("No errors") : report);
}

TDMOFullTextCatalogsForm::TDMOFullTextCatalogsForm(QWidget* owner, bool asMDIChild)
    : TDMOListForm(dnFullText, tr("Full Text Catalogs"), owner, asMDIChild) {
    AddDetach();
}

namespace {

template <typename T> TBrowserLSParentForm* Make(QWidget* owner, bool asMDIChild) {
    return new T(owner, asMDIChild);
}

using ListPaneFactory = TBrowserLSParentForm* (*)(QWidget*, bool);

// The list pane class of each browser kind.
const QHash<int, ListPaneFactory>& ListPaneClasses() {
    static const QHash<int, ListPaneFactory> classes{
        {dnTable, &Make<TDMOTablesForm>},
        {dnView, &Make<TDMOViewsForm>},
        {dnStoredProc, &Make<TDMOStoredProcsForm>},
        {dnUser, &Make<TDMOUsersForm>},
        {dnUserDatatype, &Make<TDMOUserDefinedDatatypesForm>},
        {dnSystemDatatype, &Make<TDMOSysDatatypesForm>},
        {dnDefault, &Make<TDMODefaultsForm>},
        {dnRule, &Make<TDMORulesForm>},
        {dnRole, &Make<TDMORolesForm>},
        {dnLogin, &Make<TDMOLoginForm>},
        {dnLogFile, &Make<TDMOLogFilesForm>},
        {dnDatabase, &Make<TDMODatabasesForm>},
        {dnFileGroup, &Make<TDMOFileGroupsForm>},
        {dnFullText, &Make<TDMOFullTextCatalogsForm>},
    };
    return classes;
}

} // namespace

TBrowserLSParentForm* ListPaneFor(TDBNodeType kind, QWidget* owner, bool asMDIChild) {
    const ListPaneFactory factory = ListPaneClasses().value(kind);
    return factory ? factory(owner, asMDIChild) : nullptr;
}

} // namespace vorn

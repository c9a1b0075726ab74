#pragma once

#include "browser/ListForm.h"

// The list panes of the kinds other than tables: each lists its kind and adds its actions to
// the common ones; their behaviour lives in the common builders and in a few kind operations.
namespace vorn {

// The views.
class TDMOViewsForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOViewsForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOViewsForm(owner, asMDIChild);
    }
};

// The stored procedures.
class TDMOStoredProcsForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOStoredProcsForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOStoredProcsForm(owner, asMDIChild);
    }
};

// The users.
class TDMOUsersForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOUsersForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOUsersForm(owner, asMDIChild);
    }
};

// The user-defined datatypes.
class TDMOUserDefinedDatatypesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOUserDefinedDatatypesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOUserDefinedDatatypesForm(owner, asMDIChild);
    }
};

// The system datatypes.
class TDMOSysDatatypesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOSysDatatypesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOSysDatatypesForm(owner, asMDIChild);
    }
};

// The defaults.
class TDMODefaultsForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMODefaultsForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMODefaultsForm(owner, asMDIChild);
    }
};

// The rules.
class TDMORulesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMORulesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMORulesForm(owner, asMDIChild);
    }
};

// The database roles.
class TDMORolesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMORolesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMORolesForm(owner, asMDIChild);
    }
};

// The logins of the server.
class TDMOLoginForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOLoginForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOLoginForm(owner, asMDIChild);
    }

private:
    void ChangePassword();
};

// The log files of the transaction log.
class TDMOLogFilesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOLogFilesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOLogFilesForm(owner, asMDIChild);
    }

private:
    void ShrinkLogFiles();
};

// The databases of the server.
class TDMODatabasesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMODatabasesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMODatabasesForm(owner, asMDIChild);
    }
};

// The filegroups.
class TDMOFileGroupsForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOFileGroupsForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOFileGroupsForm(owner, asMDIChild);
    }

private:
    void AlterFileGroup();
    void CheckFileGroup(bool dataOnly);
};

// The full-text catalogs.
class TDMOFullTextCatalogsForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOFullTextCatalogsForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override {
        return new TDMOFullTextCatalogsForm(owner, asMDIChild);
    }
};

// A new list pane of the kind's class (one of the fourteen browser kinds); null for others.
TBrowserLSParentForm* ListPaneFor(TDBNodeType kind, QWidget* owner, bool asMDIChild);

} // namespace vorn

#pragma once

#include "browser/ListForm.h"

namespace vorn {

// The tables of the database, with the bulk operations on tables: check, rebuild indexes,
// compile dependencies, truncate, and the privileges view.
class TDMOTablesForm : public TDMOListForm {
    Q_OBJECT
public:
    TDMOTablesForm(QWidget* owner, bool asMDIChild);

protected:
    TBrowserLSParentForm* NewInstance(QWidget* owner, bool asMDIChild) const override;

private:
    void CheckSelectedTables();
    void RebuildSelectedIndexes();
    void CompileDependencies();
    void TruncateSelectedTables();
    void ShowPrivileges();
};

} // namespace vorn

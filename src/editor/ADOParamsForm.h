#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace vorn {

class TDataGrid;
class TMemTable;

// "Parameters": asks for the values of a query's parameters, one row each with its name, its
// type and an editable value. OK refuses while a value is empty ("Parameter value missing") and
// stays open with what was typed.
class TADOParamsForm : public QDialog {
    Q_OBJECT
public:
    explicit TADOParamsForm(QWidget* parent = nullptr);

    // One row per parameter, in order; the values empty.
    void SetParameters(const QStringList& names, const QString& typeName);
    // The values typed, in the order of the rows.
    QStringList Values() const;

    TMemTable* mtParams; // owned: Name, Type, Value
    TDataGrid* dgParams;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void okClicked();
};

// Asks for the values of the named parameters of a query through the dialog seam; true (with
// the values, in the order of names) when the statement may run. No names: true at once.
bool PromptForParameters(const QStringList& names, QVariantList& values);

} // namespace vorn

#include "editor/ADOParamsForm.h"

#include "widgets/DataGrid.h"
#include "widgets/Dialogs.h"
#include "widgets/MemTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

TADOParamsForm::TADOParamsForm(QWidget* parent)
    : QDialog(parent)
    , mtParams(new TMemTable(this))
    , dgParams(new TDataGrid(this))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("ADOParamsForm"));
    setWindowTitle(tr("Parameters"));
    dgParams->setObjectName(QStringLiteral("dgParams"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    mtParams->addField(TMemTable::Field(QStringLiteral("Name")).withSize(50));
    mtParams->addField(TMemTable::Field(QStringLiteral("Type")).withSize(30));
    mtParams->addField(TMemTable::Field(QStringLiteral("Value")).withSize(500).asEditable());
    dgParams->setModel(mtParams);
    dgParams->setSelectionBehavior(QAbstractItemView::SelectItems);
    dgParams->setSelectionMode(QAbstractItemView::SingleSelection);
    dgParams->setEditTriggers(QAbstractItemView::AllEditTriggers);
    dgParams->setFieldWidth(QStringLiteral("Name"), 144);
    dgParams->setFieldWidth(QStringLiteral("Type"), 97);
    dgParams->horizontalHeader()->setStretchLastSection(true);

    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dgParams, 1);
    layout->addLayout(buttons);
    setFixedSize(420, 240);

    connect(btnOK, &QPushButton::clicked, this, &TADOParamsForm::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TADOParamsForm::SetParameters(const QStringList& names, const QString& typeName) {
    mtParams->clear();
    for (const QString& name : names)
        mtParams->appendRow(QVariantList{name, typeName, QString()});
    if (!names.isEmpty())
        dgParams->setCurrentIndex(mtParams->index(0, 2));
}

QStringList TADOParamsForm::Values() const {
    QStringList values;
    for (int row = 0; row < mtParams->rowCount(); ++row)
        values << mtParams->value(row, QStringLiteral("Value")).toString();
    return values;
}

void TADOParamsForm::okClicked() {
    dgParams->postEdit();
    for (const QString& value : Values()) {
        if (value.isEmpty()) {
            ShowWarning(tr("Parameter value missing"));
            return;
        }
    }
    accept();
}

bool PromptForParameters(const QStringList& names, QVariantList& values) {
    values.clear();
    if (names.isEmpty())
        return true;
    TADOParamsForm form;
    // Values travel as text; the server converts them where the statement uses them.
    form.SetParameters(names, TADOParamsForm::tr("String"));
    if (Dialogs().exec(form) != QDialog::Accepted)
        return false;
    for (const QString& value : form.Values())
        values << value;
    return true;
}

} // namespace vorn

/*
 * Builds the Alter Filegroup dialog: a group with the Default and Read Only check boxes above OK
 * and Cancel, which end it through accept and reject; the caller reads the boxes afterwards.
 */
#include "browser/AlterFileGroupForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

TAlterFileGroupForm::TAlterFileGroupForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AlterFileGroupForm"));
    setWindowTitle(tr("Alter Filegroup"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    chkDefault = new QCheckBox(tr("&Default"), group);
    chkReadOnly = new QCheckBox(tr("&Read Only"), group);
    groupLayout->addWidget(chkDefault);
    groupLayout->addWidget(chkReadOnly);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK is the default button, so Enter accepts.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fixed at the layout's natural size, with a width of at least 240 pixels; the height is the
    // hint's own.
    setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

} // namespace vorn

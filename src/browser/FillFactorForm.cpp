#include "browser/FillFactorForm.h"

#include "widgets/ControlEnabling.h"
#include "widgets/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vorn {

TFillFactorForm::TFillFactorForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FillFactorForm"));
    setWindowTitle(tr("Rebuild Table Indexes"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("The fill factor controls index storage densities used when "
                               "clustered indexes are rebuilt"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* group = new QGroupBox(tr("Fill Factor"), this);
    auto* groupLayout = new QVBoxLayout(group);
    chkUseExisting = new QCheckBox(tr("&Use existing fill factor"), group);
    chkUseExisting->setChecked(true);
    groupLayout->addWidget(chkUseExisting);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("&Index storage density:"), group);
    seDensity = new QSpinBox(group);
    // The box takes any small number, so a density out of range is refused in words on OK
    // rather than silently kept at the old value.
    seDensity->setRange(0, 999);
    seDensity->setValue(50);
    label->setBuddy(seDensity);
    row->addWidget(label);
    row->addWidget(seDensity);
    row->addStretch();
    groupLayout->addLayout(row);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFillFactorForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(chkUseExisting, &QCheckBox::toggled, this, [this] { UpdateDensity(); });
    UpdateDensity();
    setFixedWidth(sizeHint().width() + 40);
}

int TFillFactorForm::FillFactor() const {
    return chkUseExisting->isChecked() ? 0 : seDensity->value();
}

void TFillFactorForm::UpdateDensity() {
    SetControlEnabled(seDensity, !chkUseExisting->isChecked(), false);
}

void TFillFactorForm::accept() {
    if (!chkUseExisting->isChecked() && (seDensity->value() < 1 || seDensity->value() > 100)) {
        ShowWarning(tr("Index storage density must be between 1 and 100"));
        seDensity->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace vorn

/*
 * Asks how to shrink log files: to the smallest possible size or to a size in megabytes, with one
 * of four truncate methods, each explained beneath the list. The caller reads NewSize and
 * TruncateMethod after acceptance. accept refuses to close while Size is chosen without a valid
 * number.
 */
#include "browser/ShrinkLogFilesForm.h"

#include "widgets/ControlEnabling.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vorn {

namespace {

// One text per combo item, in the order the constructor adds the items. QT_TRANSLATE_NOOP marks
// them under the class context, so tr() finds their translations at display time.
const char* const kMethodTexts[] = {
    QT_TRANSLATE_NOOP("vorn::TShrinkLogFilesForm",
                      "Data in pages located at the end of the file is moved to pages earlier "
                      "in the file. File is truncated to reflect allocated space."),
    QT_TRANSLATE_NOOP("vorn::TShrinkLogFilesForm",
                      "Data in pages located at the end of the file is moved to pages earlier "
                      "in the file."),
    QT_TRANSLATE_NOOP("vorn::TShrinkLogFilesForm",
                      "Data distribution is not affected. File is truncated to reflect allocated "
                      "space, recovering free space at the end of any file."),
    QT_TRANSLATE_NOOP("vorn::TShrinkLogFilesForm",
                      "Migrate all data from the referenced file to other files in the same "
                      "filegroup."),
};

} // namespace

TShrinkLogFilesForm::TShrinkLogFilesForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ShrinkLogFilesForm"));
    setWindowTitle(tr("Shrink Log Files"));
    auto* layout = new QVBoxLayout(this);

    auto* sizeGroup = new QGroupBox(tr("Shrink size"), this);
    auto* sizeLayout = new QGridLayout(sizeGroup);
    rbSmallest = new QRadioButton(tr("&Smallest possible"), sizeGroup);
    rbSize = new QRadioButton(tr("Si&ze (MB):"), sizeGroup);
    edSize = new QLineEdit(sizeGroup);
    edSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edSize));
    rbSmallest->setChecked(true);
    sizeLayout->addWidget(rbSmallest, 0, 0, 1, 2);
    sizeLayout->addWidget(rbSize, 1, 0);
    sizeLayout->addWidget(edSize, 1, 1);
    layout->addWidget(sizeGroup);

    auto* methodGroup = new QGroupBox(tr("Truncate method"), this);
    auto* methodLayout = new QVBoxLayout(methodGroup);
    cbMethod = new QComboBox(methodGroup);
    cbMethod->addItems({tr("Truncate"), tr("No Truncate"), tr("Truncate Only"), tr("Empty")});
    lblMethod = new QLabel(methodGroup);
    lblMethod->setWordWrap(true);
    lblMethod->setMinimumHeight(lblMethod->fontMetrics().height() * 3);
    methodLayout->addWidget(cbMethod);
    methodLayout->addWidget(lblMethod);
    layout->addWidget(methodGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TShrinkLogFilesForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both radio buttons share a group box and exclude each other, so rbSmallest's toggled signal
    // fires for a change in either direction.
    connect(rbSmallest, &QRadioButton::toggled, this, [this] { UpdateSize(); });
    connect(cbMethod, &QComboBox::currentIndexChanged, this,
            [this](int index) { lblMethod->setText(tr(kMethodTexts[qBound(0, index, 3)])); });
    // Set directly, because addItems already made index 0 current before the connection existed.
    lblMethod->setText(tr(kMethodTexts[0]));
    UpdateSize();
    setFixedWidth(360);
}

void TShrinkLogFilesForm::UpdateSize() {
    const bool bySize = rbSize->isChecked();
    // Leaving the Size option drops the typed number, so choosing Size again starts with an empty
    // field.
    if (!bySize)
        edSize->clear();
    SetControlEnabled(edSize, bySize, false);
}

int TShrinkLogFilesForm::NewSize() const {
    // Returns -1 for smallest possible; otherwise the typed number, or 0 when the field is empty.
    return rbSmallest->isChecked() ? -1 : edSize->text().toInt();
}

int TShrinkLogFilesForm::TruncateMethod() const {
    // The index follows the combo order: 0 Truncate, 1 No Truncate, 2 Truncate Only, 3 Empty.
    return cbMethod->currentIndex();
}

void TShrinkLogFilesForm::accept() {
    if (rbSize->isChecked()) {
        bool ok = false;
        // toInt fails on an empty field, so choosing Size and typing nothing shows the warning.
        const int size = edSize->text().toInt(&ok);
        if (!ok || size < 0) {
            ShowWarning(tr("Enter the size to shrink to as a whole number of megabytes, or "
                           "choose \"Smallest possible\"."));
            edSize->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace vorn

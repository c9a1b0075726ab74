#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;

namespace vorn {

// "Rebuild Table Indexes": asks for the fill factor the indexes of the selected tables are
// rebuilt with.
class TFillFactorForm : public QDialog {
    Q_OBJECT
public:
    explicit TFillFactorForm(QWidget* parent = nullptr);

    // 0 (each index keeps its own) while "Use existing fill factor" is checked, else the density.
    int FillFactor() const;

    QCheckBox* chkUseExisting; // owned by the dialog
    QSpinBox* seDensity;       // owned by the dialog

    void accept() override;

private:
    void UpdateDensity();
};

} // namespace vorn

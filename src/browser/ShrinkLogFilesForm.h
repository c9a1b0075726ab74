#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vorn {

// "Shrink Log Files": the size to shrink the selected log files to and the truncate method.
// The dialog changes nothing itself; its caller shrinks each file with what it gives.
class TShrinkLogFilesForm : public QDialog {
    Q_OBJECT
public:
    explicit TShrinkLogFilesForm(QWidget* parent = nullptr);

    // -1 for "Smallest possible", else the megabytes typed (the dialog accepts only a number).
    int NewSize() const;
    // 0 Truncate, 1 No Truncate, 2 Truncate Only, 3 Empty.
    int TruncateMethod() const;

    // Children, owned by the dialog.
    QRadioButton* rbSmallest;
    QRadioButton* rbSize;
    QLineEdit* edSize;
    QComboBox* cbMethod;
    QLabel* lblMethod;

    void accept() override;

private:
    void UpdateSize();
};

} // namespace vorn

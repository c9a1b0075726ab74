#pragma once

#include <QDialog>

class QCheckBox;

namespace vorn {

// "Alter Filegroup": whether the filegroup is the database's default and whether it is
// read-only. Its caller fills the boxes and writes them back.
class TAlterFileGroupForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlterFileGroupForm(QWidget* parent = nullptr);

    QCheckBox* chkDefault;  // owned by the dialog
    QCheckBox* chkReadOnly; // owned by the dialog
};

} // namespace vorn

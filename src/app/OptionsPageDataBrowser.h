#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;

namespace vorn {

class TOptionsPageColorBox;
class TSuperEdit;
class TvnStorage;

// The Options dialog's DataBrowser page: the row limit of a table's Data tab and how system
// objects are listed.
class TOptionsPageDataBrowser : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPageDataBrowser(QWidget* parent = nullptr);

    void Load(const TvnStorage& storage);
    // The message that keeps the dialog open, or an empty text.
    QString ValidationMessage() const;
    // Raises EConvertError when "Rows" holds no number; the values before it are stored by then.
    void Store(TvnStorage& storage) const;

    // Children, owned by the page.
    QGroupBox* gbDataTab;
    QCheckBox* cbGridLimit;
    QLabel* lbRows;
    TSuperEdit* seRows;
    QGroupBox* gbSystemObjects;
    QCheckBox* cbIncludeSysObjects;
    QCheckBox* cbColorSysObjects;
    QLabel* lbColor;
    TOptionsPageColorBox* cbxSysObjectColor;

private:
    // "Rows" follows "Limit rows returned"; the colouring of system objects follows their
    // inclusion, and the colour box follows the colouring box.
    void UpdateEnabling();
};

} // namespace vorn

#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace vorn {

class TvnStorage;

// The Options dialog's General page: which windows open at start-up and which of them gets the
// focus.
class TOptionsPageGeneral : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPageGeneral(QWidget* parent = nullptr);

    void Load(const TvnStorage& storage);
    void Store(TvnStorage& storage) const;

    // Children, owned by the page.
    QGroupBox* gbAutoOpen;
    QCheckBox* cbConnectWindow;
    QCheckBox* cbDataBrowser;
    QCheckBox* cbSqlEditor;
    QComboBox* cbFocus;
};

} // namespace vorn

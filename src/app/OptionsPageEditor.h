#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace vorn {

class TSuperEdit;
class TvnStorage;

// The Options dialog's editor General page: tabs per file, the editor's text behaviour flags
// ("EasyEditSourceOpts", one check box per bit), the key mapping, block indent and tab stops.
class TOptionsPageEditor : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsPageEditor(QWidget* parent = nullptr);

    void Load(const TvnStorage& storage);
    // The first of "Block indent", "Tab stops" that is empty names the message; else empty.
    QString ValidationMessage() const;
    void Store(TvnStorage& storage) const;

    // The flags the check boxes show, as the sum of the bits of the checked ones.
    qint32 EditOptions() const;
    void SetEditOptions(qint32 options);

    // Children, owned by the page.
    QCheckBox* cbSeparateTab;
    QGroupBox* gbEditorOptions;
    // One box per bit of "EasyEditSourceOpts", in bit order (1, 2, 4, ... 512).
    QList<QCheckBox*> OptionBoxes;
    // Boxes shown in their designed state that are neither loaded nor stored (the last one,
    // "Use syntax highlight", hidden).
    QList<QCheckBox*> FixedBoxes;
    QComboBox* cbKeyMapping;
    TSuperEdit* seBlockIndent;
    TSuperEdit* seTabStops;
};

} // namespace vorn

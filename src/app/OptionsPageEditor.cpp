/*
 * Builds the editor General page and converts between its controls and stored settings. Ten check
 * boxes stand for the bits of the edit options value and are read and written only through
 * EditOptions and SetEditOptions. Ten more show fixed states and take no part in Load or Store.
 * The key mapping is kept as its list index, block indent as a number and tab stops as free text.
 */
#include "app/OptionsPageEditor.h"

#include "app/Help.h"
#include "app/OptionsNumberField.h"
#include "core/SettingsKeys.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Captions of the "EasyEditSourceOpts" bits, bit 1 first.
constexpr const char* kOptionCaptions[] = {
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Auto indent mode"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Backspace &unindents"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Use tab cha&racter"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Cursor through tabs"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Optimal fill"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "S&mart tab"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Group undo"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Cursor beyond &EOF"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Cursor beyond EOL (&1)"),
    QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Keep trailing blanks"),
};

// A caption to translate and the state its disabled box is shown in.
struct FixedBox {
    const char* caption;
    bool checked;
};

// Shown as designed; the editor behaves this way whatever they show.
constexpr FixedBox kFixedBoxes[] = {
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Insert mode"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Persistent blocks"), false},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Over&write blocks"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Ena&ble Selection"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Enab&le Dragging"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Enable Search &Highlight"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Double click line"), false},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Find te&xt at cursor"), true},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "&Force cut and copy enabled"), false},
    {QT_TRANSLATE_NOOP("vorn::TOptionsPageEditor", "Use &syntax highlight"), true},
};

} // namespace

TOptionsPageEditor::TOptionsPageEditor(QWidget* parent)
    : QWidget(parent)
    , cbSeparateTab(new QCheckBox(tr("Separate &tab per file"), this))
    , gbEditorOptions(new QGroupBox(tr("Editor Options"), this))
    , cbKeyMapping(new QComboBox(this))
    , seBlockIndent(new TSuperEdit(QStringLiteral("2"), this))
    , seTabStops(new TSuperEdit(QStringLiteral("8"), this)) {
    setObjectName(QStringLiteral("tsEditorGeneral"));
    SetHelpContext(this, HelpContext::OptionsEditorGeneral);
    seBlockIndent->setNumeric(true);
    FitNumberField(seBlockIndent, 4);
    FitNumberField(seTabStops, 12); // several stops may be typed

    auto* options = new QGridLayout(gbEditorOptions);
    // Boxes fill a column top to bottom before starting the next: the row is position mod 10 and
    // the column is position div 10. The ten option boxes take positions 0 to 9 and so column 0;
    // the fixed boxes continue at 10, so Enable Selection (position 13) lands at row 3, column 1.
    constexpr int rowsPerColumn = 10;
    int position = 0;
    auto place = [&](QCheckBox* box) {
        options->addWidget(box, position % rowsPerColumn, position / rowsPerColumn);
        ++position;
    };
    for (const char* caption : kOptionCaptions) {
        auto* box = new QCheckBox(tr(caption), gbEditorOptions);
        // Appended in caption order, so a box's index in OptionBoxes is the bit number that
        // EditOptions and SetEditOptions use.
        OptionBoxes.append(box);
        place(box);
    }
    for (const FixedBox& fixed : kFixedBoxes) {
        auto* box = new QCheckBox(tr(fixed.caption), gbEditorOptions);
        box->setChecked(fixed.checked);
        // Neither loaded nor stored: shown disabled, so nobody ticks one and expects a change.
        box->setEnabled(false);
        FixedBoxes.append(box);
        place(box);
    }
    // Relies on Use syntax highlight being the last entry of kFixedBoxes; reordering that table
    // would hide a different box.
    FixedBoxes.last()->hide(); // the grammar always highlights

    // The item order is the stored KeyMapping number, since Load selects by the stored index and
    // Store writes the current index.
    cbKeyMapping->addItems({tr("Default"), tr("Classic"), tr("BRIEF"), tr("Epsilon"),
                            tr("Visual Studio"), tr("Other")});

    auto* fields = new QFormLayout;
    // Fields stay at their size hint instead of stretching across the page.
    fields->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto addField = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        fields->addRow(label, field);
    };
    addField(tr("Ke&y mapping:"), cbKeyMapping);
    addField(tr("Block i&ndent:"), seBlockIndent);
    addField(tr("Tab stops (&2):"), seTabStops);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbSeparateTab);
    layout->addWidget(gbEditorOptions);
    layout->addLayout(fields);
    layout->addStretch();
}

qint32 TOptionsPageEditor::EditOptions() const {
    // Box i adds bit i: with Auto indent mode and Use tab character ticked (boxes 0 and 2), the
    // result is 1 | 4 = 5. With ten boxes the shift never reaches the sign bit.
    qint32 options = 0;
    for (qsizetype bit = 0; bit < OptionBoxes.size(); ++bit)
        if (OptionBoxes[bit]->isChecked())
            options |= qint32(1) << bit;
    return options;
}

void TOptionsPageEditor::SetEditOptions(qint32 options) {
    // Only the low ten bits are shown. Higher bits in the stored value are dropped, so Store after
    // Load writes them as zero. Loading 5 ticks boxes 0 and 2 and clears the rest.
    for (qsizetype bit = 0; bit < OptionBoxes.size(); ++bit)
        OptionBoxes[bit]->setChecked((options >> bit) & 1);
}

void TOptionsPageEditor::Load(const TvnStorage& storage) {
    cbSeparateTab->setChecked(storage.Read(Settings::SeparateTabPerFile));
    SetEditOptions(storage.Read(Settings::EasyEditSourceOpts));
    cbKeyMapping->setCurrentIndex(storage.Read(Settings::KeyMapping));
    seBlockIndent->setInteger(storage.Read(Settings::BlockIndent));
    // Tab stops are kept as text, unlike block indent, so a list of several stops survives
    // unchanged.
    seTabStops->setText(storage.Read(Settings::TabStops));
}

QString TOptionsPageEditor::ValidationMessage() const {
    if (seBlockIndent->isEmpty())
        return tr("Block indent value required");
    if (seTabStops->isEmpty())
        return tr("Tab stop value required");
    return {};
}

void TOptionsPageEditor::Store(TvnStorage& storage) const {
    storage.Write(Settings::SeparateTabPerFile, cbSeparateTab->isChecked());
    storage.Write(Settings::EasyEditSourceOpts, EditOptions());
    storage.Write(Settings::KeyMapping, cbKeyMapping->currentIndex());
    storage.Write(Settings::BlockIndent, seBlockIndent->asInteger());
    storage.Write(Settings::TabStops, seTabStops->text());
}

} // namespace vorn

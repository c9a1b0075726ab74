/*
 * Builds the Options page for the row limit of a table's Data tab and the listing of system
 * objects, and copies those settings between its controls and a TvnStorage. Load fills the
 * controls, ValidationMessage decides whether the dialog may close, and Store writes the controls
 * back. UpdateEnabling ties the dependent controls to their governing check boxes. It runs on each
 * toggle of the two governing boxes and once at the end of Load.
 */
#include "app/OptionsPageDataBrowser.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "app/OptionsNumberField.h"
#include "app/OptionsPageColorBox.h"
#include "core/SettingsKeys.h"
#include "widgets/ControlEnabling.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

TOptionsPageDataBrowser::TOptionsPageDataBrowser(QWidget* parent)
    : QWidget(parent)
    , gbDataTab(new QGroupBox(tr("Tables Data tab"), this))
    , cbGridLimit(new QCheckBox(tr("&Limit rows returned"), gbDataTab))
    , lbRows(new QLabel(tr("&Rows:"), gbDataTab))
    , seRows(new TSuperEdit(gbDataTab))
    , gbSystemObjects(new QGroupBox(tr("System objects"), this))
    , cbIncludeSysObjects(new QCheckBox(tr("Include &system objects"), gbSystemObjects))
    , cbColorSysObjects(new QCheckBox(tr("&Color system objects"), gbSystemObjects))
    , lbColor(new QLabel(tr("C&olor:"), gbSystemObjects))
    , cbxSysObjectColor(new TOptionsPageColorBox(gbSystemObjects)) {
    setObjectName(QStringLiteral("tsDataBrowser"));
    SetHelpContext(this, HelpContext::OptionsDataBrowser);
    seRows->setNumeric(true);
    seRows->setKeep(true);
    FitNumberField(seRows, 10);
    lbRows->setBuddy(seRows);
    lbColor->setBuddy(cbxSysObjectColor);

    auto* dataTab = new QGridLayout(gbDataTab);
    dataTab->addWidget(cbGridLimit, 0, 0, 1, 2);
    dataTab->addWidget(lbRows, 1, 0);
    dataTab->addWidget(seRows, 1, 1);
    // Column 1 takes the spare width, so the Rows field and the colour box stretch while the check
    // boxes above them span both columns.
    dataTab->setColumnStretch(1, 1);

    auto* system = new QGridLayout(gbSystemObjects);
    system->addWidget(cbIncludeSysObjects, 0, 0, 1, 2);
    system->addWidget(cbColorSysObjects, 1, 0, 1, 2);
    system->addWidget(lbColor, 2, 0);
    system->addWidget(cbxSysObjectColor, 2, 1);
    system->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbDataTab);
    layout->addWidget(gbSystemObjects);
    layout->addStretch();

    // Only the two boxes that govern other controls are connected; toggling Color system objects
    // needs no handler, since the colour box follows whether that box is enabled, not whether it
    // is ticked.
    connect(cbGridLimit, &QCheckBox::toggled, this, Guarded([this] { UpdateEnabling(); }));
    connect(cbIncludeSysObjects, &QCheckBox::toggled, this, Guarded([this] { UpdateEnabling(); }));
}

void TOptionsPageDataBrowser::UpdateEnabling() {
    seRows->setActive(cbGridLimit->isChecked());
    lbRows->setEnabled(cbGridLimit->isChecked());
    SetControlEnabled(cbColorSysObjects, cbIncludeSysObjects->isChecked(), false);
    // Read only after the colouring box has been switched, so clearing Include system objects also
    // disables the label and the colour box, whatever Color system objects shows.
    const bool colorEnabled = cbColorSysObjects->isEnabled();
    lbColor->setEnabled(colorEnabled);
    SetControlEnabled(cbxSysObjectColor, colorEnabled, false);
}

void TOptionsPageDataBrowser::Load(const TvnStorage& storage) {
    cbGridLimit->setChecked(storage.Read(Settings::GridLimit));
    seRows->setInteger(storage.Read(Settings::GridLimitValue));
    cbIncludeSysObjects->setChecked(storage.Read(Settings::IncludeSysObjects));
    cbColorSysObjects->setChecked(storage.Read(Settings::ColorSysObjects));
    // Unlike the data browser, which falls back to red, the dialog shows black for a missing key.
    cbxSysObjectColor->setColor(storage.ReadColor(Settings::SysObjectColor.section,
                                                  Settings::SysObjectColor.key,
                                                  Settings::SysObjectColorOptionsDefault));
    // setChecked emits toggled only when the state changes, so loaded values equal to the current
    // ones would leave the enabling stale without this explicit call.
    UpdateEnabling();
}

QString TOptionsPageDataBrowser::ValidationMessage() const {
    // With limiting off, an empty Rows passes here; the message appears only while the limit is in
    // use.
    if (cbGridLimit->isChecked() && seRows->isEmpty())
        return tr("Data grid row limit not specified");
    return {};
}

void TOptionsPageDataBrowser::Store(TvnStorage& storage) const {
    storage.Write(Settings::GridLimit, cbGridLimit->isChecked());
    // Stored whether or not limiting is on, so the number survives switching it off.
    storage.Write(Settings::GridLimitValue, seRows->asInteger());
    storage.Write(Settings::IncludeSysObjects, cbIncludeSysObjects->isChecked());
    storage.Write(Settings::ColorSysObjects, cbColorSysObjects->isChecked());
    storage.WriteColor(Settings::SysObjectColor.section, Settings::SysObjectColor.key,
                       cbxSysObjectColor->color());
}

} // namespace vorn

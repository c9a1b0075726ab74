/*
 * Builds the General page's Auto open group and copies its four settings between the controls and
 * a TvnStorage. Three check boxes choose the windows opened at start-up, and a list chooses
 * whether DataBrowser or SQL Editor gets the focus. Load and Store touch the same four keys, and
 * the page has no validation.
 */
#include "app/OptionsPageGeneral.h"

#include "app/Help.h"
#include "core/SettingsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

TOptionsPageGeneral::TOptionsPageGeneral(QWidget* parent)
    : QWidget(parent)
    , gbAutoOpen(new QGroupBox(tr("Auto open"), this))
    , cbConnectWindow(new QCheckBox(tr("&Connection window"), gbAutoOpen))
    , cbDataBrowser(new QCheckBox(tr("&DataBrowser"), gbAutoOpen))
    , cbSqlEditor(new QCheckBox(tr("&SQL Editor"), gbAutoOpen))
    , cbFocus(new QComboBox(gbAutoOpen)) {
    setObjectName(QStringLiteral("tsGeneral"));
    SetHelpContext(this, HelpContext::OptionsGeneral);
    // The item order is the stored InitialWindow number: DataBrowser 0, SQL Editor 1.
    cbFocus->addItems({tr("DataBrowser"), tr("SQL Editor")});

    auto* focusLabel = new QLabel(tr("&Focus:"), gbAutoOpen);
    focusLabel->setBuddy(cbFocus);
    auto* group = new QFormLayout(gbAutoOpen);
    // A single widget in addRow spans both columns, so the boxes line up with the Focus label.
    group->addRow(cbConnectWindow);
    group->addRow(cbDataBrowser);
    group->addRow(cbSqlEditor);
    group->addRow(focusLabel, cbFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbAutoOpen);
    layout->addStretch();
}

void TOptionsPageGeneral::Load(const TvnStorage& storage) {
    cbConnectWindow->setChecked(storage.Read(Settings::AutoOpenConnectWindow));
    cbDataBrowser->setChecked(storage.Read(Settings::AutoOpenDatabaseBrowser));
    cbSqlEditor->setChecked(storage.Read(Settings::AutoOpenSqlEditor));
    cbFocus->setCurrentIndex(storage.Read(Settings::InitialWindow));
}

void TOptionsPageGeneral::Store(TvnStorage& storage) const {
    storage.Write(Settings::AutoOpenConnectWindow, cbConnectWindow->isChecked());
    storage.Write(Settings::AutoOpenDatabaseBrowser, cbDataBrowser->isChecked());
    storage.Write(Settings::AutoOpenSqlEditor, cbSqlEditor->isChecked());
    storage.Write(Settings::InitialWindow, cbFocus->currentIndex());
}

} // namespace vorn

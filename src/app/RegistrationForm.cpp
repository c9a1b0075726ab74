/*
 * Builds the dialog that adds or edits a connection registration: a name, an autoconnect flag, a
 * database type and a source that is either a data link file or a connection string. The source
 * enters through SetSource and leaves through GetSource as one text, a data link carrying a FILE
 * NAME= prefix. A data link inside the data link folder shows as a bare file name, and a
 * connection string's password shows masked. Members keep the real value beside the shown text, so
 * an untouched field returns the real value.
 */
#include "app/RegistrationForm.h"

#include "app/ConnectionBuilderForm.h"
#include "core/ConnectString.h"
#include "core/Errors.h"
#include "data/DataLink.h"
#include "widgets/ControlEnabling.h"
#include "widgets/Dialogs.h"
#include "widgets/SuperEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Matched case-sensitively by startsWith, so only this exact spelling marks a data link source.
const QString FileNamePrefix = QStringLiteral("FILE NAME=");
// The longest data link path a "FILE NAME=" string is read with.
constexpr qsizetype MaxDataLinkPath = 260;
const QString PasswordMask = QStringLiteral("********");
// Tried in this order; the first key with a non-empty value is the one masked and later restored.
const char* const PasswordKeys[] = {"Password", "PWD"};

} // namespace

TRegistrationForm::TRegistrationForm(QWidget* parent)
    : QDialog(parent)
    , gbConnection(new QGroupBox(tr("Connection"), this))
    , seName(new TSuperEdit(gbConnection))
    , CheckBox1(new QCheckBox(tr("&Autoconnect"), gbConnection))
    , cbDBType(new QComboBox(gbConnection))
    , gbSource(new QGroupBox(tr("Connection source"), this))
    , RadioButton1(new QRadioButton(tr("Use Data &Link File"), gbSource))
    , cbDataLinkFile(new QComboBox(gbSource))
    , Button1(new QPushButton(tr("&Browse..."), gbSource))
    , RadioButton2(new QRadioButton(tr("Use &Connection String"), gbSource))
    , seConnectString(new TSuperEdit(gbSource))
    , Button2(new QPushButton(tr("B&uild..."), gbSource))
    , Button3(new QPushButton(tr("OK"), this))
    , Button4(new QPushButton(tr("Cancel"), this)) {
    setObjectName(QStringLiteral("RegistrationForm"));
    setWindowTitle(tr("Add Registration"));
    seName->setObjectName(QStringLiteral("seName"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    cbDBType->setObjectName(QStringLiteral("cbDBType"));
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    cbDataLinkFile->setObjectName(QStringLiteral("cbDataLinkFile"));
    Button1->setObjectName(QStringLiteral("Button1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    seConnectString->setObjectName(QStringLiteral("seConnectString"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4->setObjectName(QStringLiteral("Button4"));

    // The list order is the stored DBType number: "SQL Server" 0, "Other" 1.
    cbDBType->addItems({tr("SQL Server"), tr("Other")});
    auto* nameLabel = new QLabel(tr("&Name:"), gbConnection);
    nameLabel->setBuddy(seName);
    auto* typeLabel = new QLabel(tr("&Type:"), gbConnection);
    typeLabel->setBuddy(cbDBType);
    auto* connectionForm = new QFormLayout(gbConnection);
    connectionForm->addRow(nameLabel, seName);
    connectionForm->addRow(QString(), CheckBox1);
    connectionForm->addRow(typeLabel, cbDBType);

    seConnectString->setKeep(true);
    // Typed names are not added to the list, and nothing is preselected, so the field starts
    // empty.
    cbDataLinkFile->setEditable(true);
    cbDataLinkFile->setInsertPolicy(QComboBox::NoInsert);
    cbDataLinkFile->addItems(ListDataLinkFiles());
    cbDataLinkFile->setCurrentIndex(-1);
    cbDataLinkFile->setEditText(QString());
    RadioButton2->setChecked(true);
    auto* sourceGrid = new QGridLayout(gbSource);
    sourceGrid->addWidget(RadioButton1, 0, 0, 1, 2);
    sourceGrid->addWidget(cbDataLinkFile, 1, 0);
    sourceGrid->addWidget(Button1, 1, 1);
    sourceGrid->addWidget(RadioButton2, 2, 0, 1, 2);
    sourceGrid->addWidget(seConnectString, 3, 0);
    sourceGrid->addWidget(Button2, 3, 1);
    sourceGrid->setColumnStretch(0, 1);

    Button3->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbConnection);
    layout->addWidget(gbSource);
    layout->addLayout(buttons);
    setMinimumWidth(600); // room for a whole connection string

    // Both radio buttons sit in gbSource and exclude each other. toggled fires on RadioButton1
    // both when it is checked and when RadioButton2 takes over, so one connection covers both.
    connect(RadioButton1, &QRadioButton::toggled, this, &TRegistrationForm::SourceChosen);
    connect(Button1, &QPushButton::clicked, this, &TRegistrationForm::BrowseDataLinkFile);
    connect(Button2, &QPushButton::clicked, this, &TRegistrationForm::BuildConnectString);
    connect(Button3, &QPushButton::clicked, this, &TRegistrationForm::okClicked);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    UpdateSourceControls();
    seName->setFocus();
}

void TRegistrationForm::SetEditing(bool editing) {
    setWindowTitle(editing ? tr("Edit Registration") : tr("Add Registration"));
}

QString TRegistrationForm::Name() const {
    return seName->text();
}

void TRegistrationForm::SetName(const QString& name) {
    seName->setText(name);
}

bool TRegistrationForm::AutoConnect() const {
    return CheckBox1->isChecked();
}

void TRegistrationForm::SetAutoConnect(bool autoConnect) {
    CheckBox1->setChecked(autoConnect);
}

TDBKind TRegistrationForm::Kind() const {
    // Any index other than 0, including -1 for no selection, counts as Other.
    return cbDBType->currentIndex() == 0 ? dkSQLServer : dkOther;
}

void TRegistrationForm::SetKind(TDBKind kind) {
    cbDBType->setCurrentIndex(kind == dkSQLServer ? 0 : 1);
}

void TRegistrationForm::SetSource(const QString& text) {
    if (text.startsWith(FileNamePrefix)) {
        // For FILE NAME=<path>, the path is the text after the prefix, cut to its first 260
        // characters.
        ShowDataLinkPath(text.mid(FileNamePrefix.size()).left(MaxDataLinkPath));
        RadioButton1->setChecked(true);
    } else {
        ShowConnectString(text);
        RadioButton2->setChecked(true);
    }
    // Called directly because setChecked emits nothing when the button already had that state.
    UpdateSourceControls();
}

QString TRegistrationForm::GetSource() const {
    if (!RadioButton1->isChecked())
        return ConnectStringText();
    const QString text = cbDataLinkFile->currentText();
    // With the data link folder F, ShowDataLinkPath(F/a.udl) shows a.udl, and while the field
    // still shows it the stored full path comes back. A typed /x/b.udl is taken as it stands, and
    // a typed b.udl gives FILE NAME=F/b.udl.
    if (!m_dataLinkPath.isEmpty() && text == m_shownDataLink)
        return FileNamePrefix + m_dataLinkPath;
    if (text.contains(QLatin1Char('/')))
        return FileNamePrefix + text;
    return FileNamePrefix + DataLinkFolder() + QLatin1Char('/') + text;
}

void TRegistrationForm::SetSourceEnabled(bool enabled) {
    m_sourceEnabled = enabled;
    // Stored so that later UpdateSourceControls calls, such as from SetSource, keep the fields off
    // while the source is disabled.
    gbSource->setEnabled(enabled);
    UpdateSourceControls();
}

void TRegistrationForm::ShowDataLinkPath(const QString& path) {
    const QFileInfo info(path);
    // A path counts as inside the folder only when it has a slash and its directory, after
    // cleanPath, equals the folder; otherwise the whole path is shown.
    const bool inFolder = path.contains(QLatin1Char('/')) &&
                          QDir::cleanPath(info.path()) == QDir::cleanPath(DataLinkFolder());
    m_dataLinkPath = path;
    // Remembered so GetSource can tell whether the user changed what was shown.
    m_shownDataLink = inFolder ? info.fileName() : path;
    cbDataLinkFile->setEditText(m_shownDataLink);
}

void TRegistrationForm::ShowConnectString(const QString& text) {
    m_connectString = text;
    // Cleared first, so a string without a password leaves nothing from an earlier string to
    // restore.
    m_hiddenPassword.clear();
    QString shown = text;
    try {
        ConnectStringItems items = ParseConnectString(text);
        for (const char* key : PasswordKeys) {
            const QString value = items.value(QLatin1String(key)).value_or(QString());
            if (value.isEmpty())
                continue;
            m_hiddenPassword = value;
            items.set(QLatin1String(key), PasswordMask);
            // The shown text is rebuilt by toString, which is why ConnectStringText compares
            // against m_shownConnectString rather than the original.
            shown = items.toString();
            break;
        }
    } catch (const Exception&) {
        // Shown as it is; OK will find the fault when the string is used.
    }
    m_shownConnectString = shown;
    seConnectString->setText(shown);
    // A long string shows its start (provider and server), also while the field is disabled.
    seConnectString->setCursorPosition(0);
}

QString TRegistrationForm::ConnectStringText() const {
    const QString text = seConnectString->text();
    // An untouched field yields the original string verbatim, with its real password.
    if (text == m_shownConnectString)
        return m_connectString;
    // Without a hidden password, or once the mask has been typed over, the text is the user's own.
    if (m_hiddenPassword.isEmpty() || !text.contains(PasswordMask))
        return text;
    try {
        ConnectStringItems items = ParseConnectString(text);
        for (const char* key : PasswordKeys) {
            // The password goes back under the first key whose value is still exactly the mask, so
            // Password=******** gets the hidden value again.
            if (items.value(QLatin1String(key)) == PasswordMask) {
                items.set(QLatin1String(key), m_hiddenPassword);
                return items.toString();
            }
        }
    } catch (const Exception&) {
    }
    return text;
}

void TRegistrationForm::SourceChosen() {
    UpdateSourceControls();
    if (RadioButton1->isChecked())
        cbDataLinkFile->setFocus();
    else
        seConnectString->setFocus();
}

void TRegistrationForm::UpdateSourceControls() {
    const bool link = RadioButton1->isChecked();
    // Each field is active only for its own source and while the source is enabled; the buttons
    // follow the radio buttons alone.
    SetControlEnabled(cbDataLinkFile, link && m_sourceEnabled, false);
    Button1->setEnabled(link);
    SetControlEnabled(seConnectString, !link && m_sourceEnabled, false);
    Button2->setEnabled(!link);
}

void TRegistrationForm::BrowseDataLinkFile() {
    const QString text = cbDataLinkFile->currentText().trimmed();
    QString start = DataLinkFolder();
    // The starting point is the folder for an empty field, the typed text when it holds a slash,
    // and otherwise the typed name inside the folder.
    if (!text.isEmpty())
        start = text.contains(QLatin1Char('/')) ? text : start + QLatin1Char('/') + text;
    const QString file = Dialogs().openFileName(this, tr("Select Data Link File"), start,
                                                tr("Data Link Files (*.udl)"));
    if (!file.isEmpty())
        ShowDataLinkPath(file);
}

void TRegistrationForm::BuildConnectString() {
    TConnectionBuilderForm builder(this);
    builder.SetKind(Kind());
    builder.SetSessionOptions(m_options);
    try {
        // The builder gets the real string with the password restored, not the masked text. A
        // string it rejects ends here, with the error shown and no builder dialog.
        builder.SetConnectString(ConnectStringText());
    } catch (const Exception& e) {
        ShowErrorBox(e.message());
        return;
    }
    if (Dialogs().exec(builder) == QDialog::Accepted)
        ShowConnectString(builder.ConnectString());
}

void TRegistrationForm::okClicked() {
    // Checks run on the name first, then on the field of the chosen source; the first failure
    // warns, focuses that field and keeps the dialog open.
    if (seName->isEmpty()) {
        ShowWarning(tr("Name required"));
        seName->setFocus();
        return;
    }
    // Blanks alone count as missing, since the text is trimmed.
    if (RadioButton1->isChecked() && cbDataLinkFile->currentText().trimmed().isEmpty()) {
        ShowWarning(tr("Data Link File missing"));
        cbDataLinkFile->setFocus();
        return;
    }
    if (RadioButton2->isChecked() && seConnectString->isEmpty()) {
        ShowWarning(tr("Connection string missing"));
        seConnectString->setFocus();
        return;
    }
    accept();
}

} // namespace vorn

/*
 * Shows one check box per script option, loads them from the settings on every show, and writes
 * the flags back when the window closes. Each toggled box stores the bracket setting at once and
 * posts a script-options message to the notify target, whose handler reloads its Script tab. The
 * combined constraint box checks its five boxes when clicked and disables them while it is
 * checked. Closing emits Closed once; the destructor emits it only if the window is destroyed
 * without closing.
 */
#include "browser/ScriptOptionsForm.h"

#include "app/Broadcast.h"
#include "app/ErrorHandler.h"
#include "app/vnApplication.h"
#include "browser/BrowserPanes.h"
#include "core/SettingsKeys.h"
#include "server/script/ScriptFlags.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vorn {

namespace {

QCheckBox* NewBox(QWidget* parent, const QString& caption, const char* name) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

TScriptOptionsForm::TScriptOptionsForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , chkHeaders(NewBox(this, tr("&Headers"), "chkHeaders"))
    , chkExistence(NewBox(this, tr("Check for E&xistence"), "chkExistence"))
    , chkDrops(NewBox(this, tr("&DROPs"), "chkDrops"))
    , chkIndexes(NewBox(this, tr("&Indexes"), "chkIndexes"))
    , chkTriggers(NewBox(this, tr("T&riggers"), "chkTriggers"))
    , chkConstraints(NewBox(this, tr("C&onstraints"), "chkConstraints"))
    , chkCheckConstraints(NewBox(this, tr("Chec&k constraints"), "chkCheckConstraints"))
    , chkColumnDefaults(NewBox(this, tr("Column d&efaults"), "chkColumnDefaults"))
    , chkForeignKeys(NewBox(this, tr("&Foreign keys"), "chkForeignKeys"))
    , chkPrimaryKeys(NewBox(this, tr("Pri&mary keys"), "chkPrimaryKeys"))
    , chkUniqueKeys(NewBox(this, tr("&Unique keys"), "chkUniqueKeys"))
    , chkAppendToFile(NewBox(this, tr("&Append to file"), "chkAppendToFile"))
    , chkOwnerQualify(NewBox(this, tr("Owner &qualify"), "chkOwnerQualify"))
    , chkPermissions(NewBox(this, tr("Object &Permissions"), "chkPermissions"))
    , chkBrackets(NewBox(this, tr("B&rackets"), "chkBrackets"))
    , chkNoIdentity(NewBox(this, tr("&No Identify Info"), "chkNoIdentity"))
    , chkNoTerminator(NewBox(this, tr("No Command &Terminator"), "chkNoTerminator"))
    , chkBindings(NewBox(this, tr("&Bindings"), "chkBindings"))
    , btnClose(new QPushButton(tr("&Close"), this)) {
    setObjectName(QStringLiteral("ScriptOptionsForm"));
    setWindowTitle(tr("Script Options"));
    // The window deletes itself once closed, so its destructor runs after closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // This is only the default before the first show; LoadFromSettings then sets it from the
    // stored bracket setting.
    chkBrackets->setChecked(true);

    auto* left = new QVBoxLayout;
    for (QCheckBox* box : {chkHeaders, chkExistence, chkDrops})
        left->addWidget(box);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    left->addWidget(line);
    for (QCheckBox* box : {chkIndexes, chkTriggers, chkConstraints})
        left->addWidget(box);
    // The five constraint boxes sit under the combined box, indented 18 pixels to mark that they
    // belong to it.
    for (QCheckBox* box : ConstraintBoxes()) {
        auto* indented = new QHBoxLayout;
        indented->addSpacing(18);
        indented->addWidget(box);
        left->addLayout(indented);
    }
    left->addWidget(chkAppendToFile);
    left->addStretch();
    auto* right = new QVBoxLayout;
    for (QCheckBox* box : {chkOwnerQualify, chkPermissions, chkBrackets, chkNoIdentity,
                           chkNoTerminator, chkBindings})
        right->addWidget(box);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(296, 357);

    // clicked fires only on a user click, not on setChecked. Loading settings with the combined
    // box checked therefore keeps the five stored values instead of forcing them on.
    connect(chkConstraints, &QCheckBox::clicked, this,
            Guarded([this](bool checked) { ConstraintsClicked(checked); }));
    // toggled also fires on setChecked, so the five boxes are disabled whenever the combined box
    // ends up checked, whether by a click or by loading.
    connect(chkConstraints, &QCheckBox::toggled, this, [this](bool checked) {
        for (QCheckBox* box : ConstraintBoxes())
            box->setEnabled(!checked);
    });
    // Every child check box is connected, the Object Permissions box included, so toggling it also
    // posts a notification.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, this, Guarded([this] { BoxChanged(); }));
    // close() runs closeEvent, which stores the flags, and WA_DeleteOnClose then deletes the
    // window.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TScriptOptionsForm::~TScriptOptionsForm() {
    // Covers destruction without a close, such as the owner deleting the window, so listeners
    // still learn that it is gone.
    if (!m_closedSignalled)
        emit Closed();
}

QList<QCheckBox*> TScriptOptionsForm::ConstraintBoxes() const {
    return {chkCheckConstraints, chkColumnDefaults, chkForeignKeys, chkPrimaryKeys, chkUniqueKeys};
}

int TScriptOptionsForm::CurrentFlags() {
    // Reads every box except the permissions one; FlagsFromBoxes packs the booleans into the
    // stored int.
    ScriptOptionBoxes boxes;
    boxes.headers = chkHeaders->isChecked();
    boxes.existenceCheck = chkExistence->isChecked();
    boxes.drops = chkDrops->isChecked();
    boxes.ownerQualify = chkOwnerQualify->isChecked();
    boxes.indexes = chkIndexes->isChecked();
    boxes.triggers = chkTriggers->isChecked();
    boxes.constraints = chkConstraints->isChecked();
    boxes.checkConstraints = chkCheckConstraints->isChecked();
    boxes.columnDefaults = chkColumnDefaults->isChecked();
    boxes.foreignKeys = chkForeignKeys->isChecked();
    boxes.primaryKeys = chkPrimaryKeys->isChecked();
    boxes.uniqueKeys = chkUniqueKeys->isChecked();
    boxes.bindings = chkBindings->isChecked();
    boxes.noIdentity = chkNoIdentity->isChecked();
    boxes.noCommandTerminator = chkNoTerminator->isChecked();
    boxes.appendToFile = chkAppendToFile->isChecked();
    StoreBrackets();
    return FlagsFromBoxes(boxes);
}

void TScriptOptionsForm::SetNotifyTarget(TBrowserRSParentForm* pane) {
    m_notifyTarget = pane;
}

void TScriptOptionsForm::ConstraintsClicked(bool checked) {
    // Unchecking the combined box leaves the five boxes as they are; the toggled handler makes
    // them editable again.
    if (!checked)
        return;
    for (QCheckBox* box : ConstraintBoxes())
        box->setChecked(true);
}

void TScriptOptionsForm::BoxChanged() {
    // Stored before the message is posted, so the pane's LoadScript, which reads the bracket
    // setting, sees the new value.
    StoreBrackets();
    // m_notifyTarget is a QPointer, so it reads null once the pane is destroyed, and then nothing
    // is posted.
    if (!m_notifyTarget)
        return;
    // One click can change several boxes (the combined constraint box checks five): a
    // notification still waiting already covers them, so the pane reloads its script once.
    QCoreApplication::removePostedEvents(
        m_notifyTarget, WindowMessageEventType(WindowMessage::ScriptOptionsChanged));
    PostWindowMessage(m_notifyTarget, WindowMessage::ScriptOptionsChanged);
}

void TScriptOptionsForm::StoreBrackets() {
    AppObject().Storage().Write(Settings::ExcludeBracketsInDdl, !chkBrackets->isChecked());
}

void TScriptOptionsForm::LoadFromSettings() {
    const TvnStorage& storage = AppObject().Storage();
    // The stored int is unpacked into one boolean per box; the bracket box comes from its own
    // setting.
    const ScriptOptionBoxes boxes = BoxesFromFlags(storage.Read(Settings::ScriptOptionSetting));
    // Every box whose state changes here fires toggled, and so BoxChanged, but the queued
    // notifications collapse into one.
    chkAppendToFile->setChecked(boxes.appendToFile);
    chkBindings->setChecked(boxes.bindings);
    chkDrops->setChecked(boxes.drops);
    chkHeaders->setChecked(boxes.headers);
    chkExistence->setChecked(boxes.existenceCheck);
    chkTriggers->setChecked(boxes.triggers);
    chkOwnerQualify->setChecked(boxes.ownerQualify);
    chkNoIdentity->setChecked(boxes.noIdentity);
    chkNoTerminator->setChecked(boxes.noCommandTerminator);
    chkCheckConstraints->setChecked(boxes.checkConstraints);
    chkColumnDefaults->setChecked(boxes.columnDefaults);
    chkForeignKeys->setChecked(boxes.foreignKeys);
    chkPrimaryKeys->setChecked(boxes.primaryKeys);
    chkUniqueKeys->setChecked(boxes.uniqueKeys);
    chkIndexes->setChecked(boxes.indexes);
    chkConstraints->setChecked(boxes.constraints);
    chkBrackets->setChecked(!storage.Read(Settings::ExcludeBracketsInDdl));
}

void TScriptOptionsForm::showEvent(QShowEvent* event) {
    // Reloaded on every show, so values changed while the window was hidden are picked up.
    RunGuarded([this] { LoadFromSettings(); });
    // Centred only at the first show; later shows keep the window wherever the user moved it.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}

void TScriptOptionsForm::closeEvent(QCloseEvent* event) {
    RunGuarded(
        [this] { AppObject().Storage().Write(Settings::ScriptOptionSetting, CurrentFlags()); });
    QWidget::closeEvent(event);
    // Set before the emit, so the destructor, which runs later through WA_DeleteOnClose, does not
    // emit Closed again.
    m_closedSignalled = true;
    emit Closed();
}

} // namespace vorn

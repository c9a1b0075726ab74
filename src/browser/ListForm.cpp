#include "browser/ListForm.h"

#include "app/ErrorHandler.h"
#include "app/FeatureGates.h"
#include "app/ObjectDialogs.h"
#include "browser/DMOVirtualStringTree.h"
#include "server/BulkRoutines.h"
#include "server/ObjectKinds.h"
#include "widgets/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace vorn {

QString ClipboardText(const QStringList& entries) {
    QString text;
    for (const QString& entry : entries)
        text += entry + QLatin1Char('\n');
#ifdef Q_OS_WIN
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
#endif
    return text;
}

TDMOListForm::TDMOListForm(TDBNodeType kind, const QString& caption, QWidget* owner,
                           bool asMDIChild)
    : TBrowserLSParentForm(owner, asMDIChild)
    , m_kind(kind) {
    PaneCaption = caption;
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar);
    auto* tree = new TDMOVirtualStringTree(kind, this);
    tree->setObjectName(QStringLiteral("Tree"));
    layout->addWidget(tree, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setVisible(false);
    layout->addWidget(StatusBar);
    SetTree(tree);
    // Enabling follows the focused row (actions that need one) and the database.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateActions(); });
    connect(tree->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
}

TDMOListForm::~TDMOListForm() = default;

QAction* TDMOListForm::ActionByCaption(const QString& caption) const {
    for (QAction* action : Tree()->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void TDMOListForm::SetDatabase(std::shared_ptr<vorn::Database> database) {
    TBrowserLSParentForm::SetDatabase(std::move(database));
    UpdateActions();
}

void TDMOListForm::ConnectionChanged() {
    TBrowserLSParentForm::ConnectionChanged();
    UpdateActions();
}

namespace {

const char* const kHintProperty = "vornHint";

} // namespace

void TDMOListForm::UpdateActions() {
    if (actDetach)
        actDetach->setEnabled(!IsDetached() && Database() != nullptr);
    for (QAction* action : Tree()->actions()) {
        if (action->isSeparator())
            continue;
        // Actions that work on the focused row say so in their data.
        bool enabled = action->data().toString() == QLatin1String("needsFocusedRow")
                           ? Database() != nullptr && Tree()->currentIndex().isValid()
                       : action == actDetach ? action->isEnabled()
                                             : true;
        // An action of a feature the server lacks is off, its tooltip saying why.
        const QString missing =
            UnavailableOn(Connection(), FeatureOfAction(Kind(), action->text()));
        const QString hint = action->property(kHintProperty).toString();
        action->setToolTip(missing.isEmpty() ? hint : missing);
        action->setStatusTip(missing.isEmpty() ? hint : missing);
        if (!missing.isEmpty())
            enabled = false;
        action->setEnabled(enabled);
    }
}

QAction* TDMOListForm::AddAction(const QString& caption, const QString& hint,
                                 std::function<void()> body) {
    auto* action = new QAction(caption, this);
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // Kept, so the tooltip comes back when a server without the action's feature is left.
    action->setProperty(kHintProperty, hint);
    connect(action, &QAction::triggered, this, Guarded([body = std::move(body)] { body(); }));
    ToolBar->addAction(action);
    Tree()->addAction(action);
    return action;
}

void TDMOListForm::AddSeparator() {
    ToolBar->addSeparator();
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    Tree()->addAction(separator);
}

const ServerObjectList& TDMOListForm::CollectSelection() {
    Tree()->GetSelectedObjects(SelectedObjects);
    return SelectedObjects;
}

QAction* TDMOListForm::AddCopyScripts(const QString& caption) {
    const QString text = caption.isEmpty() ? tr("Copy &scripts to clipboard") : caption;
    return AddAction(text, tr("Copy scripts to clipboard"), [this] {
        const ServerObjectList& selection = CollectSelection();
        if (selection.isEmpty())
            return;
        // The list kind the scripter is told is the pane's own: rules are scripted as rules.
        const QString script = ClipboardText(ScriptObjects(Kind(), selection));
        QApplication::clipboard()->setText(script);
        ShowMessage(tr("Script copied to the clipboard"));
    });
}

QAction* TDMOListForm::AddDrop(const QString& caption, const QString& hint, const QString& prompt,
                               bool asksFirst) {
    return AddAction(caption, hint, [this, prompt, asksFirst] {
        if (asksFirst) {
            if (!Confirm(prompt, QMessageBox::No))
                return;
            if (CollectSelection().isEmpty())
                return;
        } else {
            if (CollectSelection().isEmpty() || !Confirm(prompt, QMessageBox::No))
                return;
        }
        // The list is refilled also when a drop fails part way: what was dropped is gone.
        struct Refill {
            TDMOListForm* pane;
            ~Refill() { pane->RefreshList(); }
        } refill{this};
        DropObjects(Kind(), SelectedObjects);
    });
}

QAction* TDMOListForm::AddDialog(const QString& caption, const QString& hint,
                                 const QString& dialogName, DialogUse use) {
    return AddAction(caption, hint, [this, dialogName, use] { RunDialog(dialogName, use); });
}

void TDMOListForm::RunDialog(const QString& dialogName, DialogUse use) {
    ObjectDialogRequest request;
    request.connection = Connection();
    request.database = Database();
    // Every dialog but those of server-wide objects works in the current database.
    if (!Database() && use != DialogUse::CreateOnServer && use != DialogUse::Alter)
        return;
    switch (use) {
    case DialogUse::CreateWithOwner: {
        const ServerObjectList& selection = CollectSelection();
        request.owner = selection.isEmpty() ? QStringLiteral("dbo") : selection.first()->Owner();
        break;
    }
    case DialogUse::CreateWithDefaultOwner:
        request.owner = DefaultOwner();
        break;
    case DialogUse::CreateInDatabase:
    case DialogUse::CreateOnServer:
        break;
    case DialogUse::Alter: {
        const ServerObjectList& selection = CollectSelection();
        if (selection.isEmpty())
            return;
        request.object = selection.first();
        if (OpenObjectDialog(dialogName, request))
            RefreshPropertyPane();
        return;
    }
    case DialogUse::Selection:
        request.objects = CollectSelection();
        if (request.objects.isEmpty())
            return;
        OpenObjectDialog(dialogName, request);
        return;
    }
    if (OpenObjectDialog(dialogName, request))
        RefreshList();
}

void TDMOListForm::NeedsFocusedRow(QAction* action) {
    action->setData(QStringLiteral("needsFocusedRow"));
    UpdateActions();
}

void TDMOListForm::RequireKind(const ServerObject& object, ObjectKind kind) {
    if (object.Kind() != kind)
        throw EOleException(QStringLiteral("'%1' is a %2, not a %3.")
                                .arg(object.Name(), QLatin1String(KindInfo(object.Kind()).caption),
                                     QLatin1String(KindInfo(kind).caption)),
                            OleCode::WrongKind);
}

QAction* TDMOListForm::AddDetach(const QString& hint) {
    actDetach = AddAction(tr("Detach as &Window"), hint, [this] { DetachAsWindow(); });
    UpdateActions();
    return actDetach;
}

} // namespace vorn

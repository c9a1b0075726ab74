#include "app/OptionsForm.h"

#include "app/ErrorHandler.h"
#include "app/Help.h"
#include "app/OptionsPageColors.h"
#include "app/OptionsPageDataBrowser.h"
#include "app/OptionsPageDisplay.h"
#include "app/OptionsPageEditor.h"
#include "app/OptionsPageGeneral.h"
#include "app/vnApplication.h"
#include "widgets/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {

constexpr int PageRole = Qt::UserRole;
constexpr int NoPage = -1;

int PageHelpContext(int page) {
    switch (page) {
    case TOptionsForm::pgGeneral:
        return HelpContext::OptionsGeneral;
    case TOptionsForm::pgDataBrowser:
        return HelpContext::OptionsDataBrowser;
    case TOptionsForm::pgEditorGeneral:
        return HelpContext::OptionsEditorGeneral;
    case TOptionsForm::pgEditorDisplay:
        return HelpContext::OptionsEditorDisplay;
    default:
        return HelpContext::OptionsEditorColors;
    }
}

} // namespace

TOptionsForm::TOptionsForm(TvnStorage& storage, QWidget* parent)
    : QDialog(parent)
    , tvSections(new QTreeWidget(this))
    , pcPages(new QStackedWidget(this))
    , tsGeneral(new TOptionsPageGeneral(pcPages))
    , tsDataBrowser(new TOptionsPageDataBrowser(pcPages))
    , tsEditorGeneral(new TOptionsPageEditor(pcPages))
    , tsEditorDisplay(new TOptionsPageDisplay(pcPages))
    , tsEditorColors(new TOptionsPageColors(pcPages))
    , btnOK(new QPushButton(tr("OK"), this))
    , btnCancel(new QPushButton(tr("Cancel"), this))
    , m_storage(storage) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(tr("Options"));
    // The page control's order is the pages' numbering.
    pcPages->addWidget(tsGeneral);
    pcPages->addWidget(tsDataBrowser);
    pcPages->addWidget(tsEditorGeneral);
    pcPages->addWidget(tsEditorDisplay);
    pcPages->addWidget(tsEditorColors);

    tvSections->setHeaderHidden(true);
    tvSections->setColumnCount(1);
    tvSections->setSelectionMode(QAbstractItemView::SingleSelection);
    tvSections->setFixedWidth(130);
    AddNode(nullptr, tr("General"), pgGeneral);
    AddNode(nullptr, tr("DataBrowser"), pgDataBrowser);
    QTreeWidgetItem* editor = AddNode(nullptr, tr("Editor"), NoPage);
    AddNode(editor, tr("General"), pgEditorGeneral);
    AddNode(editor, tr("Display"), pgEditorDisplay);
    AddNode(editor, tr("Colors"), pgEditorColors);
    tvSections->expandAll();
    tvSections->installEventFilter(this);
    tvSections->viewport()->installEventFilter(this);

    btnOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* body = new QHBoxLayout;
    body->addWidget(tvSections);
    body->addWidget(pcPages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size its pages need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Load();
    tvSections->setCurrentItem(tvSections->topLevelItem(0));
    ShowPage(pgGeneral);

    connect(tvSections, &QTreeWidget::currentItemChanged, this,
            Guarded([this](QTreeWidgetItem* node) { NodeChosen(node); }));
    connect(tsEditorDisplay, &TOptionsPageDisplay::fontChanged, this,
            Guarded([this](const QFont& font) { tsEditorColors->SetSampleFont(font); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { Apply(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidgetItem* TOptionsForm::AddNode(QTreeWidgetItem* parent, const QString& caption, int page) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvSections);
    node->setText(0, caption);
    node->setData(0, PageRole, page);
    return node;
}

bool TOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvSections && event->type() == QEvent::KeyPress)
        m_lastTreeKey = static_cast<QKeyEvent*>(event)->key();
    else if (watched == tvSections->viewport() && event->type() == QEvent::MouseButtonPress)
        m_lastTreeKey = 0; // a node chosen with the mouse is no step upwards
    return QDialog::eventFilter(watched, event);
}

void TOptionsForm::NodeChosen(QTreeWidgetItem* node) {
    if (!node)
        return;
    if (node->childCount() > 0) {
        // A node without a page of its own passes the choice on: to its first child, or, when
        // the Up key reached it, to the node before it, so Up steps over it.
        QTreeWidgetItem* above = tvSections->itemAbove(node);
        QTreeWidgetItem* target = m_lastTreeKey == Qt::Key_Up && above ? above : node->child(0);
        // Moved once the view has finished handling the key or click that chose the node, so
        // the view's own selection update cannot undo the move.
        QMetaObject::invokeMethod(this,
                                  Guarded([this, target] { tvSections->setCurrentItem(target); }),
                                  Qt::QueuedConnection);
        return;
    }
    ShowPage(node->data(0, PageRole).toInt());
}

void TOptionsForm::ShowPage(int page) {
    pcPages->setCurrentIndex(page);
    SetHelpContext(this, PageHelpContext(page));
}

void TOptionsForm::Load() {
    tsGeneral->Load(m_storage);
    tsDataBrowser->Load(m_storage);
    tsEditorGeneral->Load(m_storage);
    tsEditorDisplay->Load(m_storage);
    tsEditorColors->Load(m_storage);
    tsEditorColors->SetSampleFont(tsEditorDisplay->SampleFont());
}

QString TOptionsForm::ValidationMessage() const {
    QString message = tsDataBrowser->ValidationMessage();
    // An empty editor field outweighs the missing row limit.
    QString editor = tsEditorGeneral->ValidationMessage();
    if (editor.isEmpty())
        editor = tsEditorDisplay->ValidationMessage();
    if (!editor.isEmpty())
        message = editor;
    return message;
}

void TOptionsForm::Apply() {
    if (const QString message = ValidationMessage(); !message.isEmpty()) {
        ShowWarning(message);
        return;
    }
    tsGeneral->Store(m_storage);
    tsDataBrowser->Store(m_storage);
    tsEditorGeneral->Store(m_storage);
    tsEditorDisplay->Store(m_storage);
    tsEditorColors->Store(m_storage);
    accept();
}

bool ShowOptionsDialog() {
    TOptionsForm form(AppObject().Storage());
    return Dialogs().exec(form) == QDialog::Accepted;
}

} // namespace vorn

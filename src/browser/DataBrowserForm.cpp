#include "browser/DataBrowserForm.h"

#include "app/ChildWindowFrame.h"
#include "app/ChildWindows.h"
#include "app/ErrorHandler.h"
#include "app/FeatureGates.h"
#include "app/Help.h"
#include "app/ImagesDataModule.h"
#include "browser/BrowserPanes.h"
#include "browser/DMOVirtualStringTree.h"
#include "browser/ListPanes.h"
#include "browser/ScriptOptionsForm.h"
#include "connection/vnConnection.h"
#include "server/ObjectKinds.h"
#include "server/ServerRoutines.h"
#include "widgets/Dialogs.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The help topic of the browser while a tab of a kind without its own topic is active.
constexpr int kBrowserHelpContext = 37;

QToolButton* NewToolButton(QToolBar* bar, const QString& name, const QString& hint, int image) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setAutoRaise(true);
    button->setIcon(Image16(image));
    bar->addWidget(button);
    return button;
}

} // namespace

TDataBrowserForm::TDataBrowserForm(QWidget* owner, bool asMDIChild)
    : TMDIParentForm(owner, asMDIChild) {
    setObjectName(QStringLiteral("DataBrowserForm"));
    setWindowTitle(tr("DataBrowser"));
    setWindowIcon(Image16(Img16::DataBrowser));
    // The browser works through the server object model, which only SQL Server connections have.
    SetAllowedKinds(TDBKinds::Only(dkSQLServer));

    dfsSplitter1 = new QSplitter(Qt::Horizontal, this);
    dfsSplitter1->setObjectName(QStringLiteral("dfsSplitter1"));
    dfsSplitter1->setChildrenCollapsible(false);

    auto* left = new QWidget(dfsSplitter1);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 0, 2);
    leftLayout->setSpacing(2);
    auto* databaseRow = new QHBoxLayout;
    databaseRow->setSpacing(5);
    cbDatabases = new QComboBox(left);
    cbDatabases->setObjectName(QStringLiteral("cbDatabases"));
    cbDatabases->setEditable(false);
    SpeedButton1 = new QToolButton(left);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setCheckable(true);
    SpeedButton1->setToolTip(tr("Filter by owner"));
    SpeedButton1->setText(tr("O"));
    SpeedButton1->setFixedWidth(21);
    databaseRow->addWidget(cbDatabases, 1);
    databaseRow->addWidget(SpeedButton1);
    leftLayout->addLayout(databaseRow);
    pnOwners = new QWidget(left);
    auto* ownerRow = new QHBoxLayout(pnOwners);
    ownerRow->setContentsMargins(0, 0, 0, 0);
    cbOwners = new QComboBox(pnOwners);
    cbOwners->setObjectName(QStringLiteral("cbOwners"));
    cbOwners->setEditable(false);
    ownerRow->addWidget(cbOwners);
    pnOwners->setVisible(false);
    leftLayout->addWidget(pnOwners);
    pcLHS = new QTabWidget(left);
    pcLHS->setObjectName(QStringLiteral("pcLHS"));
    // Fourteen tabs do not fit the narrow left side: the bar scrolls rather than widening it.
    pcLHS->tabBar()->setExpanding(false);
    pcLHS->setUsesScrollButtons(true);
    pcLHS->setElideMode(Qt::ElideNone);
    pcLHS->setDocumentMode(true);
    leftLayout->addWidget(pcLHS, 1);

    pcRHS = new QStackedWidget(dfsSplitter1);
    pcRHS->setObjectName(QStringLiteral("pcRHS"));
    dfsSplitter1->addWidget(left);
    dfsSplitter1->addWidget(pcRHS);
    dfsSplitter1->setStretchFactor(1, 1);
    dfsSplitter1->setSizes({265, 600});

    const ChildWindowFrame frame = BuildChildWindowFrame(*this, dfsSplitter1);
    ToolBar1 = frame.toolBar;
    ToolButton2 = frame.selector;
    StatusBar1 = frame.statusBar;
    ToolButton1 = NewToolButton(ToolBar1, QStringLiteral("ToolButton1"),
                                tr("Refresh left side of browser"), Img16::Refresh);
    ToolButton3 = NewToolButton(ToolBar1, QStringLiteral("ToolButton3"),
                                tr("Refresh right side of browser"), Img16::Refresh);
    ToolBar1->addSeparator();
    ToolButton4 = NewToolButton(ToolBar1, QStringLiteral("ToolButton4"),
                                tr("DML scripting options"), Img16::ScriptOptions);

    BuildTabs();

    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { RefreshLeftSide(); }));
    connect(ToolButton3, &QToolButton::clicked, this, Guarded([this] { RefreshRightSide(); }));
    connect(ToolButton4, &QToolButton::clicked, this, Guarded([this] { ShowScriptOptions(); }));
    connect(pcLHS, &QTabWidget::currentChanged, this, Guarded([this] { TabChanged(); }));
    connect(cbDatabases, &QComboBox::activated, this, Guarded([this] { DatabaseChosen(); }));
    connect(cbOwners, &QComboBox::activated, this, Guarded([this] { ApplyOwnerFilter(); }));
    connect(SpeedButton1, &QToolButton::toggled, this,
            Guarded([this](bool pressed) { OwnerFilterToggled(pressed); }));

    // A first window shows the list, a property pane beside it, and the tabs in a few rows.
    DefaultWidth = 980;
    DefaultHeight = 640;
    TabChanged();
}

TDataBrowserForm::~TDataBrowserForm() {
    // The Script Options window is the browser's own; it goes first, while the panes it
    // notifies still stand.
    delete m_scriptOptionsWindow;
}

void TDataBrowserForm::BuildTabs() {
    for (const TDBNodeType kind : BrowserKinds()) {
        WaitCursor wait;
        const ObjectKindInfo* info = KindInfoOfNode(kind);
        TBrowserLSParentForm* list = ListPaneFor(kind, this, false);
        if (!list || !info)
            continue;
        list->setWindowFlags(Qt::Widget);
        const QSignalBlocker block(pcLHS);
        pcLHS->addTab(list, tr(info->tabCaption));
        pcLHS->setCurrentWidget(list);
        TBrowserRSParentForm* properties = PaneClassFor(kind, this);
        properties->setWindowFlags(Qt::Widget);
        pcRHS->addWidget(properties);
        pcRHS->setCurrentWidget(properties);
        properties->setVisible(true);
        list->SetPropertyPane(properties);
        m_listPanes.append(list);
    }
    const QSignalBlocker block(pcLHS);
    pcLHS->setCurrentIndex(0);
}

TBrowserLSParentForm* TDataBrowserForm::ActiveListPane() const {
    return m_listPanes.value(pcLHS->currentIndex());
}

TBrowserRSParentForm* TDataBrowserForm::ActivePropertyPane() const {
    TBrowserLSParentForm* list = ActiveListPane();
    return list ? list->PropertyPane() : nullptr;
}

void TDataBrowserForm::ShowKind(int kind) {
    for (int tab = 0; tab < m_listPanes.size(); ++tab) {
        if (m_listPanes[tab]->Kind() != kind)
            continue;
        // A tab that is off says why rather than staying silent.
        if (!pcLHS->isTabEnabled(tab)) {
            ShowMessage(pcLHS->tabToolTip(tab));
            return;
        }
        pcLHS->setCurrentIndex(tab);
    }
}

bool TDataBrowserForm::OwnerFilterOn() const {
    return SpeedButton1->isChecked();
}

QString TDataBrowserForm::OwnerFilterText() const {
    return cbOwners->currentText();
}

void TDataBrowserForm::ConnectionChanged() {
    TMDIParentForm::ConnectionChanged();
    for (TBrowserLSParentForm* list : m_listPanes) {
        SetConnection(list, Connection());
        list->ListLoaded = false;
    }
    ApplyFeatureGates();
    // Only a SQL Server connection changes the list of databases.
    QStringList names;
    for (int i = 0; i < cbDatabases->count(); ++i)
        names << cbDatabases->itemText(i);
    GetDatabaseNames(Connection(), names);
    {
        const QSignalBlocker block(cbDatabases);
        cbDatabases->clear();
        cbDatabases->addItems(names);
        const QString initial = Connection() && Connection()->Registration()
                                    ? Connection()->Registration()->InitialCatalog
                                    : QString();
        const int index =
            cbDatabases->findText(initial, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        cbDatabases->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    }
    DatabaseChosen();
}

void TDataBrowserForm::ApplyFeatureGates() {
    for (int tab = 0; tab < m_listPanes.size(); ++tab) {
        const QString missing = UnavailableOn(Connection(), FeatureOfTab(m_listPanes[tab]->Kind()));
        pcLHS->setTabEnabled(tab, missing.isEmpty());
        pcLHS->setTabToolTip(tab, missing);
    }
    // The active tab may have just been turned off: the first one on takes its place.
    if (!pcLHS->isTabEnabled(pcLHS->currentIndex()))
        for (int tab = 0; tab < pcLHS->count(); ++tab)
            if (pcLHS->isTabEnabled(tab)) {
                pcLHS->setCurrentIndex(tab);
                break;
            }
}

void TDataBrowserForm::DatabaseChosen() {
    const auto* connection = qobject_cast<const TssConnection*>(Connection());
    SetDatabase(connection ? FindDatabase(connection->Server(), cbDatabases->currentText())
                           : nullptr);
}

void TDataBrowserForm::SetDatabase(std::shared_ptr<vorn::Database> database) {
    TMDIParentForm::SetDatabase(database);
    if (m_listPanes.isEmpty())
        return;
    for (TBrowserLSParentForm* list : m_listPanes) {
        list->SetDatabase(database);
        list->ListLoaded = false;
    }
    if (TBrowserLSParentForm* active = ActiveListPane()) {
        active->RefreshList();
        FillOwnerList();
    }
}

void TDataBrowserForm::UpdateConnectionText() {
    TMDIParentForm::UpdateConnectionText();
    const TvnRegistration* registration = Connection() ? Connection()->Registration() : nullptr;
    if (registration)
        setWindowTitle(tr("DataBrowser - ") + registration->DataSource + QStringLiteral(" (") +
                       registration->UserID + QLatin1Char(')'));
}

void TDataBrowserForm::TabChanged() {
    TBrowserLSParentForm* list = ActiveListPane();
    if (!list || !list->PropertyPane())
        return;
    pcRHS->setCurrentWidget(list->PropertyPane());
    const ObjectKindInfo* info = KindInfoOfNode(list->Kind());
    SetHelpContext(this, info && info->helpContext ? info->helpContext : kBrowserHelpContext);
    if (!list->ListLoaded && Database())
        list->RefreshList();
    FillOwnerList();
}

void TDataBrowserForm::OwnerFilterToggled(bool pressed) {
    pnOwners->setVisible(pressed);
    for (TBrowserLSParentForm* list : m_listPanes) {
        if (!list->Tree())
            continue;
        list->Tree()->SetHeaderVisible(!pressed);
        // Released: every list shows all its objects again, not only the active one.
        if (!pressed)
            list->Tree()->ClearOwnerFilter();
    }
    if (pressed)
        FillOwnerList();
}

void TDataBrowserForm::FillOwnerList() {
    TBrowserLSParentForm* list = ActiveListPane();
    if (!Database() || !OwnerFilterOn() || !list)
        return;
    const QString remembered = cbOwners->currentText();
    {
        const QSignalBlocker block(cbOwners);
        cbOwners->clear();
        cbOwners->addItems(list->OwnerNames);
        int index = list->OwnerNames.indexOf(remembered);
        if (index < 0)
            index = list->OwnerNames.indexOf(QString());
        cbOwners->setCurrentIndex(index >= 0 ? index : (cbOwners->count() > 0 ? 0 : -1));
    }
    ApplyOwnerFilter();
}

void TDataBrowserForm::ApplyOwnerFilter() {
    TBrowserLSParentForm* list = ActiveListPane();
    if (!list || !list->Tree() || !OwnerFilterOn())
        return;
    TDMOVirtualStringTree* tree = list->Tree();
    const QString owner = cbOwners->currentText();
    if (!tree->IsOwnerFiltered() || tree->OwnerFilter() != owner)
        tree->FilterByOwner(owner);
}

void TDataBrowserForm::RefreshLeftSide() {
    if (TBrowserLSParentForm* list = ActiveListPane()) {
        list->RefreshList();
        FillOwnerList();
    }
}

void TDataBrowserForm::RefreshRightSide() {
    if (TBrowserRSParentForm* pane = ActivePropertyPane())
        pane->RefreshPane();
}

void TDataBrowserForm::ShowScriptOptions() {
    if (!m_scriptOptionsWindow) {
        m_scriptOptionsWindow = new TScriptOptionsForm(this);
        connect(m_scriptOptionsWindow, &TScriptOptionsForm::Closed, this,
                [this] { m_scriptOptionsWindow = nullptr; });
        connect(m_scriptOptionsWindow, &QObject::destroyed, this,
                [this] { m_scriptOptionsWindow = nullptr; });
    }
    m_scriptOptionsWindow->SetNotifyTarget(ActivePropertyPane());
    m_scriptOptionsWindow->show();
    m_scriptOptionsWindow->raise();
}

void RegisterDataBrowserWindow() {
    RegisterChildForm<TDataBrowserForm>(ChildWindowKind::DataBrowser);
}

} // namespace vorn

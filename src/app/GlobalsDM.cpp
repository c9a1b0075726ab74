#include "app/GlobalsDM.h"

#include "app/ErrorHandler.h"
#include "app/LoginForm.h"
#include "app/MDIParentForm.h"
#include "app/vnApplication.h"
#include "core/SettingsKeys.h"
#include "core/TsqlStyles.h"
#include "widgets/TsqlLexer.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace vorn {

namespace {
TGlobalsDM* g_globals = nullptr;

// The buttons the selector is attached to; the one held down when the menu drops down is the
// one it drops down from.
QList<QPointer<QToolButton>>& SelectorButtons() {
    static QList<QPointer<QToolButton>> buttons;
    return buttons;
}
} // namespace

TGlobalsDM::TGlobalsDM()
    : m_selConnection(new QMenu) {
    g_globals = this;
    m_selConnection->setObjectName(QStringLiteral("pmSelConnection"));
    connect(m_selConnection, &QMenu::aboutToShow, this, Guarded([this] {
                for (const QPointer<QToolButton>& button : SelectorButtons())
                    if (button && button->isDown())
                        return PrepareSelector(button);
            }));
    RunGuarded([this] { ReloadStyles(); });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                Guarded([this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        ApplicationActivated();
                }));
    }
}

TGlobalsDM::~TGlobalsDM() {
    delete m_selConnection;
    if (g_globals == this)
        g_globals = nullptr;
}

void TGlobalsDM::AttachConnectionSelector(QToolButton* button) {
    button->setMenu(m_selConnection);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(tr("Change active connection for this window"));
    button->setStatusTip(button->toolTip());
    SelectorButtons().removeAll(nullptr);
    SelectorButtons().append(button);
}

void TGlobalsDM::PrepareSelector(QWidget* button) {
    // The window the button belongs to: up through the button's parents to the first
    // connection-bound window.
    TMDIParentForm* window = nullptr;
    for (QWidget* w = button; w && !window; w = w->parentWidget())
        window = qobject_cast<TMDIParentForm*>(w);

    m_selConnection->clear();
    TvnConnections& connections = AppObject().Connections();
    for (int i = 0; i < connections.Count(); ++i) {
        TvnConnection* connection = connections.Items(i);
        QAction* item = m_selConnection->addAction(connection->DisplayText());
        item->setData(i);
        item->setCheckable(true);
        item->setChecked(window && window->Connection() == connection);
        item->setEnabled(!window || window->AllowedKinds().contains(connection->Kind()));
        QPointer<TMDIParentForm> target = window;
        QPointer<TvnConnection> chosen = connection;
        connect(item, &QAction::triggered, item, Guarded([target, chosen] {
                    if (target && chosen)
                        SetConnection(target, chosen);
                }));
    }
}

TsqlLexer& TGlobalsDM::eeParser() const {
    return SharedTsqlLexer();
}

void TGlobalsDM::ReloadStyles() {
    TTsqlStyles styles = SharedTsqlLexer().styles();
    if (TvnApplication* app = AppObjectOrNull())
        LoadStyles(app->Storage(), styles);
    SharedTsqlLexer().setStyles(styles);
}

void TGlobalsDM::ApplicationActivated() {
    if (m_activated)
        return;
    m_activated = true; // first, so an error below is not retried at the next activation
    AppObject().AutoConnect();
    if (AppObject().Storage().Read(Settings::AutoOpenConnectWindow))
        ShowConnectDialog();
}

TGlobalsDM* GlobalsDM() {
    return g_globals;
}

} // namespace vorn

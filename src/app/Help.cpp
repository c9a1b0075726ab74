#include "app/Help.h"

#include "app/HelpWindow.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QVariant>
#include <QWidget>

// Resources of a static library have to be registered by name, outside any namespace.
static void initHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace vorn {

namespace {

constexpr const char* HelpContextProperty = "vornHelpContext";
const QString ContentsPage = QStringLiteral("index.html");

const QHash<int, QString>& pagesByContext() {
    static const QHash<int, QString> pages{
        {HelpContext::Contents, ContentsPage},
        {HelpContext::AlterFilegroup, QStringLiteral("alter-filegroup.html")},
        {HelpContext::AddFilegroup, QStringLiteral("add-filegroup.html")},
        {HelpContext::CreateDatabase, QStringLiteral("create-database.html")},
        {HelpContext::CreateDefault, QStringLiteral("create-default.html")},
        {HelpContext::CreateRole, QStringLiteral("create-role.html")},
        {HelpContext::CreateRule, QStringLiteral("create-rule.html")},
        {HelpContext::CreateTable, QStringLiteral("create-table.html")},
        {HelpContext::CreateUser, QStringLiteral("create-user.html")},
        {HelpContext::CreateUserDatatype, QStringLiteral("create-user-datatype.html")},
        {HelpContext::DefaultsPane, QStringLiteral("defaults-pane.html")},
        {HelpContext::AlterDatabase, QStringLiteral("alter-database.html")},
        {HelpContext::OptionsEditorGeneral, QStringLiteral("options-editor-general.html")},
        {HelpContext::OptionsEditorDisplay, QStringLiteral("options-editor-display.html")},
        {HelpContext::OptionsEditorColors, QStringLiteral("options-editor-colors.html")},
        {HelpContext::OptionsGeneral, QStringLiteral("options-general.html")},
        {HelpContext::OptionsDataBrowser, QStringLiteral("options-databrowser.html")},
    };
    return pages;
}

// F1 arrives as a key press at the focused control; the application-wide filter sees it there
// first and answers it before any window could swallow it.
class HelpKeyFilter final : public QObject {
public:
    explicit HelpKeyFilter(QObject* parent)
        : QObject(parent) {
        setObjectName(QLatin1String(FilterName));
    }
    static constexpr const char* FilterName = "vornHelpKeyFilter";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        ShowHelpContext(NearestHelpContext(static_cast<QWidget*>(watched)));
        return true;
    }
};

} // namespace

QString HelpPageForContext(int context) {
    return pagesByContext().value(context, ContentsPage);
}

QUrl HelpPageUrl(const QString& page) {
    static const bool registered = (initHelpResources(), true);
    Q_UNUSED(registered);
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

void ShowHelpContext(int context) {
    ShowHelpPage(HelpPageForContext(context));
}

void ShowHelpPage(const QString& page) {
    THelpWindow::Open(HelpPageUrl(page));
}

void SetHelpContext(QWidget* widget, int context) {
    if (!widget)
        return;
    widget->setProperty(HelpContextProperty, context > 0 ? QVariant(context) : QVariant());
}

int HelpContextOf(const QWidget* widget) {
    if (!widget)
        return 0;
    bool ok = false;
    const int context = widget->property(HelpContextProperty).toInt(&ok);
    return ok && context > 0 ? context : 0;
}

int NearestHelpContext(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const int context = HelpContextOf(w))
            return context;
    }
    return HelpContext::Contents;
}

void InstallHelpKey(QObject* application) {
    if (!application || application->findChild<QObject*>(QLatin1String(HelpKeyFilter::FilterName),
                                                         Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new HelpKeyFilter(application));
}

} // namespace vorn

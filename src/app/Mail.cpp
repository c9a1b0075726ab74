#include "app/Mail.h"

#include "core/SettingsKeys.h"
#include "core/vnStorage.h"
#include "widgets/Dialogs.h"

#include <QDesktopServices>

namespace vorn {

namespace {

UrlOpener& currentOpener() {
    static UrlOpener opener;
    return opener;
}

} // namespace

bool OpenUrl(const QUrl& url) {
    const UrlOpener& opener = currentOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

QString MailLink(const QString& address, const QString& subject) {
    // Nothing follows the subject: a dangling "&" would reach the mail program as an empty field.
    return address + QStringLiteral("?subject=") + subject;
}

void LaunchMail(const QString& address, const QString& subject) {
    bool opened = false;
    try {
        opened = OpenUrl(QUrl(MailLink(address, subject)));
    } catch (...) {
        opened = false; // a failing desktop call means the same to the user as no mail program
    }
    if (!opened)
        ShowWarning(QStringLiteral("Unable to launch Mail client"));
}

void JoinMailingList(const TvnStorage& storage) {
    LaunchMail(QStringLiteral("mailto:") + storage.Read(Settings::MailingListAddress),
               QStringLiteral("subscribe"));
}

} // namespace vorn

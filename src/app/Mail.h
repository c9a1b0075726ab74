#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vorn {

class TvnStorage;

// How the program hands a link (mail, web) to the desktop to open with its default program.
// Returns false when the desktop could not open it.
using UrlOpener = std::function<bool(const QUrl&)>;
bool OpenUrl(const QUrl& url);
// Replaces the opener (tests); an empty one restores the desktop's. Returns the previous one.
UrlOpener SetUrlOpener(UrlOpener opener);

// The mail link LaunchMail opens: address + "?subject=" + subject + "&". The address already
// carries its "mailto:" scheme.
QString MailLink(const QString& address, const QString& subject);
// Opens a new message in the desktop's mail program; when there is none, or opening fails, shows
// "Unable to launch Mail client".
void LaunchMail(const QString& address, const QString& subject);

// Help > Join mailing list: a "subscribe" message to the list's subscription address (setting
// Help/Mailing list address).
void JoinMailingList(const TvnStorage& storage);

} // namespace vorn

#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QWidget;

namespace vorn {

// Help topics by context number. Windows and dialogs carry their number; F1 and the Help menu ask
// for a topic by number.
namespace HelpContext {
inline constexpr int Contents = 1; // the main window and Help > Contents
inline constexpr int AlterFilegroup = 2;
inline constexpr int AddFilegroup = 7;
inline constexpr int CreateDatabase = 9;
inline constexpr int CreateDefault = 10;
inline constexpr int CreateRole = 11;
inline constexpr int CreateRule = 12;
inline constexpr int CreateTable = 13;
inline constexpr int CreateUser = 14;
inline constexpr int CreateUserDatatype = 15;
inline constexpr int DefaultsPane = 17;
inline constexpr int AlterDatabase = 36;
inline constexpr int OptionsEditorGeneral = 39;
inline constexpr int OptionsEditorDisplay = 40;
inline constexpr int OptionsEditorColors = 41;
inline constexpr int OptionsGeneral = 42;
inline constexpr int OptionsDataBrowser = 43;
} // namespace HelpContext

// The help page of a context number (a file name under the help pages' root); numbers without a
// page of their own give the contents page.
QString HelpPageForContext(int context);
// The address of a help page ("index.html" -> qrc:/help/index.html).
QUrl HelpPageUrl(const QString& page);

// Opens the help window at the topic of a context number, or at a page by file name.
void ShowHelpContext(int context);
void ShowHelpPage(const QString& page);

// Gives a window, page or control a help context (kept as a dynamic property, so any widget can
// carry one); 0 removes it.
void SetHelpContext(QWidget* widget, int context);
// The context a widget carries itself (0 when none).
int HelpContextOf(const QWidget* widget);
// The context F1 asks for on a widget: its own, else the nearest enclosing control, page or
// window's, else the contents.
int NearestHelpContext(const QWidget* widget);

// Makes F1 open the help of the focused control in every window of the application. Called once
// by the application object.
void InstallHelpKey(QObject* application);

} // namespace vorn

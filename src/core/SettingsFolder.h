#pragma once

#include <QString>

namespace vorn {

// The folder every file the program writes lives in (VORN_SS.INI, ErrorLog.txt, the HTML result
// page, data links, the sandbox): VORN_HOME when set; else the executable's folder when it is
// writable; else $XDG_CONFIG_HOME/vorn (~/.config/vorn), created when missing.
QString SettingsFolder();

// A file name inside the settings folder.
QString SettingsFilePath(const QString& fileName);

} // namespace vorn

/*
 * Picks the folder for the program's files: an explicit environment setting first, then the
 * executable's folder if it is writable, then the XDG config folder. The chosen folder is created
 * and returned as an absolute path.
 */
#include "core/SettingsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorn {

namespace {

QString executableFolder() {
    // Without a QCoreApplication the executable's folder is unknown; the config folder serves.
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath();
}

bool isWritableFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString configFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/vorn");
}

} // namespace

QString SettingsFolder() {
    QString folder = qEnvironmentVariable("VORN_HOME");
    if (folder.isEmpty()) {
        const QString exe = executableFolder();
        folder = isWritableFolder(exe) ? exe : configFolder();
    }
    // The folder is created on every call, so the returned path exists whenever mkpath succeeds;
    // SettingsFilePath repeats this for each file name.
    QDir().mkpath(folder);
    // A relative VORN_HOME is resolved against the current directory and cleaned, so "cfg/../x"
    // becomes an absolute path ending in "/x".
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString SettingsFilePath(const QString& fileName) {
    return SettingsFolder() + QLatin1Char('/') + fileName;
}

} // namespace vorn

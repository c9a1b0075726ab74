#include "sandbox/PreparedSandbox.h"

#include "core/SettingsFolder.h"
#include "server/sandbox/SandboxProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorn::test {

namespace {
QString PreparedFolder() {
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        sandbox::SandboxProvider sandbox(folder.path());
        sandbox.connect(QStringLiteral("sa"), QString(), false);
        sandbox.disconnect();
        made = true;
    }
    return folder.path();
}
} // namespace

QString CopyPreparedSandbox() {
    const QString source = PreparedFolder();
    const QString target = SettingsFilePath(QStringLiteral("sandbox"));
    QDir().mkpath(target);
    for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files)) {
        const QString copy = target + QLatin1Char('/') + file.fileName();
        QFile::remove(copy);
        QFile::copy(file.filePath(), copy);
    }
    return target;
}

} // namespace vorn::test

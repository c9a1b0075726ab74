/*
 * Helpers shared by the sandbox tests: a sandbox prepared once per process and copied into the
 * settings folder, a column reader, and a converter from a thrown server error to its native
 * number.
 */
#include "sandbox/PreparedSandbox.h"

#include "core/SettingsFolder.h"
#include "data/Session.h"
#include "server/sandbox/SandboxProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn::test {

namespace {
// The first call connects and disconnects as sa once in a temporary folder that lasts until the
// process ends; later calls reuse it.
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

// Each old file is removed first because QFile::copy does not overwrite an existing file.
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

// Rows are counted from 1.
QStringList ColumnValues(const QueryResults& results, int column) {
    QStringList values;
    for (int row = 1; row <= results.Rows(); ++row)
        values << results.GetColumnString(row, column);
    return values;
}

// Gives 0 if nothing was thrown, the native number for ESessionError, and -1 with a failure for
// any other Exception.
int ServerErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESessionError& e) {
        return e.nativeError();
    } catch (const Exception& e) {
        ADD_FAILURE() << "not a server error: " << e.message().toStdString();
        return -1;
    }
    return 0;
}

} // namespace vorn::test

/*
 * Builds a sandbox once into a folder, marks it with a ready file, and copies its files into the
 * current settings folder's sandbox folder for each test that asks. PreparedFolder prefers the
 * folder the build prepared, and only when its ready file is absent makes one per process in a
 * temporary folder through PrepareSandbox. ColumnValues and ServerErrorNumber help tests read
 * enumerations and server errors.
 */
#include "support/PreparedSandbox.h"

#include "core/SettingsFolder.h"
#include "data/Session.h"
#include "server/sandbox/SandboxProvider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn::test {

namespace {

// The marker is written last, so a folder without it is unfinished; copying skips it.
const QLatin1String kReadyFile("prepared.ready");

// The folder the build prepared (see tests/support/CMakeLists.txt); without it, for example
// when a test executable runs from a build whose preparing step has not run, one made here
// once per process.
QString PreparedFolder() {
#ifdef VORN_PREPARED_SANDBOX_DIR
    const QString built = QStringLiteral(VORN_PREPARED_SANDBOX_DIR);
    if (QFile::exists(built + QLatin1Char('/') + kReadyFile))
        return built;
#endif
    // Static locals make the fallback folder once per process and keep it until exit.
    static QTemporaryDir folder;
    static const bool made = [] {
        PrepareSandbox(folder.path());
        return true;
    }();
    Q_UNUSED(made);
    return folder.path();
}

} // namespace

void PrepareSandbox(const QString& folder) {
    // Emptying first keeps files from an earlier run out of the new sandbox.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    sandbox::SandboxProvider sandbox(folder);
    // The sandbox is whatever one connect and disconnect as sa leave in the folder.
    sandbox.connect(QStringLiteral("sa"), QString(), false);
    sandbox.disconnect();
    QFile ready(folder + QLatin1Char('/') + kReadyFile);
    if (!ready.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot write %1.").arg(ready.fileName()));
}

QString CopyPreparedSandbox() {
    const QString source = PreparedFolder();
    const QString target = SettingsFilePath(QStringLiteral("sandbox"));
    QDir().mkpath(target);
    for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files)) {
        if (file.fileName() == kReadyFile)
            continue;
        const QString copy = target + QLatin1Char('/') + file.fileName();
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(copy);
        QFile::copy(file.filePath(), copy);
    }
    return target;
}

QStringList ColumnValues(const QueryResults& results, int column) {
    QStringList values;
    // Rows are counted from 1, so row 1 through Rows() covers every row.
    for (int row = 1; row <= results.Rows(); ++row)
        values << results.GetColumnString(row, column);
    return values;
}

int ServerErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESessionError& e) {
        return e.nativeError();
    } catch (const Exception& e) {
        ADD_FAILURE() << "not a server error: " << e.message().toStdString();
        return -1;
    }
    // Any exception not derived from Exception passes through to the test.
    return 0;
}

} // namespace vorn::test

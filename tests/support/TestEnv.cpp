#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace vorn::test {

namespace {

// Where settings folders are kept after their test, so a last test of the run can read every
// file the program wrote in them (the CTest runs of the GUI tests set it); unset: nowhere.
QString KeptHomesRoot() {
    return qEnvironmentVariable("VORN_TEST_HOME_ROOT");
}

// A kept folder is named after the executable and the test that made it, so a finding points
// at the test.
QString HomeTemplate() {
    const QString root = KeptHomesRoot();
    if (root.isEmpty())
        return QDir::tempPath() + QStringLiteral("/vorn-test-XXXXXX");
    QDir().mkpath(root);
    QString name =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name += QLatin1Char('-') + QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') +
                QString::fromUtf8(test->name());
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(unsafe, QStringLiteral("_"));
    return root + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

} // namespace

ScopedVornHome::ScopedVornHome()
    : m_dir(HomeTemplate())
    , m_previous(qgetenv("VORN_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("VORN_HOME")) {
    if (!KeptHomesRoot().isEmpty())
        m_dir.setAutoRemove(false);
    qputenv("VORN_HOME", m_dir.path().toUtf8());
}

ScopedVornHome::~ScopedVornHome() {
    if (m_hadPrevious)
        qputenv("VORN_HOME", m_previous);
    else
        qunsetenv("VORN_HOME");
}

QString ReadTextFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void WriteTextFile(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

} // namespace vorn::test

#include "support/TestEnv.h"

#include <QFile>

namespace vorn::test {

ScopedVornHome::ScopedVornHome()
    : m_previous(qgetenv("VORN_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("VORN_HOME")) {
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

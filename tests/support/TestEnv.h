#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vorn::test {

// Gives a test its own settings folder: VORN_HOME points into a fresh temporary folder for the
// lifetime of the object and is restored afterwards.
class ScopedVornHome {
public:
    ScopedVornHome();
    ~ScopedVornHome();
    ScopedVornHome(const ScopedVornHome&) = delete;
    ScopedVornHome& operator=(const ScopedVornHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Reads a whole file as UTF-8 (empty when missing).
QString ReadTextFile(const QString& path);
// Writes a whole file as UTF-8.
void WriteTextFile(const QString& path, const QString& text);

} // namespace vorn::test

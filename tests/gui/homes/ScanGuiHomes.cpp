// Reads every file under the GUI tests' settings folders for the passwords those tests hand to
// the program (typed at prompts, in registrations' connection strings, the sandbox logins').
// Each is looked for as UTF-8 and as UTF-16 (data link files); a finding names the file and the
// password and fails. A clean scan removes the folders.
#include "core/SettingsKeys.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QStringList>
#include <cstdio>

namespace {

// The passwords the GUI tests use. A GUI test that gives the program a new one adds it here.
QStringList TestPasswords() {
    using namespace vorn::Settings;
    return {QString::fromUtf8(SandboxBookkeeperPassword.defaultValue),
            QString::fromUtf8(SandboxClerkPassword.defaultValue),
            QString::fromUtf8(SandboxWebshopPassword.defaultValue),
            QStringLiteral("S3cret"),
            QStringLiteral("s3cret"),
            QStringLiteral("Secret;1="), // the scripted TDS server's
            QStringLiteral("not-the-password"),
            QStringLiteral("wrong password"),
            QStringLiteral("Wr0ngPass")};
}

struct Needle {
    QString password;
    QByteArrayMatcher matcher;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan_gui_homes <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QList<Needle> needles;
    for (const QString& password : TestPasswords()) {
        needles.append({password, QByteArrayMatcher(password.toUtf8())});
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()),
                               password.size() * 2); // little-endian on every target we build
        needles.append({password, QByteArrayMatcher(utf16)});
    }

    int files = 0;
    int findings = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("cannot read %s\n", qUtf8Printable(path));
            ++findings;
            continue;
        }
        ++files;
        if (file.size() == 0)
            continue;
        uchar* data = file.map(0, file.size());
        const QByteArray bytes =
            data ? QByteArray::fromRawData(reinterpret_cast<char*>(data), file.size())
                 : file.readAll();
        for (const Needle& needle : std::as_const(needles)) {
            if (needle.matcher.indexIn(bytes) >= 0) {
                std::printf("%s holds the test password \"%s\"\n", qUtf8Printable(path),
                            qUtf8Printable(needle.password));
                ++findings;
                break;
            }
        }
    }
    if (files == 0) {
        // Nothing to read means the GUI tests did not keep their folders here: the scan proves
        // nothing then.
        std::printf("no file under %s: the GUI tests kept no settings folder there\n",
                    qUtf8Printable(root));
        return 1;
    }
    std::printf("%d files read under %s, %d findings\n", files, qUtf8Printable(root), findings);
    if (findings > 0)
        return 1;
    QDir(root).removeRecursively();
    return 0;
}

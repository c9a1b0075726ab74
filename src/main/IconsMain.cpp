// Writes the program's icon as PNG files in the sizes desktops look for, into a folder laid out
// as an icon theme (<folder>/<N>x<N>/apps/<name>.png). Runs at build time, so the installed
// icon is always the one the program draws for its own windows.
#include "app/ImagesDataModule.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorn_icons <folder> <icon name>\n");
        return 2;
    }
    // Painting needs no display; the offscreen platform keeps this working on a build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(dir, name);
        if (!QDir().mkpath(dir) || !vorn::DrawProgramIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "vorn_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

// Writes the application icon as PNG files for the icon theme:
//   kalvory_iconrender <folder> <size>...  ->  <folder>/<size>x<size>/apps/kalvory.png
#include "resources/artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s folder size...\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // Text that is no number converts to 0, so "abc", "0" and "-16" all end the run here,
        // while icons already written for earlier sizes stay.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0)
            return 2;
        // The second placeholder appears twice: size 48 gives the folder 48x48/apps under the
        // root.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        // Creates missing parent folders too, since save makes none.
        QDir().mkpath(dir);
        if (!Artwork::ApplicationIcon(size).save(dir + QStringLiteral("/kalvory.png"))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}

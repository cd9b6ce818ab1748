// Draws the program's icon into a hicolor icon theme folder:
//   korvex_icons <folder>
// writes <folder>/<n>x<n>/apps/korvex.png for each size and
// <folder>/scalable/apps/korvex.svg.
#include <QDir>
#include <QFile>

#include <cstdio>

#include "korvex_icon.h"

// Exit status is 2 for a wrong argument count, 1 as soon as one file fails (sizes already written
// stay), and 0 when the whole set is there.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvex_icons <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // One arg fills both %2 marks, so 48 gives <folder>/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        // mkpath also succeeds when the folder is already there, so a second run just overwrites.
        if (!QDir().mkpath(dir) || !drawKorvexIcon(size).save(dir + "/korvex.png")) {
            std::fprintf(stderr, "korvex_icons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    const QString scalable = root + "/scalable/apps";
    QFile svg(scalable + "/korvex.svg");
    // The order matters: the file can be opened only once its folder exists.
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(korvexIconSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "korvex_icons: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}

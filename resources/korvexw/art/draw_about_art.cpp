// Writes the About box pictures as PNG files:
//   draw_about_art <directory>   ->  <directory>/about_title.png, about_maker.png
#include "about_art.h"

#include <QDir>

#include <cstdio>

// The directory must already exist, since saving an image does not create one. Exit status is 2
// for wrong usage and 1 for a failed write.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The first failure ends the test, so the second picture is not tried after it.
    if (!drawTitleArt().save(dir.filePath(QStringLiteral("about_title.png")), "PNG") ||
        !drawMakerLogo().save(dir.filePath(QStringLiteral("about_maker.png")), "PNG")) {
        std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

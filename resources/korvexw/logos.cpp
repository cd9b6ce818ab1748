// Draws the two logos of KORVEXW into PNG files: the program's logo
// (166 by 103 pixels) and the maker's (165 by 95), each a 256-colour picture.
// They are made at build time, so the pictures are this source and nothing else.
//
//   korvexw_logos <output folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The 16 text-mode colours the program itself draws with.
const QColor kNavy(0, 0, 128), kRed(255, 0, 0), kGrey(192, 192, 192), kDarkGrey(128, 128, 128),
    kMagenta(128, 0, 128), kCyan(0, 128, 128), kWhite(255, 255, 255), kBlack(0, 0, 0), kYellow(255, 255, 0);

QFont sans(int pixels, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void frame(QPainter& p, const QSize& size)
{
    p.fillRect(QRect(QPoint(0, 0), size), kWhite);
    p.setPen(kDarkGrey);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

// The program: its name over a page of found lines, one match in red, and a
// magnifying glass over the page.
QImage programLogo()
{
    const QSize size(166, 103);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    frame(p, size);

    p.fillRect(QRect(1, 1, 164, 34), kNavy);
    p.setFont(sans(26, true));
    p.setPen(kWhite);
    p.drawText(QRect(1, 1, 164, 34), Qt::AlignCenter, QStringLiteral("KORVEX"));

    // The page with its lines.
    const int left = 14, top = 44;
    for (int i = 0; i < 4; ++i) {
        const int y = top + i * 9;
        const int width = (i % 2) ? 74 : 92;
        p.fillRect(QRect(left, y, width, 4), kDarkGrey);
        if (i == 1) p.fillRect(QRect(left + 28, y, 22, 4), kRed);
    }

    // The magnifying glass.
    p.setPen(QPen(kBlack, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(139, 77), QPointF(152, 90));
    p.setPen(QPen(kNavy, 4));
    p.setBrush(QColor(0, 255, 255, 90));
    p.drawEllipse(QPointF(124, 61), 17, 17);

    p.setFont(sans(11, true));
    p.setPen(kMagenta);
    p.drawText(QRect(8, 84, 110, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Global Text Editor"));
    return image;
}

// The maker: the KORVEX project, a hexagon badge and the project's name.
QImage makerLogo()
{
    const QSize size(165, 95);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    frame(p, size);

    const QPointF centre(42, 47);
    QPainterPath hexagon;
    for (int i = 0; i < 6; ++i) {
        const double a = 3.14159265358979 / 3 * i + 3.14159265358979 / 6;
        const QPointF corner(centre.x() + 30 * std::cos(a), centre.y() + 30 * std::sin(a));
        if (i == 0)
            hexagon.moveTo(corner);
        else
            hexagon.lineTo(corner);
    }
    hexagon.closeSubpath();
    p.setPen(QPen(kNavy, 3));
    p.setBrush(kCyan);
    p.drawPath(hexagon);
    p.setFont(sans(34, true));
    p.setPen(kWhite);
    p.drawText(QRectF(centre.x() - 30, centre.y() - 30, 60, 60), Qt::AlignCenter, QStringLiteral("K"));
    p.setPen(QPen(kYellow, 3));
    p.drawLine(QPointF(centre.x() - 14, centre.y() + 19), QPointF(centre.x() + 14, centre.y() + 19));

    p.setPen(kNavy);
    p.setFont(sans(19, true));
    p.drawText(QRect(78, 22, 84, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVEX"));
    p.setPen(kMagenta);
    p.setFont(sans(15, false));
    p.drawText(QRect(78, 46, 84, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("project"));
    p.fillRect(QRect(78, 70, 70, 2), kGrey);
    return image;
}

bool save(const QImage& image, const QString& path)
{
    // 256 colours, as the pictures were made for the old display.
    const QImage indexed =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.save(path, "PNG")) return true;
    std::fprintf(stderr, "korvexw_logos: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvexw_logos <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "korvexw_logos: cannot make %s\n", argv[1]);
        return 1;
    }
    const bool ok = save(programLogo(), out.filePath(QStringLiteral("program-logo.png"))) &&
                    save(makerLogo(), out.filePath(QStringLiteral("maker-logo.png")));
    return ok ? 0 : 1;
}

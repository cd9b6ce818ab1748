/*
 * Paints a title panel and a logo into images, with no picture or font file. Letters are polylines
 * on a small grid: textPath scales them and joins them into one path, and drawText centres that
 * path and strokes it. Both pictures start from a grey blankImage and are painted from back to
 * front, so the order of the calls decides what covers what.
 */
#include "about_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <map>
#include <vector>

namespace {

// Capital letters as strokes on a grid 4 wide and 6 high (y grows downwards).
using Stroke = std::vector<QPointF>;
using Glyph = std::vector<Stroke>;

// Built on the first call and then shared. It holds just some capitals, and a character without an
// entry is drawn as a gap, so new wording may need new letters here.
const std::map<char, Glyph>& strokeFont()
{
    static const std::map<char, Glyph> font = {
        {'A', {{{0, 6}, {2, 0}, {4, 6}}, {{0.7, 4}, {3.3, 4}}}},
        {'B',
         {{{0, 3}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}}}},
        {'C', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}}}},
        {'D', {{{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}}},
        {'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
        {'G', {{{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3}, {2, 3}}}},
        {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
        {'I', {{{1, 0}, {3, 0}}, {{2, 0}, {2, 6}}, {{1, 6}, {3, 6}}}},
        {'J', {{{4, 0}, {4, 5}, {3, 6}, {1, 6}, {0, 5}}}},
        {'K', {{{0, 0}, {0, 6}}, {{4, 0}, {0, 4}}, {{1.3, 2.7}, {4, 6}}}},
        {'L', {{{0, 0}, {0, 6}, {4, 6}}}},
        {'O', {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}}},
        {'P', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}}},
        {'R', {{{0, 6}, {0, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {0, 3}}, {{2, 3}, {4, 6}}}},
        {'T', {{{0, 0}, {4, 0}}, {{2, 0}, {2, 6}}}},
        {'V', {{{0, 0}, {2, 6}, {4, 0}}}},
        {'X', {{{0, 0}, {4, 6}}, {{4, 0}, {0, 6}}}},
    };
    return font;
}

constexpr double glyphWidth = 4, glyphGap = 1.6;

// A character advances 5.6 units, and the gap after the last one is taken off again. "THE" at
// scale 1.6 is (16.8 - 1.6) * 1.6 = 24.32 pixels wide. The text must not be empty, or the width
// comes out negative.
double textWidth(const char* text, double scale)
{
    double units = 0;
    for (const char* c = text; *c; ++c) units += glyphWidth + glyphGap;
    return (units - glyphGap) * scale;
}

// The strokes of text at scale pixels per grid unit, top left at origin.
QPainterPath textPath(const char* text, QPointF origin, double scale)
{
    QPainterPath path;
    double x = origin.x();
    for (const char* c = text; *c; ++c, x += (glyphWidth + glyphGap) * scale) {
        const auto glyph = strokeFont().find(*c);
        // The loop's own step still moves x on, so the blank keeps its full width.
        if (glyph == strokeFont().end()) continue;  // a blank
        for (const Stroke& stroke : glyph->second) {
            // moveTo starts a separate piece of the path, so strokes aren't joined to each other.
            // A stroke needs at least one point.
            path.moveTo(x + stroke[0].x() * scale, origin.y() + stroke[0].y() * scale);
            for (std::size_t i = 1; i < stroke.size(); ++i)
                path.lineTo(x + stroke[i].x() * scale, origin.y() + stroke[i].y() * scale);
        }
    }
    return path;
}

// Centred text, with a shadow when shadow is a valid colour.
void drawText(QPainter& p, const char* text, double centreX, double top, double scale, double penWidth,
              const QColor& colour, const QColor& shadow = QColor())
{
    const QPainterPath path = textPath(text, QPointF(centreX - textWidth(text, scale) / 2, top), scale);
    p.setBrush(Qt::NoBrush);  // strokes only: an open path must not be filled
    if (shadow.isValid()) {
        // The shadow goes first and lies down to the right by 0.45 of the pen width, which is 2.25
        // pixels for a pen of 5.
        p.setPen(QPen(shadow, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path.translated(penWidth * 0.45, penWidth * 0.45));
    }
    p.setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before anything is drawn over it.
    image.fill(QColor(192, 192, 192));
    return image;
}

}  // namespace

QImage drawTitleArt()
{
    QImage image = blankImage(titleArtWidth, titleArtHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A dark-blue panel with faint rows of "text" behind the name.
    const QRectF panel(3, 3, titleArtWidth - 6, titleArtHeight - 6);
    QLinearGradient sky(panel.topLeft(), panel.bottomLeft());
    sky.setColorAt(0, QColor(0, 0, 128));
    sky.setColorAt(1, QColor(0, 40, 170));
    // The outline is centred on the panel's edge and reaches one pixel outwards, within the margin
    // of 3.
    p.setPen(QPen(QColor(64, 64, 64), 2));
    p.setBrush(sky);
    p.drawRoundedRect(panel, 8, 8);
    p.setPen(QPen(QColor(70, 110, 210), 2, Qt::SolidLine, Qt::RoundCap));
    const int rowLengths[] = {90, 130, 60, 110, 140};  // none behind the subtitle
    for (int row = 0; row < 5; ++row) {
        // The rows lie at 14, 26, 38, 50 and 62, above the subtitle that starts at 76.
        const double y = 14 + row * 12;
        p.drawLine(QPointF(12, y), QPointF(12 + rowLengths[row], y));
    }

    // The name, with a highlight bar under it like a found match.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    p.drawRoundedRect(QRectF(14, 62, titleArtWidth - 28, 5), 2, 2);
    // Six letters at 4.6 are 147.2 pixels wide and 27.6 high, so the name runs from 20 to 47.6 and
    // clears the bar at 62.
    drawText(p, "KORVEX", titleArtWidth / 2.0, 20, 4.6, 5.0, QColor(255, 255, 0), QColor(0, 0, 40));
    drawText(p, "GLOBAL TEXT EDITOR", titleArtWidth / 2.0, 76, 1.45, 1.4, QColor(255, 255, 255));
    return image;
}

QImage drawMakerLogo()
{
    QImage image = blankImage(makerLogoWidth, makerLogoHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A page of text records, one match in red ...
    const QRectF page(12, 17, 72, 60);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(page);
    p.setPen(QPen(QColor(0, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
    const int rowLengths[] = {52, 40, 56, 30, 48, 44};
    for (int row = 0; row < 6; ++row) {
        // The rows are 9 pixels apart, from 26 to 71, inside a page that ends at 77.
        const double y = page.top() + 9 + row * 9;
        p.drawLine(QPointF(page.left() + 8, y), QPointF(page.left() + 8 + rowLengths[row], y));
    }
    p.setPen(QPen(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    // An offset of 27 is 9 + 2 * 9, so the red mark lies on the third row. That row runs from 8 to
    // 64, and the mark covers 26 to 46 of it.
    p.drawLine(QPointF(page.left() + 26, page.top() + 27), QPointF(page.left() + 46, page.top() + 27));

    // ... under a magnifying glass.
    const QPointF lens(page.left() + 38, page.top() + 27);
    QRadialGradient glass(lens, 20);
    // Both colours are partly transparent, so the records and the match show through the glass.
    glass.setColorAt(0, QColor(255, 255, 255, 40));
    glass.setColorAt(1, QColor(0, 128, 128, 90));
    p.setBrush(glass);
    p.setPen(QPen(QColor(0, 0, 128), 4));
    p.drawEllipse(lens, 19, 19);
    p.setPen(QPen(QColor(128, 0, 0), 7, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 19.8 pixels from the centre, right at the rim of radius 19, and so
    // joins it without crossing the glass.
    p.drawLine(lens + QPointF(14, 14), lens + QPointF(30, 30));

    // The project's name beside it.
    const double textCentre = 127;
    // The three lines share the centre 127. The widest, "KORVEX" at 2.0, is 64 pixels and spans 95
    // to 159, clear of the page's right edge at 84.
    drawText(p, "THE", textCentre, 20, 1.6, 1.6, QColor(0, 0, 128));
    drawText(p, "KORVEX", textCentre, 36, 2.0, 2.0, QColor(128, 0, 0));
    drawText(p, "PROJECT", textCentre, 54, 1.6, 1.6, QColor(0, 0, 128));
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    p.drawLine(QPointF(101, 72), QPointF(153, 72));
    return image;
}

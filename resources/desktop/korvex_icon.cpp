/*
 * Turns one list of shapes into either a pixel image or SVG text. Both public functions walk
 * shapes() from front to back and differ only in how they put a shape on paper: drawKorvexIcon
 * sets a painter's brush and pen, while korvexIconSvg formats an element and takes its colour
 * attributes from svgPaint. The list order is the painting order, so later shapes cover earlier
 * ones. A new kind of shape needs a case in both switches, or it is missing from one picture.
 */
#include "korvex_icon.h"

#include <QPainter>

#include <vector>

namespace {

// The shapes on a canvas of 256 units.
constexpr double canvas = 256;

// The meaning of the coordinates depends on kind, and the initialisers in shapes() are positional,
// so reordering the fields changes the picture.
struct Shape {
    enum Kind { RoundedRect, Line, Circle } kind;
    double x1, y1, x2, y2;  // rectangle: corner and size; line: ends; circle: centre and radius in x2
    double radius;          // corner radius of a rectangle
    QColor fill;            // invalid: none
    QColor stroke;          // invalid: none
    double strokeWidth;
};

const std::vector<Shape>& shapes()
{
    // A default QColor is invalid, and that is how none switches off a fill or a stroke.
    const QColor navy(0, 0, 128), deepBlue(0, 40, 170), white(255, 255, 255), grey(128, 128, 128),
        text(64, 64, 64), red(255, 0, 0), yellow(255, 255, 0), glass(0, 128, 128, 90), none;
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::vector<Shape> list = [&] {
        std::vector<Shape> s;
        s.push_back({Shape::RoundedRect, 8, 8, 240, 240, 40, navy, deepBlue, 8});
        s.push_back({Shape::RoundedRect, 44, 30, 136, 184, 6, white, grey, 4});
        const double rows[] = {92, 70, 104, 56, 88, 76};
        for (int i = 0; i < 6; ++i) {
            // Rows run from y = 62 to 182, inside the page, which spans 30 to 214.
            const double y = 62 + 24 * i;
            s.push_back({Shape::Line, 64, y, 64 + rows[i], y, 0, none, text, 10});
        }
        // Lies on row 2 (y = 62 + 24 * 2 = 110) and is wider than it, 14 against 10, so it hides
        // that stretch of text.
        s.push_back({Shape::Line, 100, 110, 144, 110, 0, none, red, 14});
        // The handle comes before the lens so that the ring is painted over its inner end.
        s.push_back({Shape::Line, 186, 148, 226, 190, 0, none, yellow, 24});
        s.push_back({Shape::Circle, 150, 112, 50, 0, 0, glass, yellow, 12});
        return s;
    }();
    return list;
}

QString svgColour(const QColor& c)
{
    // HexRgb leaves out the alpha; svgPaint writes that as a separate attribute.
    return c.isValid() ? c.name(QColor::HexRgb) : QStringLiteral("none");
}

QString svgPaint(const Shape& s)
{
    // The fill is written even when it is "none", because SVG fills a shape with black by default.
    // A stroke is off by default and can be left out.
    QString paint = QStringLiteral(" fill=\"%1\"").arg(svgColour(s.fill));
    // An alpha of 90 becomes 90 / 255, written as 0.353.
    if (s.fill.isValid() && s.fill.alpha() < 255)
        paint += QStringLiteral(" fill-opacity=\"%1\"").arg(s.fill.alphaF(), 0, 'f', 3);
    if (s.stroke.isValid())
        paint += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\"")
                     .arg(svgColour(s.stroke))
                     .arg(s.strokeWidth);
    return paint;
}

}  // namespace

QImage drawKorvexIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales pen widths along with positions: at size 64 the factor is 0.25, and the 8 unit border
    // becomes 2 pixels.
    p.scale(size / canvas, size / canvas);
    for (const Shape& s : shapes()) {
        // Brush and pen are both set for each shape, so nothing carries over from the one before.
        p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        p.setPen(s.stroke.isValid() ? QPen(s.stroke, s.strokeWidth, Qt::SolidLine, Qt::RoundCap)
                                    : QPen(Qt::NoPen));
        switch (s.kind) {
        case Shape::RoundedRect: p.drawRoundedRect(QRectF(s.x1, s.y1, s.x2, s.y2), s.radius, s.radius); break;
        case Shape::Line: p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2)); break;
        case Shape::Circle: p.drawEllipse(QPointF(s.x1, s.y1), s.x2, s.x2); break;
        }
    }
    return image;
}

QString korvexIconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n"
                                 "  <title>KORVEX</title>\n");
    for (const Shape& s : shapes()) {
        switch (s.kind) {
        case Shape::RoundedRect:
            // Each arg replaces the lowest numbered mark left, so the calls must follow the order
            // of the marks.
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"%6/>\n")
                       .arg(s.x1)
                       .arg(s.y1)
                       .arg(s.x2)
                       .arg(s.y2)
                       .arg(s.radius)
                       .arg(svgPaint(s));
            break;
        case Shape::Line:
            svg += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"%5/>\n")
                       .arg(s.x1)
                       .arg(s.y1)
                       .arg(s.x2)
                       .arg(s.y2)
                       .arg(svgPaint(s));
            break;
        case Shape::Circle:
            svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>\n")
                       .arg(s.x1)
                       .arg(s.y1)
                       .arg(s.x2)
                       .arg(svgPaint(s));
            break;
        }
    }
    return svg + QStringLiteral("</svg>\n");
}

/*
 * Converts template coordinates to pixels: a font, such as one from templateFont, is measured by
 * baseUnitsOf, and the toPixels overloads scale by that measure through one shared rounding
 * routine.
 */
#include "rc/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace rc {

BaseUnits baseUnitsOf(const QFont& font)
{
    const QFontMetrics metrics(font);
    BaseUnits base;
    base.averageCharWidth = metrics.averageCharWidth();
    if (base.averageCharWidth <= 0) {
        // Some fonts carry no average width; measure the alphabet instead.
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Adding 26, half of the 52 letters, rounds the mean to nearest: a total of 390 gives 416
        // / 52 = 8.
        base.averageCharWidth = (metrics.horizontalAdvance(letters) + 26) / 52;
    }
    base.charHeight = metrics.height();
    return base;
}

namespace {
// value × multiplier / divisor, rounded to the nearest integer.
int scaleRounded(int value, int multiplier, int divisor)
{
    // Widened before multiplying, so the product cannot overflow an int.
    const long long product = static_cast<long long>(value) * multiplier;
    const long long half = divisor / 2;
    // Integer division cuts towards zero, so a negative product is negated, rounded and negated
    // back: -3 units at width 6 give -18, then (18 + 2) / 4 = 5, so -5.
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}
}  // namespace

int horizontalPixels(int units, BaseUnits base)
{
    return scaleRounded(units, base.averageCharWidth, 4);
}
int verticalPixels(int units, BaseUnits base)
{
    return scaleRounded(units, base.charHeight, 8);
}

QPoint toPixels(QPoint units, BaseUnits base)
{
    return {horizontalPixels(units.x(), base), verticalPixels(units.y(), base)};
}

QSize toPixels(QSize units, BaseUnits base)
{
    return {horizontalPixels(units.width(), base), verticalPixels(units.height(), base)};
}

QRect toPixels(const QRect& units, BaseUnits base)
{
    // Corner and size are rounded separately, so neighbours can overlap by a pixel: at width 6, x
    // 1 and width 1 both become 2, ending at 4, while unit 2 maps to 3.
    return {toPixels(units.topLeft(), base), toPixels(units.size(), base)};
}

QFont templateFont(const QString& face, int points)
{
    const QString f = face.trimmed().toLower();
    QFont font;
    if (f == u"system") {
        // The old system font came in one size only; so does this one.
        font = QFont(QStringLiteral("Liberation Sans"), 10);
        font.setStyleHint(QFont::SansSerif);
        return font;
    }
    int defaultPoints = 10;
    if (f == u"courier" || f == u"courier new" || f == u"system fixed" || f == u"fixedsys") {
        font = QFont(QStringLiteral("Liberation Mono"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        if (f != u"courier" && f != u"courier new") defaultPoints = 9;
    } else if (f.isEmpty() || f == u"ms sans serif" || f == u"helv" || f == u"helvetica" || f == u"arial") {
        font = QFont(QStringLiteral("Liberation Sans"));
        font.setStyleHint(QFont::SansSerif);
    } else {
        // Uses the face as written; the trimmed, lower-cased copy serves only for matching.
        font = QFont(face);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSize(points > 0 ? points : defaultPoints);
    return font;
}

}  // namespace rc

// Dialog units: template positions are given in quarters of the dialog
// font's average character width and eighths of its character height, so a
// dialog keeps its proportions whatever font it is shown in.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace rc {

struct BaseUnits {
    int averageCharWidth = 0;  // pixels
    int charHeight = 0;        // pixels
};

// The base units of a font as the screen shows it.
BaseUnits baseUnitsOf(const QFont& font);

// units × base / 4 horizontally and units × base / 8 vertically, rounded to
// the nearest pixel (halves away from zero).
int horizontalPixels(int units, BaseUnits base);
int verticalPixels(int units, BaseUnits base);
QPoint toPixels(QPoint units, BaseUnits base);
QSize toPixels(QSize units, BaseUnits base);
QRect toPixels(const QRect& units, BaseUnits base);

// The font a template asks for. The old face names stand for fonts every
// desktop here has (the Liberation families, metric-compatible with the
// classic ones): "System" is a 10-point sans whatever size is asked, as the
// old raster system font had one size; "MS Sans Serif", "Helv" and "Arial" a
// sans, "Courier" and "System Fixed" a fixed-pitch font; any other face is
// looked up as it is. A size of 0 means 10 points (9 for "System Fixed",
// whose cells of 7 by 14 pixels match the old fixed system font's role).
QFont templateFont(const QString& face, int points);

}  // namespace rc

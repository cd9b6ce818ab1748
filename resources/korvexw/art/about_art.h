// The two pictures of KORVEXW's About box: the title art (the program's name)
// and the logo of the KORVEX project. They are drawn from line strokes only,
// with no font, so the same program always draws the same pixels.
#pragma once

#include <QImage>

constexpr int titleArtWidth = 166, titleArtHeight = 103;   // bitmap 506
constexpr int makerLogoWidth = 165, makerLogoHeight = 95;  // bitmap 507

QImage drawTitleArt();
QImage drawMakerLogo();

// The program's icon: the motif of the KORVEX project's logo (a page of
// records with one match in red, under a magnifying glass) on the navy of the
// title art. One description of its shapes gives both the pictures in pixels
// and the scalable picture, so the two always agree.
#pragma once

#include <QImage>
#include <QString>

// The icon drawn at size by size pixels.
QImage drawKorvexIcon(int size);

// The same icon as an SVG document.
QString korvexIconSvg();

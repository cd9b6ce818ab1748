// Drawing character cells: each character in a cell of its own, whatever
// the font's own advance. Shared by the text panes and the printer.
#pragma once

#include <QFont>
#include <QPointF>

class QPainter;

namespace zcells {

// Characters never drawn in a run of the cell font's glyphs, even where the
// font has them: a combining mark (drawn on a blank of its own cell, so it
// neither moves the cells after it nor lands on the one before) and a
// character beyond the 16-bit range. A character the font lacks is drawn
// alone too.
bool drawnAlone(char32_t ch);

// One character alone in the cell whose baseline starts at `at`, in the
// painter's pen; a glyph wider than the cell (a wide East Asian character,
// a glyph of a broader fallback font) is narrowed to fit, so it never
// covers the next cell.
void drawAlone(QPainter& painter, const QFont& font, QPointF at, qreal cellWidth, char32_t ch);

}  // namespace zcells

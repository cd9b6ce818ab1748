/*
 * Shows text in a fixed grid of character cells. The stream formats into a bounded buffer and
 * passes it to put, which splits it into characters, stores each with its glyph, source bytes and
 * the colours then set on the canvas, and moves the cursor. Painting reads nothing but the cells,
 * so a later colour change affects only text put afterwards. The cursor wraps and the grid scrolls
 * when a character needs a cell, not before.
 */
#include "zapp/ztextpane.h"

#include "cell_drawing.h"
#include "zapp/ztext.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// The formatted text cut after the characters the buffer holds.
void cutToCharacters(char* buffer)
{
    buffer[cells::prefixBytes(buffer, zTextStream::bufferSize - 1)] = 0;
}
}  // namespace

void zTextStream::printf(const char* format, ...)
{
    char buffer[bufferBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);  // cuts, always ends with NUL
    va_end(args);
    cutToCharacters(buffer);
    pane_->put(buffer);
}

zTextStream& zTextStream::operator<<(const char* text)
{
    char buffer[bufferBytes];
    // The "%s" keeps percent signs in the text from being read as a format; a null text prints
    // nothing.
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    cutToCharacters(buffer);
    pane_->put(buffer);
    return *this;
}

// At least one row and one column, since put and the scrolling index the grid without testing for
// an empty one. Cells are stored row by row.
zTextPane::zTextPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols)
    : zPane(parent, sizer, style), rows_(std::max(1, rows)), cols_(std::max(1, cols)),
      cells_(static_cast<size_t>(rows_) * cols_), stream_(this)
{
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    backgroundColor(zColor(base.red(), base.green(), base.blue()));
    canvas()->backColor(zColor(base.red(), base.green(), base.blue()));
    canvas()->textColor(zColor(text.red(), text.green(), text.blue()));
    canvas()->font(zFont(zFont::SystemFixedFont));
}

void zTextPane::home()
{
    // Only the cursor moves; the cells keep their text until it is overwritten.
    row_ = col_ = 0;
}

void zTextPane::clear()
{
    std::fill(cells_.begin(), cells_.end(), Cell());
    home();
}

void zTextPane::newLine()
{
    // The row may step past the last one here. put scrolls when the next character arrives, so a
    // final newline does not push the top row out.
    ++row_;
    col_ = 0;
}

void zTextPane::put(const char* text)
{
    if (!text) return;
    const zColor fg = canvas()->textColor(), bg = canvas()->backColor();
    for (std::string_view rest(text); !rest.empty();) {
        const cells::Cell c = cells::first(rest);
        const std::string_view bytes = rest.substr(0, c.length);
        rest.remove_prefix(c.length);
        // A carriage return erases nothing: the text after it overwrites the row from its first
        // column.
        if (bytes[0] == '\r') {
            col_ = 0;
            continue;
        }
        if (bytes[0] == '\n') {
            newLine();
            continue;
        }
        // The wrap waits for the next character. With 80 columns, 80 characters leave col_ at 80,
        // and a newline then moves down one row, not two.
        if (col_ >= cols_) newLine();
        if (row_ >= rows_) {
            // Past the last row: everything moves up one row.
            std::move(cells_.begin() + cols_, cells_.end(), cells_.begin());
            std::fill(cells_.end() - cols_, cells_.end(), Cell());
            row_ = rows_ - 1;
        }
        // Taken after the wrap and the scroll, which settle the row and column; before them the
        // indices could lie outside the grid.
        Cell& at = cell(row_, col_++);
        at = Cell{ztext::glyph(c), {}, static_cast<unsigned char>(c.length), true, fg, bg};
        std::copy(bytes.begin(), bytes.end(), at.bytes);
    }
    if (!painting()) update();  // within a paint the cells are drawn next anyway
}

QByteArray zTextPane::rowText(int row) const
{
    QByteArray out;
    if (row < 0 || row >= rows_) return out;
    // The row ends at its last written cell, so blanks the program wrote at the end are kept while
    // the untouched cells after them are dropped.
    int last = -1;
    for (int c = 0; c < cols_; ++c)
        if (cell(row, c).used) last = c;
    for (int c = 0; c <= last; ++c) out.append(cell(row, c).bytes, cell(row, c).size);
    return out;
}

char32_t zTextPane::cellGlyph(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return U' ';
    return cell(row, col).glyph;
}

zColor zTextPane::cellColor(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return zColor();
    return cell(row, col).text;
}

int zTextPane::cellWidth() const
{
    // The widest printable ASCII character sets the cell, so narrower ones fit too; the floor of 1
    // keeps the grid from collapsing.
    return std::max(1, canvas()->font().metrics().tmMaxCharWidth);
}
int zTextPane::cellHeight() const
{
    return std::max(1, canvas()->font().metrics().tmHeight);
}

// paintEvent calls this after draw, with the origin at the client area's corner, so text put
// during draw appears in the same paint. With cells of 8 by 16, row 2, column 5 starts at x = 4 +
// 40 = 44 and y = 8 + 32 = 40.
void zTextPane::paintContents(QPainter& painter)
{
    const QFont font = canvas()->font().qfont();
    const QFontMetrics m(font);
    const QRawFont raw = QRawFont::fromFont(font);
    const int cw = cellWidth(), ch = cellHeight();
    // The margins of a text pane: half a character left, half a line on top.
    const int left = cw / 2, top = ch / 2;
    painter.setFont(font);
    for (int r = 0; r < rows_; ++r) {
        const int baseline = top + r * ch + m.ascent();
        int c = 0;
        while (c < cols_) {
            // Cells never written are skipped, and the window's background shows there.
            if (!cell(r, c).used) {
                ++c;
                continue;
            }
            // A run of cells of one colour pair.
            const Cell& first = cell(r, c);
            // The cell at c always matches itself, so a run holds at least one cell and the loop
            // moves on.
            int end = c;
            while (end < cols_ && cell(r, end).used && cell(r, end).text == first.text &&
                   cell(r, end).back == first.back)
                ++end;
            painter.fillRect(QRect(left + c * cw, top + r * ch, (end - c) * cw, ch), first.back.toQColor());
            painter.setPen(first.text.toQColor());
            // Each glyph sits in its own cell, whatever the font's advance.
            QList<quint32> runGlyphs;
            QList<QPointF> positions;
            for (int k = c; k < end; ++k) {
                const char32_t glyph = cell(r, k).glyph;
                const QPointF at(left + k * cw, baseline);
                // Index 0 is a font's missing glyph, so it serves both for a character that was
                // not looked up and for one the font lacks.
                quint32 index = 0;
                int found = 1;
                if (raw.isValid() && !zcells::drawnAlone(glyph)) {
                    const QChar unit(static_cast<char16_t>(glyph));
                    raw.glyphIndexesForChars(&unit, 1, &index, &found);
                }
                if (index != 0) {
                    runGlyphs << index;
                    positions << at;
                } else if (glyph != U' ') {
                    zcells::drawAlone(painter, font, at, cw, glyph);  // a glyph of another font
                }
            }
            if (!runGlyphs.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(raw);
                run.setGlyphIndexes(runGlyphs);
                run.setPositions(positions);
                // The positions already hold each cell's place, so the run itself is drawn at the
                // origin.
                painter.drawGlyphRun(QPointF(0, 0), run);
            }
            c = end;
        }
    }
}

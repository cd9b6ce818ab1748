// A text pane: a child window with a buffer of character cells, an output
// cursor and a formatted-output stream. Text put at the cursor takes the
// current text and background colours of the pane's display; the buffer is
// what every paint shows.
#pragma once

#include "zapp/zwindow.h"

#include <vector>

class zTextPane;

// Formats into a buffer of 300 characters, the NUL included (longer results
// are cut after 299 character cells, see cells/text_cells.h), and hands the
// result to the pane's put.
class zTextStream {
public:
    static constexpr int bufferSize = 300;
    // Bytes that hold bufferSize characters of UTF-8.
    static constexpr int bufferBytes = 4 * bufferSize;
    explicit zTextStream(zTextPane* pane) : pane_(pane) {}
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    zTextStream& operator<<(const char* text);

private:
    zTextPane* pane_;
};

class zTextPane : public zPane {
public:
    zTextPane(zWindow* parent, zSizer* sizer, unsigned style, int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }

    // Cursor to row 0, column 0.
    void home();
    // Every cell blank, cursor home.
    void clear();

    // Writes text at the cursor, one character cell at a time (see
    // cells/text_cells.h: valid UTF-8 one cell a character, any other byte a
    // cell of its own), and advances it: a carriage return goes to column 0,
    // a line feed to the start of the next row; a full row continues on the
    // next one, and past the last row the buffer moves up a row. The pane is
    // redrawn soon after.
    virtual void put(const char* text);

    zTextStream& textStream() { return stream_; }

    // What the buffer holds, for reading back: the bytes of one row's cells
    // (trailing blank cells left out), and the character drawn in and the
    // text colour of one cell.
    QByteArray rowText(int row) const;
    char32_t cellGlyph(int row, int col) const;
    zColor cellColor(int row, int col) const;

    // Cell size in pixels, from the display's font.
    int cellWidth() const;
    int cellHeight() const;

protected:
    void paintContents(QPainter& painter) override;

private:
    struct Cell {
        char32_t glyph = U' ';   // the character drawn
        char bytes[4] = {' '};   // the text the cell came from
        unsigned char size = 1;  // bytes used of it
        bool used = false;
        zColor text, back;
    };
    void newLine();
    Cell& cell(int r, int c) { return cells_[static_cast<size_t>(r) * cols_ + c]; }
    const Cell& cell(int r, int c) const { return cells_[static_cast<size_t>(r) * cols_ + c]; }

    int rows_, cols_;
    int row_ = 0, col_ = 0;
    std::vector<Cell> cells_;
    zTextStream stream_;
};

// Character cells of the program's 8-bit text. Records, names and messages
// are bytes; the screen and the printer show them one character per cell.
// A valid UTF-8 sequence (shortest form, no surrogate, at most U+10FFFF) is
// one cell holding its character; every other byte is a cell of its own,
// shown as its Windows-1252 character (or the PC glyph of a control byte).
// So text that is not UTF-8 still shows every byte, and a column, a cut or
// a highlight always falls between whole cells.
//
// A wide (East Asian) or combining character takes one cell like any other:
// the layout stays one cell a character; the drawing squeezes a wide glyph
// into its cell and draws a combining mark in a cell of its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace cells {

struct Cell {
    std::size_t length = 0;  // bytes of the text the cell takes, 1 to 4
    char32_t code = 0;       // the character of a UTF-8 sequence, else the byte
    bool utf8 = false;       // true: a character of a valid UTF-8 sequence
};

// The cell at the start of text; length 0 only for empty text.
Cell first(std::string_view text);

// Number of cells of text.
std::size_t count(std::string_view text);

// Bytes of the first n cells of text (all of it when it has fewer).
std::size_t prefixBytes(std::string_view text, std::size_t n);

// Text in colour runs that end at byte offsets split1 and split2 (negative
// for none; one beyond the text or before the one ahead of it is ignored).
// Each run is cut into cells on its own, as a pane draws it, so a split
// never falls inside a cell. starts gives where each cell begins, the
// text's length last; countInRuns their number.
std::vector<std::size_t> starts(std::string_view text, long split1, long split2);
std::size_t countInRuns(std::string_view text, long split1, long split2);

}  // namespace cells

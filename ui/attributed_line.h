// The attributed line: how one visible line of the output list travels from
// the page builder to the pane's output. Colour numbers, split positions and
// text in one string, "%02d%04d%02d%04d%02d%s\r\n":
//   c1 (2) cd1 (4) c2 (2) cd2 (4) c3 (2) text CR LF
// cd1 and cd2 are byte offsets into the visible text where runs 2 and 3
// begin, -1 (written -001) for none. The text is the bytes of whole
// character cells (cells/text_cells.h): columns, widths and cuts count
// cells, so a UTF-8 character is one column however many bytes it takes.
#pragma once

#include <string>
#include <vector>

class MyString;

struct PageLine {
    int c1 = 0, cd1 = -1, c2 = 0, cd2 = -1, c3 = 0;
    std::string text;  // the visible characters
};

// One entry of the list as the page shows it from column hpos, at most
// numcols cells wide: the colours move with the runs cut off at the left,
// and splits beyond the visible text are dropped. The entry's splits are
// byte offsets into its text; each colour run is cut into cells on its own.
PageLine pageLine(const MyString& entry, long hpos, long numcols);

// The line in its written form, line end included.
std::string formatAttributedLine(const PageLine& line);

// One colour run of a decoded line.
struct ColourRun {
    int color;         // index into the colour table, 0..15
    std::string text;  // the run's characters; the last run carries the line end
};

// Reads an attributed line back into its runs. A short or damaged line gives
// fewer or empty runs, never a read outside the string.
std::vector<ColourRun> decodeAttributedLine(const char* line);

// The arithmetic of a printout: how many characters and lines fit a page,
// which lines of the list each page holds, and how a line is cut. It knows
// nothing of printers, so it can be checked without one. Widths and cuts
// count character cells (cells/text_cells.h), as the printer draws them.
#pragma once

#include "cells/text_cells.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The printer's page in character cells: Wp columns by Pp rows.
struct PrintPage {
    int columns = 0;  // Wp: horizontal resolution / character width
    int rows = 0;     // Pp: vertical resolution / line height
};

inline PrintPage printPageOf(int horzRes, int vertRes, int charWidth, int lineHeight)
{
    PrintPage page;
    if (charWidth > 0) page.columns = horzRes / charWidth;
    if (lineHeight > 0) page.rows = vertRes / lineHeight;
    return page;
}

// Lines of the list on one page: a top margin of one line, and two lines
// kept free at the bottom.
inline int printLinesPerPage(const PrintPage& page)
{
    return std::max(0, page.rows - 3);
}

// Characters printed of each line: one less than a full row, on every page.
inline int printUsableWidth(const PrintPage& page)
{
    return page.columns - 1;
}

// The longest line a printout keeps, in cells: the print pane formats each
// line with its CR LF into 300 characters, NUL included.
constexpr std::size_t printBufferLine = 297;

// A line cut to at most `cells` character cells.
inline std::string_view printCut(std::string_view line, std::size_t cells)
{
    return line.substr(0, cells::prefixBytes(line, cells));
}

// The lines being printed, with the job's own position in them. The job owns
// a copy, so a new search run (which empties the output list) or a new Print
// command cannot change or free what a running job reads.
class PrintDocument {
public:
    PrintDocument(std::vector<std::string> lines, PrintPage page) : lines_(std::move(lines)), page_(page)
    {
        for (std::string& line : lines_) line.resize(printCut(line, printBufferLine).size());
    }

    const PrintPage& page() const { return page_; }
    int totalLines() const { return static_cast<int>(lines_.size()); }
    int linesPrinted() const { return linesPrinted_; }

    // The lines of the page that starts at curLine, each cut to the usable
    // width; the page's line count becomes linesPrinted. Asking again (once
    // per band) gives the same page.
    std::vector<std::string_view> currentPage()
    {
        std::vector<std::string_view> page;
        const int width = printUsableWidth(page_);
        const int end = std::min(curLine_ + printLinesPerPage(page_), totalLines());
        if (end <= curLine_ || width <= 0) return page;
        linesPrinted_ = 0;
        for (int i = curLine_; i < end; ++i, ++linesPrinted_) {
            page.push_back(printCut(lines_[static_cast<std::size_t>(i)], static_cast<std::size_t>(width)));
        }
        return page;
    }

    // Moves past the page just printed; true while another page follows. A
    // page that took no line (a page too small for one) ends the printout,
    // which would otherwise never end.
    bool morePages()
    {
        curLine_ += linesPrinted_;
        const bool progressed = linesPrinted_ > 0;
        linesPrinted_ = 0;
        return progressed && curLine_ < totalLines();
    }

private:
    std::vector<std::string> lines_;
    PrintPage page_;
    int curLine_ = 0;
    int linesPrinted_ = 0;
};

#include "attributed_line.h"

#include "cells/text_cells.h"
#include "engine/result_log.h"

#include <algorithm>
#include <string_view>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The character cells of an entry's text, cut run by run as the pane draws
// them, and the way between byte offsets and cells.
class EntryCells {
public:
    EntryCells(std::string_view text, long cd1, long cd2)
        : bytes_(static_cast<long>(text.size())), starts_(cells::starts(text, cd1, cd2))
    {}

    long count() const { return static_cast<long>(starts_.size()) - 1; }

    // The cell a byte offset starts; offsets past the end keep their distance
    // from it, and "none" (negative) stays as it is.
    long cellOf(long offset) const
    {
        if (offset < 0) return offset;
        if (offset >= bytes_) return count() + (offset - bytes_);
        return static_cast<long>(std::lower_bound(starts_.begin(), starts_.end(), std::size_t(offset)) -
                                 starts_.begin());
    }
    // The byte offset at which a cell starts (the inverse of cellOf).
    long byteOf(long cell) const
    {
        if (cell >= count()) return bytes_ + (cell - count());
        return static_cast<long>(starts_[static_cast<std::size_t>(cell)]);
    }

private:
    long bytes_;
    std::vector<std::size_t> starts_;
};

}  // namespace

PageLine pageLine(const MyString& entry, long hpos, long numcols)
{
    PageLine out;
    const std::string_view text = entry.buf ? entry.buf : "";
    const EntryCells cells(text, entry.cdisp1, entry.cdisp2);
    // Everything below counts character cells; the result is turned back
    // into bytes of the visible text at the end.
    const long len = cells.count();
    int c1 = entry.color1, c2 = entry.color2, c3 = entry.color3;
    long cd1 = cells.cellOf(entry.cdisp1), cd2 = cells.cellOf(entry.cdisp2);

    // Horizontal cut: the text from column hpos on.
    long first = 0;  // the first visible cell
    bool empty = false;
    if (len <= hpos) {
        empty = true;
        c2 = c3 = 0;
        cd1 = cd2 = 0;
    } else if (hpos > 0) {
        first = hpos;
        int startin = 0;
        if (cd1 >= 0 && hpos >= cd1) startin = 1;
        if (cd2 >= 0 && hpos >= cd2) startin = 2;
        if (startin == 0) {
            if (cd1 < hpos)
                cd1 = cd2 = -1;
            else
                cd1 -= hpos;
            if (cd2 < hpos)
                cd2 = -1;
            else
                cd2 -= hpos;
        } else if (startin == 1) {
            c1 = c2;
            c2 = c3;
            cd1 = cd2 < hpos ? -1 : cd2 - hpos;
            cd2 = -1;
        } else {
            c1 = c3;
            cd1 = cd2 = -1;
        }
    }

    // Width cut.
    const long n = empty ? 0 : std::min(std::max(0L, numcols), len - first);
    if (cd1 >= 0) {
        int stopin = 0;
        if (cd2 >= 0 && n >= cd2)
            stopin = 2;
        else if (n >= cd1)
            stopin = 1;
        if (stopin == 1) cd2 = -1;
        if (stopin == 0) cd1 = cd2 = -1;
    }

    const long from = cells.byteOf(first);
    const auto bytesInView = [&](long cell) {
        return empty || cell < 0 ? cell : cells.byteOf(first + cell) - from;
    };
    out.text =
        std::string(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(bytesInView(n))));
    out.c1 = c1;
    out.cd1 = static_cast<int>(bytesInView(cd1));
    out.c2 = c2;
    out.cd2 = static_cast<int>(bytesInView(cd2));
    out.c3 = c3;
    return out;
}

std::string formatAttributedLine(const PageLine& l)
{
    char header[64];
    std::snprintf(header, sizeof header, "%02d%04d%02d%04d%02d", l.c1, l.cd1, l.c2, l.cd2, l.c3);
    return header + l.text + "\r\n";
}

namespace {

// The field of `width` characters at `offset`, shorter where the line ends,
// read like atoi.
int field(const char* line, size_t length, size_t offset, size_t width)
{
    if (offset >= length) return 0;
    char buffer[8] = {};
    std::memcpy(buffer, line + offset, std::min(width, length - offset));
    return std::atoi(buffer);
}

int colourIndex(int value)
{
    return value >= 0 && value < 16 ? value : 0;
}

// The text from byte `offset` of the line's text part, cut to `cut` bytes
// when cut >= 0; the work buffer holds at most 593 characters.
std::string piece(const std::string& text, long offset, long cut)
{
    if (offset < 0 || offset >= static_cast<long>(text.size())) return std::string();
    std::string s = text.substr(static_cast<size_t>(offset));
    if (cut >= 0 && cut < static_cast<long>(s.size())) s.resize(static_cast<size_t>(cut));
    s.resize(cells::prefixBytes(s, 593));
    return s;
}

}  // namespace

std::vector<ColourRun> decodeAttributedLine(const char* line)
{
    std::vector<ColourRun> runs;
    if (!line) return runs;
    const size_t length = std::strlen(line);
    const int c1 = field(line, length, 0, 2), cd1 = field(line, length, 2, 4), c2 = field(line, length, 6, 2),
              cd2 = field(line, length, 8, 4), c3 = field(line, length, 12, 2);
    const std::string text = length > 14 ? std::string(line + 14) : std::string();

    runs.push_back({colourIndex(c1), piece(text, 0, cd1)});
    if (cd1 >= 0) runs.push_back({colourIndex(c2), piece(text, cd1, cd2 >= 0 ? std::max(0, cd2 - cd1) : -1)});
    if (cd2 >= 0) runs.push_back({colourIndex(c3), piece(text, cd2, -1)});
    return runs;
}

// One output-list line as korvex writes it: plain, in colour, or as its attributes.
#pragma once

#include <array>
#include <string>
#include <string_view>

// How the bytes of a line's text reach the output.
enum class ByteView {
    raw,      // exactly as they are (NUL and control bytes included)
    visible,  // safe for a terminal: control bytes as ^X, bytes that are not
              // printable UTF-8 as \xHH, so no text can send escape sequences
};

struct LineStyle {
    bool color = false;  // colour runs as terminal escape codes
    bool attrs = false;  // color1 cdisp1 color2 cdisp2 color3 text, tab-separated
    ByteView view = ByteView::raw;
    char lineEnd = '\n';          // a NUL for names read by xargs -0
    std::array<int, 16> codes{};  // foreground escape parameter of each colour index
};

struct LineAttrs {
    int color1 = 0, cdisp1 = -1, color2 = -1, cdisp2 = -1, color3 = -1;
};

// Appends text to out as view says.
void appendBytes(std::string& out, std::string_view text, ByteView view);

// The bytes of one output line, after prefix (as it is), its line end included. The colour runs are
// [0, cdisp1) in color1, [cdisp1, cdisp2) in color2 and [cdisp2, end) in color3,
// an absent split (-1) ending the line's runs there. With attrs, line feeds and
// carriage returns inside the text are shown as ^J and ^M, so that every entry
// stays one output line.
std::string formatLine(std::string_view text, const LineAttrs& attrs, const LineStyle& style,
                       std::string_view prefix = {});

/*
 * Builds the bytes of one output line by appending to a string, and writes nothing itself.
 * formatLine picks one of three forms, attributes, plain or coloured, and sends the text through
 * appendBytes, which copies it raw or passes it to appendVisible. Escape codes for colour are
 * added outside that path, so the visible view never turns them into carets.
 */
#include "line_format.h"

#include <algorithm>
#include <cstdio>

#include "engine/utf8_text.h"

namespace {

void appendCaret(std::string& out, unsigned char c)
{
    out += '^';
    // Flipping bit 6 gives the usual letter: 0x1B becomes '[' (^[), 0x0A becomes 'J', 0x7F becomes
    // '?'.
    out += static_cast<char>(c ^ 0x40);  // ^@ .. ^_ and ^? for DEL
}

void appendHex(std::string& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

void appendVisible(std::string& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            appendCaret(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (std::size_t n = printableUtf8(text, i)) {
            // Copies the whole character of n bytes; with n = 0 a single byte goes out as hex and
            // the next byte is tried afresh.
            out.append(text.substr(i, n));
            i += n;
        } else {
            appendHex(out, c);
            ++i;
        }
    }
}

void appendColor(std::string& out, int index, const LineStyle& style)
{
    // A colour outside 0 to 15, such as -1 for an absent one, gets 39, the terminal's default
    // foreground.
    const int code = index >= 0 && index < 16 ? style.codes[index] : 39;
    out += "\x1b[";
    out += std::to_string(code);
    out += 'm';
}

void appendAttrs(std::string& out, std::string_view text, const LineAttrs& a, const LineStyle& style)
{
    // Five ints of at most 11 characters, five tabs and the NUL need 61 bytes.
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "%d\t%d\t%d\t%d\t%d\t", a.color1, a.cdisp1, a.color2, a.cdisp2,
                  a.color3);
    out += numbers;
    // Line breaks inside the text would split the entry; everything else follows the view.
    std::size_t start = 0;
    // Running i up to size() itself treats the end as a last break, so the piece after the final
    // line break is written too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            appendBytes(out, text.substr(start, i - start), style.view);
            if (i < text.size()) appendCaret(out, static_cast<unsigned char>(text[i]));
            start = i + 1;
        }
    }
}

}  // namespace

void appendBytes(std::string& out, std::string_view text, ByteView view)
{
    if (view == ByteView::raw)
        out.append(text);
    else
        appendVisible(out, text);
}

std::string formatLine(std::string_view text, const LineAttrs& a, const LineStyle& style,
                       std::string_view prefix)
{
    std::string out;
    out.reserve(prefix.size() + text.size() + 32);
    out.append(prefix);
    if (style.attrs) {
        appendAttrs(out, text, a, style);
    } else if (!style.color) {
        appendBytes(out, text, style.view);
    } else {
        const std::size_t length = text.size();
        // Turns a split into an offset within the text: absent or too large both mean its end.
        const auto at = [&](int position) {
            return position < 0 ? length : std::min<std::size_t>(position, length);
        };
        const std::size_t split1 = at(a.cdisp1);
        // Never below split1, so no run has a negative length. For ten bytes with splits 4 and 7
        // the runs are 0-4, 4-7 and 7-10; with 4 and -1 the third is empty.
        const std::size_t split2 = a.cdisp1 < 0 ? length : std::max(split1, at(a.cdisp2));
        const struct {
            std::size_t from, to;
            int color;
        } runs[] = {{0, split1, a.color1}, {split1, split2, a.color2}, {split2, length, a.color3}};
        for (const auto& run : runs) {
            if (run.from == run.to) continue;
            appendColor(out, run.color, style);
            appendBytes(out, text.substr(run.from, run.to - run.from), style.view);
        }
        out += "\x1b[m";
    }
    out += style.lineEnd;
    return out;
}

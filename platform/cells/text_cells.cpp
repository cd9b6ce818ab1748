/*
 * Cuts byte text into character cells by decoding UTF-8 strictly, with a one-byte cell as the
 * fallback. The function first makes every decision about a single cell; the others step through
 * the text by the length it returns, which is at least 1 for text that is not empty, so their
 * loops always advance.
 */
#include "cells/text_cells.h"

namespace cells {
namespace {

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Calls step with the start of each cell of text in runs (see starts).
template <typename Step>
void forEachCellInRuns(std::string_view text, long split1, long split2, Step step)
{
    // Signed, so that a negative split compares as smaller than from and is passed over.
    const long size = static_cast<long>(text.size());
    long from = 0;
    const auto run = [&](long to) {
        // The text given to first stops at the end of the run, so a sequence cut by a split falls
        // apart into single bytes: E2 82 AC with a split at 1 gives three cells, not one.
        for (long at = from; at < to; at += static_cast<long>(first(text.substr(at, to - at)).length))
            step(static_cast<std::size_t>(at));
        from = to;
    };
    for (long split : {split1, split2})
        if (split >= from && split <= size) run(split);
    run(size);
}

}  // namespace

Cell first(std::string_view text)
{
    if (text.empty()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const Cell single{1, lead, lead < 0x80};
    std::size_t length = 0;
    char32_t code = 0, lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return single;  // ASCII, a stray continuation byte, C0, C1 or F5-FF
    }
    if (text.size() < length) return single;  // a truncated sequence
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(i))) return single;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code = code << 6 | (byte(i) & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to 0xD800 and F4
    // 90 80 80 to 0x110000.
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return single;  // overlong, beyond Unicode, or a surrogate
    return {length, code, true};
}

std::size_t count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n) at += first(text.substr(at)).length;
    return n;
}

std::size_t prefixBytes(std::string_view text, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < text.size(); ++k) at += first(text.substr(at)).length;
    return at;
}

std::vector<std::size_t> starts(std::string_view text, long split1, long split2)
{
    std::vector<std::size_t> out;
    forEachCellInRuns(text, split1, split2, [&](std::size_t at) { out.push_back(at); });
    // The closing offset makes the list one longer than countInRuns, so cell k spans out[k] to
    // out[k + 1]; empty text gives just 0.
    out.push_back(text.size());
    return out;
}

std::size_t countInRuns(std::string_view text, long split1, long split2)
{
    std::size_t n = 0;
    forEachCellInRuns(text, split1, split2, [&](std::size_t) { ++n; });
    return n;
}

}  // namespace cells

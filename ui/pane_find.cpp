/*
 * Searches the listed text line by line, forwards or backwards and round the end of the list, on
 * top of a plain scan of one line that the pane's marks use too.
 */
#include "pane_find.h"

#include "engine/result_log.h"
#include "listed_text.h"

namespace {

// Only ASCII letters change, byte for byte, so offsets stay valid in the original line.
char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool matchesAt(const std::string& line, const std::string& text, std::size_t at)
{
    if (at + text.size() > line.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (folded(line[at + k]) != folded(text[k])) return false;
    return true;
}

// The last occurrence that starts before end, or npos.
std::size_t findBackInLine(const std::string& line, const std::string& text, std::size_t end)
{
    std::size_t hit = std::string::npos;
    // Advancing by one byte lets overlapping occurrences count: "aa" in "aaaa" with end 2 gives 1.
    for (std::size_t at = findInLine(line, text, 0); at != std::string::npos && at < end;
         at = findInLine(line, text, at + 1))
        hit = at;
    return hit;
}

}  // namespace

std::size_t findInLine(const std::string& line, const std::string& text, std::size_t from)
{
    if (text.empty()) return std::string::npos;
    for (std::size_t at = from; at + text.size() <= line.size(); ++at)
        if (matchesAt(line, text, at)) return at;
    return std::string::npos;
}

FoundText findInList(const std::string& text, const FoundText& from, bool forward, bool inclusive)
{
    const long total = engine::listSize().totlines;
    if (text.empty() || total <= 0) return {};
    // A hit beyond the present list is treated as no hit.
    const bool fromHit = from.entry >= 0 && from.entry < total;
    long entry = fromHit ? from.entry : forward ? 0 : total - 1;
    // Every line once, the starting one twice: its part on the other side of the hit comes last.
    for (long step = 0; step <= total; ++step) {
        const std::string line = listedText(engine::outputList()[entry]);
        std::size_t at = std::string::npos;
        if (step == 0 && fromHit) {
            // From a hit at 10, forward looks from 11, or 10 if inclusive; backward accepts starts
            // below 10, or below 11.
            at = forward ? findInLine(line, text, from.start + (inclusive ? 0 : 1))
                         : findBackInLine(line, text, from.start + (inclusive ? 1 : 0));
        } else {
            at = forward ? findInLine(line, text, 0) : findBackInLine(line, text, line.size() + 1);
        }
        if (at != std::string::npos) return {entry, at, text.size()};
        // Adding total first keeps the backward step from going negative: in five entries, 0 leads
        // to 4.
        entry = forward ? (entry + 1) % total : (entry + total - 1) % total;
    }
    return {};
}

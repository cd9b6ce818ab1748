#include "listed_text.h"

#include "engine/result_log.h"
#include "engine/run_state.h"

#include <algorithm>

std::string lineNumberPrefix(const MyString& line)
{
    if (!engine::options().lineNumbers || line.recno == 0) return {};
    return std::to_string(line.recno) + ":";
}

std::string listedText(const MyString& line)
{
    return lineNumberPrefix(line) + (line.buf ? line.buf : "");
}

std::string listedLines(long first, long last)
{
    std::string out;
    const long total = engine::listSize().totlines;
    for (long i = std::max(0L, first); i <= last && i < total; ++i) {
        out += listedText(engine::outputList()[i]);
        out += '\n';
    }
    return out;
}

long listedLongest()
{
    const long longest = engine::listSize().longest;
    if (!engine::options().lineNumbers) return longest;
    // The prefix is all digits and a colon, one cell each; the widest number
    // may stand before a short record, so the widest prefix is added to the
    // longest line: the range may reach a few columns past the end.
    // The list only grows between runs' starts, so the lines looked at
    // already need not be looked at again (a shorter list began afresh).
    static long counted = 0;
    static std::uint32_t widest = 0;
    const long total = engine::listSize().totlines;
    if (total < counted) {
        counted = 0;
        widest = 0;
    }
    for (; counted < total; ++counted) widest = std::max(widest, engine::outputList()[counted].recno);
    return widest == 0 ? longest : longest + static_cast<long>(std::to_string(widest).size()) + 1;
}

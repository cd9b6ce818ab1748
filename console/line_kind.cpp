#include "line_kind.h"

#include <cctype>
#include <string_view>

#include "engine/result_log.h"

namespace {

// "%ld file(s) examined." and its names-only form, which goes on after the dot.
bool countOfFilesExamined(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    return digits > 0 && text.substr(digits).starts_with(" file(s) examined.");
}

}  // namespace

LineKind lineKind(const MyString& line)
{
    if (line.cdisp1 >= 0) return LineKind::record;
    const std::string_view text(line.buf ? line.buf : "");
    if (text == "No more files." || countOfFilesExamined(text)) return LineKind::closing;
    if (text.starts_with(" Unable to ") || text.starts_with(" Its full text is kept in "))
        return LineKind::problem;
    return LineKind::found;
}

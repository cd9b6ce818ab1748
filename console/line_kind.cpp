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

// How the lines about a file or folder the run could not deal with start.
constexpr std::string_view problemStarts[] = {
    " Unable to ",                     // a file not opened, read or updated
    " Its full text is kept in ",      // where the text of a file left cut is
    " Cannot search ",                 // a folder left out
    " Line ",                          // a line too long: the rest of its file was not searched
    " The interrupted update of ",     // what the start found of a run that was killed
    " Pattern too complex for line ",  // a record the search pattern gave up on
    " Not restored ",                  // an undo that left a file the user changed since
    " Ignored ",                       // a state folder or record another user could have planted
    " Refused line ",                  // a line of a journal no run of ours writes
    " Not removed ",                   // a file a journal named that is no work file
    " The journal ",                   // a journal that could not be taken up, and where it is
    " The record ",                    // a record of runs that is no use, or could not be written
};

}  // namespace

LineKind lineKind(const MyString& line)
{
    if (line.cdisp1 >= 0) return LineKind::record;
    const std::string_view text(line.buf ? line.buf : "");
    if (text == "No more files." || countOfFilesExamined(text)) return LineKind::closing;
    for (const std::string_view start : problemStarts)
        if (text.starts_with(start)) return LineKind::problem;
    return LineKind::found;
}

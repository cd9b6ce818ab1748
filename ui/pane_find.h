// Finding text in the output list, as the pane shows it (line numbers
// included when shown): the find bar's search. Letters a-z match either
// case, as the search's "Ignore case" does.
#pragma once

#include <cstddef>
#include <string>

struct FoundText {
    long entry = -1;        // the list entry; -1: not found
    std::size_t start = 0;  // byte offset in its listed text
    std::size_t length = 0;
    bool found() const { return entry >= 0; }
};

// The next occurrence of text after (forward) or before the one at from
// (from.entry -1: from the top, or from the end going back), going round the
// list once. With inclusive, an occurrence at from itself counts (as the
// text is typed, the hit stays where it is while it still fits).
FoundText findInList(const std::string& text, const FoundText& from, bool forward, bool inclusive = false);

// The occurrences of text in one listed line: their byte offsets.
std::size_t findInLine(const std::string& line, const std::string& text, std::size_t from);

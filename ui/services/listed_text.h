// An output line as the user reads it outside its colours: in the pane with
// "Line numbers" on, in the printout, copied and saved. A record line then
// starts with its line number and a colon, as korvex -n writes it.
#pragma once

#include <string>

class MyString;

// "N:" for a record line while line numbers are shown; "" otherwise.
std::string lineNumberPrefix(const MyString& line);

// The line's text after its prefix.
std::string listedText(const MyString& line);

// The lines of the output list from first to last (both included), as
// listedText gives them, each ending in a line feed.
std::string listedLines(long first, long last);

// The longest line of the list in character cells with its prefix: what the
// pane scrolls to and the printout makes room for.
long listedLongest();

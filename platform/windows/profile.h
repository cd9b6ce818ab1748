// Profile strings: reading key=value files with sections, as Windows does.
#pragma once

#include <string_view>

// Looks one value up in the text of a profile file.
//  - section and key match without regard to case; blanks around section
//    names, keys and values are dropped; lines starting with ';' are comments;
//    a value enclosed in a pair of matching quotes loses the quotes.
//  - key == nullptr: every key name of the section, in file order, each
//    followed by a NUL, the list closed by a second NUL; a name that does not
//    fit whole is left out. section == nullptr: the section names, the same way.
//  - a missing key gives the default (nullptr counts as ""); a missing
//    section gives the default for a key, an empty list for a list.
//  - the result is cut to size - 1 characters plus the terminator.
// Returns the number of characters stored, not counting the final NUL (for a
// list: not counting the closing NUL). size <= 0 stores nothing and returns 0.
int profileLookup(std::string_view fileText, const char* section, const char* key, const char* defaultValue,
                  char* out, int size);

// The same lookup against a profile file named by its DOS path; a file that
// cannot be read counts as empty.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                            int size, const char* dosPath);

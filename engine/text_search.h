// Finding the search string in a block of text.
#pragma once

#include <cstddef>

// Where wanted (size bytes, size > 0) first occurs in text[from, length), or -1.
// With ignoreCase, wanted is upper-cased already and the text is compared as if it
// were (a-z only; every other byte, 128 and above too, only matches itself).
long findText(const char* text, long length, long from, const char* wanted, std::size_t size,
              bool ignoreCase);

// UTF-8 as the engine and its front ends show it.
#pragma once

#include <cstddef>
#include <string_view>

// Length of the well-formed UTF-8 sequence of two to four bytes at text[i]
// that encodes a printable character (not a C1 control, which some terminals
// obey; no surrogate, no overlong form), or 0.
std::size_t printableUtf8(std::string_view text, std::size_t i);

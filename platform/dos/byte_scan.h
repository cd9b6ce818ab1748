// Looking through a block of bytes for the first of two byte values.
#pragma once

#include <cstddef>

namespace dos::detail {

// The offset in p[0, n) of the first byte that is a or b; n when there is none.
std::size_t firstOfTwo(const unsigned char* p, std::size_t n, unsigned char a, unsigned char b);

}  // namespace dos::detail

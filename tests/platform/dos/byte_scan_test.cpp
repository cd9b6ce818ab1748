#include "byte_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FirstOfTwo, FindsTheFirstOfEitherByteWhereverItLies)
{
    // Every length up to a few steps of 32, each byte of interest at every place
    // (alone, and behind the other one), and none at all.
    for (std::size_t n = 0; n < 100; ++n) {
        std::vector<unsigned char> bytes(n, 'x');
        EXPECT_EQ(dos::detail::firstOfTwo(bytes.data(), n, '\r', 0x1A), n) << n;
        for (std::size_t at = 0; at < n; ++at) {
            for (unsigned char c : {static_cast<unsigned char>('\r'), static_cast<unsigned char>(0x1A)}) {
                std::vector<unsigned char> b = bytes;
                b[at] = c;
                if (at + 1 < n) b[n - 1] = c == '\r' ? 0x1A : '\r';
                EXPECT_EQ(dos::detail::firstOfTwo(b.data(), n, '\r', 0x1A), at) << n << " " << at;
            }
        }
    }
}

TEST(FirstOfTwo, LooksOnlyWithinTheLengthGiven)
{
    std::vector<unsigned char> bytes(80, 'x');
    bytes[70] = '\r';
    EXPECT_EQ(dos::detail::firstOfTwo(bytes.data(), 70, '\r', 0x1A), 70u);
    EXPECT_EQ(dos::detail::firstOfTwo(bytes.data() + 1, 70, '\r', 0x1A), 69u);
    bytes[0] = 0;  // NUL is no special byte
    EXPECT_EQ(dos::detail::firstOfTwo(bytes.data(), 70, '\r', 0x1A), 70u);
}

}  // namespace

/*
 * Pins down how text is cut into cells: a well-formed UTF-8 sequence is one cell, and a byte that
 * belongs to none is a cell by itself. One table gives the expected first cell of single strings,
 * valid and malformed. A plain test then counts cells and measures prefixes over a mixed text. The
 * last table adds split offsets, which no cell may span, so a character with a split inside falls
 * apart into bytes.
 */
#include "cells/text_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "test_names.h"

namespace {

struct CellCase {
    const char* what;
    // A string_view, so that the NUL case keeps both its bytes; a plain C string would end at the
    // first.
    std::string_view text;
    std::size_t length;  // of the first cell
    // The code point when utf8 is true, otherwise the value of the single byte; 0 for empty text.
    char32_t code;
    bool utf8;
};

class FirstCell : public testing::TestWithParam<CellCase> {};

TEST_P(FirstCell, IsAWholeCharacterOrOneByte)
{
    const CellCase& c = GetParam();
    const cells::Cell cell = cells::first(c.text);
    EXPECT_EQ(cell.length, c.length);
    EXPECT_EQ(static_cast<std::uint32_t>(cell.code), static_cast<std::uint32_t>(c.code));
    EXPECT_EQ(cell.utf8, c.utf8);
}

using namespace std::string_view_literals;

// Malformed input always gives length 1 and its first byte as the code: E2 82 yields E2 alone,
// leaving 82 for the next cell. The last literal is in two pieces because the A would otherwise be
// read as a hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FirstCell,
    testing::Values(
        CellCase{"empty text", ""sv, 0, 0, false}, CellCase{"ASCII letter", "Ab"sv, 1, 'A', true},
        CellCase{"NUL byte", "\0x"sv, 1, 0, true}, CellCase{"DEL", "\x7F"sv, 1, 0x7F, true},
        CellCase{"two bytes, the lowest", "\xC2\x80"sv, 2, 0x80, true},
        CellCase{"two bytes, e acute", "\xC3\xA9x"sv, 2, 0xE9, true},
        CellCase{"three bytes, the euro sign", "\xE2\x82\xAC"sv, 3, 0x20AC, true},
        CellCase{"three bytes, the last before the surrogates", "\xED\x9F\xBF"sv, 3, 0xD7FF, true},
        CellCase{"three bytes, the first after the surrogates", "\xEE\x80\x80"sv, 3, 0xE000, true},
        CellCase{"four bytes, an emoji", "\xF0\x9F\x98\x80"sv, 4, 0x1F600, true},
        CellCase{"four bytes, the last of Unicode", "\xF4\x8F\xBF\xBF"sv, 4, 0x10FFFF, true},
        CellCase{"a combining mark is a cell of its own", "\xCC\x81"sv, 2, 0x301, true},
        CellCase{"a stray continuation byte", "\x80x"sv, 1, 0x80, false},
        CellCase{"overlong NUL", "\xC0\x80"sv, 1, 0xC0, false},
        CellCase{"overlong two-byte lead C1", "\xC1\xBF"sv, 1, 0xC1, false},
        CellCase{"overlong three bytes", "\xE0\x80\xAF"sv, 1, 0xE0, false},
        CellCase{"overlong four bytes", "\xF0\x80\x80\xAF"sv, 1, 0xF0, false},
        CellCase{"a surrogate", "\xED\xA0\x80"sv, 1, 0xED, false},
        CellCase{"beyond Unicode", "\xF4\x90\x80\x80"sv, 1, 0xF4, false},
        CellCase{"lead byte F5", "\xF5\x80\x80\x80"sv, 1, 0xF5, false},
        CellCase{"byte FF", "\xFF"sv, 1, 0xFF, false},
        CellCase{"a sequence cut by the end of the text", "\xE2\x82"sv, 1, 0xE2, false},
        CellCase{"a sequence cut by a plain byte", "\xE2\x82x"sv, 1, 0xE2, false},
        CellCase{"a lead before a letter",
                 "\xC3"
                 "A"sv,
                 1, 0xC3, false}),
    testnames::ByWhat());

TEST(Cells, CountAndPrefixGoByWholeCells)
{
    // a, e acute, the euro sign, an emoji, then two bytes of a cut sequence.
    const std::string_view text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82"sv;
    // Four whole characters plus the two bytes of the cut sequence, one cell each.
    EXPECT_EQ(cells::count(text), 6u);
    EXPECT_EQ(cells::count(""), 0u);
    // Byte length of the first n cells: 1, then +2, +3, +4, +1, +1. Asking for 7 cells when there
    // are 6 stays at 12, the whole text.
    const std::vector<std::size_t> prefix = {0, 1, 3, 6, 10, 11, 12, 12};
    for (std::size_t n = 0; n < prefix.size(); ++n) EXPECT_EQ(cells::prefixBytes(text, n), prefix[n]) << n;
}

struct RunCase {
    const char* what;
    // Byte offsets into the text; -1 for no split.
    long split1, split2;
    // Ends with the text's length, 7, so it has one entry more than there are cells.
    std::vector<std::size_t> starts;
};

class CellsInRuns : public testing::TestWithParam<RunCase> {};

TEST_P(CellsInRuns, NeverCrossASplit)
{
    // a (0), e acute (1-2), b (3), the euro sign (4-6).
    const std::string_view text = "a\xC3\xA9"
                                  "b\xE2\x82\xAC"sv;
    const RunCase& c = GetParam();
    EXPECT_EQ(cells::starts(text, c.split1, c.split2), c.starts);
    EXPECT_EQ(cells::countInRuns(text, c.split1, c.split2), c.starts.size() - 1);
}

// With splits 5 and 2 only the 5 counts: e acute stays whole at 1, while the euro sign breaks into
// cells at 4, 5 and 6.
INSTANTIATE_TEST_SUITE_P(
    Splits, CellsInRuns,
    testing::Values(RunCase{"no splits", -1, -1, {0, 1, 3, 4, 7}},
                    RunCase{"splits between cells", 1, 4, {0, 1, 3, 4, 7}},
                    RunCase{"a split inside a character cuts it into bytes", 2, -1, {0, 1, 2, 3, 4, 7}},
                    RunCase{"both splits inside characters", 2, 6, {0, 1, 2, 3, 4, 5, 6, 7}},
                    RunCase{"splits at the start and the end", 0, 7, {0, 1, 3, 4, 7}},
                    RunCase{"a split beyond the text is ignored", 9, -1, {0, 1, 3, 4, 7}},
                    RunCase{"a second split before the first is ignored", 5, 2, {0, 1, 3, 4, 5, 6, 7}}),
    testnames::ByWhat());

}  // namespace

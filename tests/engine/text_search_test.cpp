#include "engine/file_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

long find(const std::string& text, const std::string& wanted, bool ignoreCase, long from = 0)
{
    return findText(text.data(), static_cast<long>(text.size()), from, wanted.data(), wanted.size(), ignoreCase);
}

// Text long enough that a match lies in the sixteen-byte steps, at their seams,
// or in the bytes after the last whole step.
std::string filler(std::size_t n) { return std::string(n, 'x'); }

TEST(FindText, FindsTheFirstOccurrenceWhereverItLies)
{
    struct Case {
        std::string text;
        std::string wanted;
        bool ignoreCase;
        long expected;
    } cases[] = {
        {"needle", "needle", false, 0},                              // the whole text
        {filler(10) + "needle", "needle", false, 10},                // at the very end
        {"needle" + filler(40), "needle", false, 0},                 // the first byte
        {filler(13) + "needle" + filler(30), "needle", false, 13},   // across a sixteen-byte seam
        {filler(16) + "needle" + filler(30), "needle", false, 16},   // on a seam
        {filler(45) + "n", "n", false, 45},                          // one byte, the last
        {filler(40) + "needl", "needle", false, -1},                 // cut short by the end
        {filler(20) + "needlX needle", "needle", false, 27},        // first and last byte alone are not enough
        {"nneedle", "needle", false, 1},
        {filler(30) + "NeEdLe", "NEEDLE", true, 30},
        {filler(30) + "NeEdLe", "NEEDLE", false, -1},
        {filler(30) + "needle", "needle", true, -1},  // an ignore-case search string is upper-cased already
        {std::string("a\0b", 3) + filler(30), std::string("\0B", 2), true, 1},  // NUL is a byte like any other
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.text, c.wanted, c.ignoreCase), c.expected) << c.text << " / " << c.wanted;
}

TEST(FindText, IgnoringCaseFoldsOnlyTheLettersAToZ)
{
    const std::string pad = filler(33);
    struct Case {
        std::string text;
        std::string wanted;
        long expected;
    } cases[] = {
        {pad + "[x]", "{X}", -1},                  // '[' and '{' differ by 0x20 but are no letters
        {pad + "@", "`", -1},
        {pad + "`", "@", -1},
        {pad + "\xe4", "\xc4", -1},                // bytes of 128 and above only match themselves
        {pad + "\xc4", "\xc4", 33},
        {pad + "\xe4" "a", "\xe4" "A", 33},
        {pad + "zZ", "ZZ", 33},
        {pad + "Aa", "AA", 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.text, c.wanted, true), c.expected) << c.wanted;
}

TEST(FindText, StartsAtFromAndNeverLooksOutsideTheText)
{
    const std::string text = "ab" + filler(30) + "ab" + filler(3);
    EXPECT_EQ(find(text, "ab", false, 0), 0);
    EXPECT_EQ(find(text, "ab", false, 1), 32);
    EXPECT_EQ(find(text, "ab", false, 33), -1);
    EXPECT_EQ(find(text, "ab", false, static_cast<long>(text.size())), -1);
    EXPECT_EQ(find(text, "ab", false, -1), -1);
    // The match must end within the length given, even when the bytes go on.
    EXPECT_EQ(findText(text.data(), 33, 0 + 1, "ab", 2, false), -1);
    EXPECT_EQ(findText(text.data(), 34, 1, "ab", 2, false), 32);
}

}  // namespace

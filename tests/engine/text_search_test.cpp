#include "engine/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

long find(const std::string& text, const std::string& wanted, bool ignoreCase, long from = 0)
{
    return findText(text.data(), static_cast<long>(text.size()), from, wanted.data(), wanted.size(),
                    ignoreCase);
}

// Text long enough that a match lies in the sixteen-byte steps, at their seams,
// or in the bytes after the last whole step.
std::string filler(std::size_t n)
{
    return std::string(n, 'x');
}

TEST(FindText, FindsTheFirstOccurrenceWhereverItLies)
{
    struct Case {
        std::string text;
        std::string wanted;
        bool ignoreCase;
        long expected;
    } cases[] = {
        {"needle", "needle", false, 0},                             // the whole text
        {filler(10) + "needle", "needle", false, 10},               // at the very end
        {"needle" + filler(40), "needle", false, 0},                // the first byte
        {filler(13) + "needle" + filler(30), "needle", false, 13},  // across a sixteen-byte seam
        {filler(16) + "needle" + filler(30), "needle", false, 16},  // on a seam
        {filler(45) + "n", "n", false, 45},                         // one byte, the last
        {filler(40) + "needl", "needle", false, -1},                // cut short by the end
        {filler(20) + "needlX needle", "needle", false, 27},  // first and last byte alone are not enough
        {"nneedle", "needle", false, 1},
        {filler(30) + "NeEdLe", "NEEDLE", true, 30},
        {filler(30) + "NeEdLe", "NEEDLE", false, -1},
        {filler(30) + "needle", "needle", true, -1},  // an ignore-case search string is upper-cased already
        {std::string("a\0b", 3) + filler(30), std::string("\0B", 2), true,
         1},  // NUL is a byte like any other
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
        {pad + "[x]", "{X}", -1},  // '[' and '{' differ by 0x20 but are no letters
        {pad + "@", "`", -1},
        {pad + "`", "@", -1},
        {pad + "\xe4", "\xc4", -1},  // bytes of 128 and above only match themselves
        {pad + "\xc4", "\xc4", 33},
        {pad + "\xe4"
               "a",
         "\xe4"
         "A",
         33},
        {pad + "zZ", "ZZ", 33},
        {pad + "Aa", "AA", 33},
    };
    for (const Case& c : cases) EXPECT_EQ(find(c.text, c.wanted, true), c.expected) << c.wanted;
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

// The search as the plain definition says it: each place in turn.
long naive(const std::string& text, const std::string& wanted, bool ignoreCase, long from)
{
    const auto fold = [&](char c) {
        return ignoreCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    };
    for (long at = from; at >= 0 && at + static_cast<long>(wanted.size()) <= static_cast<long>(text.size());
         ++at) {
        bool same = true;
        for (std::size_t k = 0; k < wanted.size() && same; ++k)
            same = fold(text[static_cast<std::size_t>(at) + k]) == wanted[k];
        if (same) return at;
    }
    return -1;
}

TEST(FindText, AgreesWithThePlainSearchOverEveryLengthAndPlace)
{
    // Few letters, so first and last bytes meet often and matches fall at every
    // place of the 32- and 16-byte steps and of the bytes after them.
    std::mt19937 rng(7);
    const std::string letters("abAB\0\n", 6);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 150, ' ');
        for (char& c : text) c = letters[rng() % letters.size()];
        std::string wanted(1 + rng() % 5, ' ');
        for (char& c : wanted) c = letters[rng() % 4];
        const bool ignoreCase = rng() % 2;
        if (ignoreCase)
            for (char& c : wanted) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        const long from = text.empty() ? 0 : static_cast<long>(rng() % text.size());
        ASSERT_EQ(find(text, wanted, ignoreCase, from), naive(text, wanted, ignoreCase, from))
            << "text " << text << " wanted " << wanted << " from " << from << " ignore case " << ignoreCase;
    }
}

}  // namespace

/*
 * Checks the C-string helpers: cutting a source into fixed-width fields, editing a buffer in
 * place, checksums and comparisons. The in-place functions go through edited, which gives each
 * case its own writable buffer, so a table row needs only an input, a call and the expected text.
 */
#include "utils/psstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

TEST(Unstr, CutsSuccessiveFields)
{
    // The arguments after the source are pairs of width and destination, closed by a width of 0.
    // Widths 2, 3 and 4 ask for 9 characters of a 6-character source, so the last field gets only
    // F.
    char first[10], second[10], third[10];
    EXPECT_EQ(unstr("ABCDEF", 2, first, 3, second, 4, third, 0), 0);
    EXPECT_STREQ(first, "AB");
    EXPECT_STREQ(second, "CDE");
    EXPECT_STREQ(third, "F");
}

TEST(Unstr, FieldsAfterTheSourceEndAreEmptyAndZeroEndsTheList)
{
    // c starts out filled so that an empty result proves it was written; b must keep its text,
    // because the width 0 stops unstrFields before the count of 2 is reached.
    char a[10], b[10] = "untouched", c[10] = "c";
    unstr("XY", 5, a, 1, c, 0);
    EXPECT_STREQ(a, "XY");
    EXPECT_STREQ(c, "");
    UnstrField fields[] = {{1, a}, {0, b}};
    unstrFields("Q", fields, 2);
    EXPECT_STREQ(a, "Q");
    EXPECT_STREQ(b, "untouched");
}

// Runs an in-place function on a copy of input and returns the result.
std::string edited(const std::string& input, const std::function<void(char*)>& edit)
{
    // Input, terminator and whatever insstr adds must fit in these 64 bytes.
    char buf[64];
    std::memcpy(buf, input.c_str(), input.size() + 1);
    edit(buf);
    return buf;
}

TEST(InPlaceEdits, TrimAndReplace)
{
    struct Case {
        const char* what;
        std::string input;
        // Returns nothing, so the delstr and delstrall rows check their result codes inside the
        // lambda.
        std::function<void(char*)> edit;
        std::string expected;
    } cases[] = {
        {"stripcr mixed", "abc\r\n\r\n", stripcr, "abc"},
        {"stripcr only line ends", "\n\r\n\r", stripcr, ""},
        {"stripcr keeps inner", "a\rb\n", stripcr, "a\rb"},
        {"unpad blanks", "abc  ", [](char* s) { unpad(s, ' '); }, "abc"},
        {"unpad empty", "", [](char* s) { unpad(s, ' '); }, ""},
        {"unpad keeps tabs", "abc\t", [](char* s) { unpad(s, ' '); }, "abc\t"},
        {"unpad all", "    ", [](char* s) { unpad(s, ' '); }, ""},
        {"nopad both ends", "  abc  ", [](char* s) { nopad(s, ' '); }, "abc"},
        {"unlead x", "xxabc", [](char* s) { unlead(s, 'x'); }, "abc"},
        {"unlead all", "xxx", [](char* s) { unlead(s, 'x'); }, ""},
        {"unlead keeps trailing", "xaxx", [](char* s) { unlead(s, 'x'); }, "axx"},
        {"editchr all", "a.b.c", [](char* s) { editchr(s, '.', '\\'); }, "a\\b\\c"},
        {"editchr empty", "", [](char* s) { editchr(s, 'a', 'b'); }, ""},
        {"editstr range", "aaaaa", [](char* s) { editstr(s, 'a', 'b', 1, 3); }, "abbba"},
        {"editstr one", "aaa", [](char* s) { editstr(s, 'a', 'z', 2, 2); }, "aaz"},
        {"insstr middle", "ACD", [](char* s) { insstr(s, "B", 1); }, "ABCD"},
        {"insstr front", "CD", [](char* s) { insstr(s, "AB", 0); }, "ABCD"},
        {"insstr end", "AB", [](char* s) { insstr(s, "CD", 2); }, "ABCD"},
        {"delstr first only", "abcabc", [](char* s) { EXPECT_EQ(delstr(s, "bc"), 0); }, "aabc"},
        {"delstr not found", "abc", [](char* s) { EXPECT_EQ(delstr(s, "x"), 1); }, "abc"},
        {"delstrall joins", "aabb", [](char* s) { EXPECT_EQ(delstrall(s, "ab"), 1); }, ""},
        {"delstrall none", "xyz", [](char* s) { EXPECT_EQ(delstrall(s, "ab"), 1); }, "xyz"},
        {"delstrall empty sub", "xyz", [](char* s) { EXPECT_EQ(delstrall(s, ""), 1); }, "xyz"},
    };
    // In "delstrall joins", taking ab out of aabb leaves a new ab, which must go as well. The
    // editstr range counts from 0 and includes both ends: 1 to 3 changes three characters.
    for (const Case& c : cases) EXPECT_EQ(edited(c.input, c.edit), c.expected) << c.what;
}

TEST(Checksums, SignedAndCaseFolded)
{
    // The plain sum takes characters as signed, so \xe9 adds 233 - 256 = -23. The folded sum
    // counts it as 233, yet \xff stays -1 in both.
    struct Case {
        const char* text;
        std::int32_t plain, folded;
    } cases[] = {
        {"abc", 294, 198}, {"ABC", 198, 198}, {"\xe9", -23, 233}, {"\xff", -1, -1}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chksumstr(c.text), c.plain) << c.text;
        EXPECT_EQ(chksumistr(c.text), c.folded) << c.text;
    }
}

TEST(Comparisons, BlankAndEquality)
{
    EXPECT_EQ(isblank(""), 1);
    EXPECT_EQ(isblank("   "), 1);
    EXPECT_EQ(isblank("\t"), 0);
    EXPECT_EQ(isblank(" x "), 0);
    // [ and { differ by 0x20, just as a and A do, and so do \xe9 and \xc9; folding by that bit
    // alone would wrongly match them.
    struct Case {
        const char *a, *b;
        int eq, eqi;
    } cases[] = {
        {"abc", "abc", 1, 1}, {"abc", "ABC", 0, 1},   {"abc", "abcd", 0, 0},
        {"", "", 1, 1},       {"\xe9", "\xc9", 0, 0},  // only a-z fold
        {"a[", "A{", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streq(c.a, c.b), c.eq) << c.a << " " << c.b;
        EXPECT_EQ(streqi(c.a, c.b), c.eqi) << c.a << " " << c.b;
    }
}

}  // namespace

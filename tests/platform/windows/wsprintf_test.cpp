#include "windows/wsprintf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wsprintf, Conversions)
{
    char out[64];
    struct Case {
        std::string got, want;
    };
    // Returns a copy, because the next call writes over the shared buffer.
    auto f = [&](auto... args) {
        wnsprintf(out, sizeof out, args...);
        return std::string(out);
    };
    // A width counts the sign, so -42 in %05d gives "-0042". The value 4000000000 is above the int
    // range and must print unsigned.
    const Case cases[] = {
        {f("%s Setup", "Demo"), "Demo Setup"},
        {f("Please insert disk #%d", 2), "Please insert disk #2"},
        {f("Setup Error %i", -3), "Setup Error -3"},
        {f("%d%%", 100), "100%"},
        {f("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
        {f("%u %x %X %c", 4000000000u, 255u, 255u, 'Z'), "4000000000 ff FF Z"},
        {f("%ld", 123456789L), "123456789"},
        {f("%.3s|%s", "abcdef", static_cast<const char*>(nullptr)), "abc|(null)"},
        {f("%s\\%s", "C:\\APP", "A.EXE"), "C:\\APP\\A.EXE"},
        {f("100%"), "100%"},        // a lone percent at the end stays
        {f("%n%f", 1, 2), "%n%f"},  // conversions it does not know are shown, never run
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, CapacityCutsAndWsprintfStopsAtItsLimit)
{
    char small[6];
    EXPECT_EQ(wnsprintf(small, sizeof small, "%s", "abcdefgh"), 5);
    EXPECT_STREQ(small, "abcde");
    // The text must be longer than WSPRINTF_LIMIT and big must hold that many bytes, as wsprintf
    // is told no size.
    std::string longText(3000, 'x');
    char big[2048];
    EXPECT_EQ(wsprintf(big, "%s", longText.c_str()), WSPRINTF_LIMIT - 1);
    EXPECT_EQ(std::string(big).size(), size_t(WSPRINTF_LIMIT - 1));
}

}  // namespace

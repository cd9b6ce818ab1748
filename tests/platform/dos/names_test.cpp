/*
 * Checks how host file names become 8.3 DOS names and how wildcard patterns match them.
 * dosNamesFor takes a whole directory listing at once, because an alias number depends on which
 * other names are present. Its results stand in the order of the input, so the tests compare them
 * by index. The last test runs names through dosNamesFor and matchDosPattern to check
 * mayMatchDosPattern, which has only the host name to go by.
 */
#include "dos/names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(DosNameValidity, AcceptsOnlyUpperCaseEightDotThree)
{
    // The limits are eight characters before the dot and three after it. The extension may be
    // missing, but a dot with nothing after it, an empty base, a second dot and a byte above 0x7F
    // are each refused.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"README.TXT", true}, {"A", true},           {"MAKEFILE", true},     {"X.C", true},
        {"~$#!.{}_", true},   {"readme.txt", false}, {"NINECHARS", false},   {"A.TEXT", false},
        {"A.B.C", false},     {".PROFILE", false},   {"A.", false},          {"", false},
        {"A B.TXT", false},   {"A+B.TXT", false},    {"CAF\xc9.TXT", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::isValidDosName(c.name), c.valid) << c.name;
}

std::vector<std::string> namesOf(std::vector<std::string> host)
{
    return dos::dosNamesFor(host);
}

TEST(DosNames, KeepOwnNameOrGetNumberedAlias)
{
    // A name that loses characters gets a number even when the rest would fit: "a.b.c" drops its
    // first dot and becomes AB~1.C. The last dot starts the extension, and a leading dot does not,
    // so ".bashrc" has none. The entries "." and ".." stay as they are.
    struct Case {
        std::vector<std::string> host;
        std::vector<std::string> dos;
    } cases[] = {
        {{"readme.txt"}, {"README.TXT"}},
        {{"verylongname.text"}, {"VERYLO~1.TEX"}},
        {{"verylongname.text", "verylongnote.text"}, {"VERYLO~1.TEX", "VERYLO~2.TEX"}},
        // Byte order decides: the upper-case spelling sorts first and keeps the name.
        {{"readme.txt", "README.TXT"}, {"README~1.TXT", "README.TXT"}},
        // An alias never takes a name an entry keeps, even one sorting after it.
        {{"verylongname.text", "VERYLO~1.TEX"}, {"VERYLO~2.TEX", "VERYLO~1.TEX"}},
        {{".bashrc"}, {"BASHRC~1"}},
        {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
        {{"my file+x.c"}, {"MYFILE~1.C"}},
        {{"a.b.c"}, {"AB~1.C"}},
        {{"x.jpeg"}, {"X~1.JPE"}},
        {{".", "..", "b.txt", "a.txt"}, {".", "..", "B.TXT", "A.TXT"}},
        {{".", "b.txt", "B.txt"}, {".", "B~1.TXT", "B.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(namesOf(c.host), c.dos) << c.host[0];
}

TEST(DosNames, SameDirectoryAlwaysGivesSameAliases)
{
    // In byte order "three" sorts between "one" and "two", so it gets ~2 and "two" gets ~3,
    // whatever order the listing comes in.
    std::vector<std::string> host{"longname-one.txt", "longname-two.txt", "longname-three.txt"};
    std::vector<std::string> first = dos::dosNamesFor(host);
    std::reverse(host.begin(), host.end());
    std::vector<std::string> second = dos::dosNamesFor(host);
    // Turned back so that each alias lines up with its host name in the first listing.
    std::reverse(second.begin(), second.end());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, (std::vector<std::string>{"LONGNA~1.TXT", "LONGNA~3.TXT", "LONGNA~2.TXT"}));
}

TEST(DosNames, AliasesBeyondNineShortenTheBase)
{
    std::vector<std::string> host;
    // Each name has ten characters, two too many for a base. With one digit six letters stay
    // (SAMEST~9), with two digits five (SAMES~10), so the base never exceeds eight.
    for (int i = 0; i < 11; ++i) host.push_back("samestart" + std::string(1, static_cast<char>('a' + i)));
    std::vector<std::string> dos = dos::dosNamesFor(host);
    EXPECT_EQ(dos[8], "SAMEST~9");
    EXPECT_EQ(dos[9], "SAMES~10");
    EXPECT_EQ(dos[10], "SAMES~11");
}

TEST(DosNames, ManyNamesOfOneStemTakeTheLowestFreeNumbersInOrder)
{
    // A photo folder: thousands of long names that all shorten alike, one of the
    // numbers already taken by a name of its own.
    std::vector<std::string> host{"IMG_~500.JPE"};
    // Entry i lands at index i + 1, behind the name that keeps 500. Up to index 499 the number
    // equals the index; from index 500 on it is one higher, so the 3000th photo ends at 3001.
    for (int i = 0; i < 3000; ++i) host.push_back("img_" + std::to_string(20230000 + i) + ".jpeg");
    std::vector<std::string> dos = dos::dosNamesFor(host);
    EXPECT_EQ(dos[0], "IMG_~500.JPE");
    EXPECT_EQ(dos[1], "IMG_20~1.JPE");
    EXPECT_EQ(dos[9], "IMG_20~9.JPE");
    EXPECT_EQ(dos[10], "IMG_2~10.JPE");
    EXPECT_EQ(dos[499], "IMG_~499.JPE");
    EXPECT_EQ(dos[500], "IMG_~501.JPE");
    EXPECT_EQ(dos[3000], "IMG~3001.JPE");
}

TEST(DosWildcards, MatchFieldByField)
{
    // Base and extension are matched apart. "*" has no extension field and so takes only names
    // without one, while "*.*" takes those too. A pattern field that is too long is cut to eight
    // or three characters before matching.
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true},
        {"*.*", "MAKEFILE", true},
        {"*", "MAKEFILE", true},
        {"*", "README.TXT", false},
        {"*.TXT", "README.TXT", true},
        {"*.TXT", "README.TX", false},
        {"R*.T*", "README.TXT", true},
        {"R*ME.TXT", "README.TXT", true},  // '*' fills the rest of its field
        {"?EADME.TXT", "README.TXT", true},
        {"README?.TXT", "README.TXT", true},  // '?' matches the field's end
        {"READ?.TXT", "README.TXT", false},
        {"*.?", "A.C", true},
        {"*.?", "A", true},
        {"*.?", "A.CC", false},
        {"readme.txt", "README.TXT", true},
        {"*.", "MAKEFILE", true},
        {"*.", "A.C", false},
        {"VERYLONGNAME.TEXT", "VERYLONG.TEX", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.TXT", ".", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::matchDosPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(DosWildcards, AHostNameMayMatchWheneverItsDosNameDoes)
{
    // Own names, aliases of every kind, and names whose alias the others decide.
    const std::vector<std::string> hosts = {
        "readme.txt", "README.TXT", "a long name.text", "archive.tar.gz", ".profile",  "makefile",
        "x.c",        "my file.C",  "no extension a",   "dots...in.it",   "trailing.", "weird*.t?t"};
    const std::vector<std::string> dos = dos::dosNamesFor(hosts);
    const std::vector<std::string> patterns = {"*.*",   "*.TXT", "*.TEX", "*.C",   "*.",   "*.?",
                                               "R*.T*", "?.C",   "*.GZ",  "*.??T", "A*.*", "*"};
    for (const std::string& pattern : patterns) {
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            // The rule holds one way only: the host name check may say yes to a name that does not
            // match in the end, but a no for a matching one would lose an entry.
            if (dos::matchDosPattern(pattern, dos[i])) {
                EXPECT_TRUE(dos::mayMatchDosPattern(pattern, hosts[i])) << pattern << " vs " << hosts[i];
            }
        }
    }
    // The extension alone rules a name out.
    EXPECT_FALSE(dos::mayMatchDosPattern("*.C", "a long name.text"));
    EXPECT_FALSE(dos::mayMatchDosPattern("*.", "readme.txt"));
    // What follows the last dot counts, here "gz"; the "tar" in the middle plays no part.
    EXPECT_FALSE(dos::mayMatchDosPattern("*.TXT", "archive.tar.gz"));
}

}  // namespace

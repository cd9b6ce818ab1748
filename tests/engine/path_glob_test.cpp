// Globs on paths as git's ignore files and rg's -g take them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/name_filter.h"
#include "engine/path_glob.h"
#include "test_names.h"

namespace {

// One glob, one path and whether the glob takes the path from its first character to its last.
struct GlobCase {
    const char* what;
    const char* glob;
    const char* path;
    bool matches;
};

class PathGlob : public ::testing::TestWithParam<GlobCase> {};

// Calls globMatches() without a scope, which gives the path rules: the rows with a slash expect a
// star, a question mark and a bracket to stop at it.
TEST_P(PathGlob, MatchesThePathsItShould)
{
    EXPECT_EQ(engine::globMatches(GetParam().glob, GetParam().path), GetParam().matches)
        << GetParam().glob << " on " << GetParam().path;
}

const GlobCase globCases[] = {
    {"a star within a name", "*.c", "a.c", true},
    {"a star stops at a slash", "*.c", "src/a.c", false},
    {"a star matches nothing", "a*", "a", true},
    {"a question mark is one character", "a?c", "abc", true},
    {"a question mark is no slash", "a?c", "a/c", false},
    {"a bracket takes a range", "[a-c]x", "bx", true},
    {"a bracket outside its range", "[a-c]x", "dx", false},
    {"a negated bracket", "[!a-c]x", "dx", true},
    {"a caret negates too", "[^a-c]x", "ax", false},
    {"a closing bracket first is a member", "[]a]", "]", true},
    {"a character class", "[[:upper:]]*", "Readme", true},
    {"an unknown class matches nothing", "[[:nope:]]", "a", false},
    {"a bracket never closed matches nothing", "[ab", "a", false},
    {"a bracket holds no slash", "a[/]b", "a/b", false},
    {"a backslash quotes a star", "a\\*", "a*", true},
    {"a quoted star is no wildcard", "a\\*", "ab", false},
    {"a leading double star spans folders", "**/x", "a/b/x", true},
    {"a leading double star spans none", "**/x", "x", true},
    {"a middle double star spans none", "a/**/b", "a/b", true},
    {"a middle double star spans several", "a/**/b", "a/x/y/b", true},
    {"a middle double star needs the slashes", "a/**/b", "a/xb", false},
    {"a trailing double star takes everything below", "a/**", "a/b/c", true},
    {"a trailing double star needs something below", "a/**", "a", false},
    {"a double star in a name is one star", "a**b", "a/x/b", false},
    {"a star in a middle component", "a/*/c", "a/b/c", true},
    {"a star in a middle component is one folder", "a/*/c", "a/b/d/c", false},
    {"the whole path must match", "a", "ab", false},
};

INSTANTIATE_TEST_SUITE_P(Table, PathGlob, ::testing::ValuesIn(globCases), testnames::ByWhat{});

// The same glob and text under both scopes: for a name the slash is a character like others, for a
// path it ends what a star can take.
TEST(PathGlobOnNames, ASlashIsAnyCharacterInAName)
{
    EXPECT_TRUE(engine::globMatches("a*b", "a/b", engine::GlobScope::name));
    EXPECT_FALSE(engine::globMatches("a*b", "a/b", engine::GlobScope::path));
    // A NUL inside a name is one character more, not its end.
    EXPECT_TRUE(engine::globMatches("a?b", std::string_view("a\0b", 3)));
    // The length is given because a view made from the literal alone would end at the NUL and
    // equal the glob "a", which would match.
    EXPECT_FALSE(engine::globMatches("a", std::string_view("a\0", 2)));
}

// A glob with braces and the plain globs it stands for. The vectors are compared whole, so order
// and number count too.
struct ChoicesCase {
    const char* what;
    const char* glob;
    std::vector<std::string> choices;
};

class GlobChoices : public ::testing::TestWithParam<ChoicesCase> {};

TEST_P(GlobChoices, BracesAreWrittenOut)
{
    EXPECT_EQ(engine::globChoices(GetParam().glob), GetParam().choices);
}

// The rightmost brace varies fastest: "{a,b}/{x,y}" gives both globs of a before those of b. Where
// a brace is not closed, is quoted or stands in a bracket, the glob comes back as one choice with
// its backslash or bracket still in place for the matcher.
const ChoicesCase choicesCases[] = {
    {"no braces", "*.c", {"*.c"}},
    {"two choices", "*.{c,h}", {"*.c", "*.h"}},
    {"choices in two places", "{a,b}/{x,y}", {"a/x", "a/y", "b/x", "b/y"}},
    {"nested choices", "{a,b{1,2}}", {"a", "b1", "b2"}},
    {"an empty choice", "x{,y}", {"x", "xy"}},
    {"a brace never closed", "*.{c,h", {"*.{c,h"}},
    {"a quoted brace", "\\{a,b}", {"\\{a,b}"}},
    {"a brace in a bracket", "[{]a,b}", {"[{]a,b}"}},
};

INSTANTIATE_TEST_SUITE_P(Table, GlobChoices, ::testing::ValuesIn(choicesCases), testnames::ByWhat{});

// A list of globs, in the order given, and what it says of one file or folder.
struct NameGlobsCase {
    const char* what;
    std::vector<std::string> globs;
    const char* path;
    bool isFolder;
    engine::IgnoreVerdict verdict;
};

// Takes its rows from nameGlobsCases.
class NameGlobsVerdict : public ::testing::TestWithParam<NameGlobsCase> {};

// Tells three answers apart: kept, ignored, and none where the globs leave the matter open.
TEST_P(NameGlobsVerdict, SaysWhatIsSearched)
{
    EXPECT_EQ(engine::NameGlobs(GetParam().globs).verdict(GetParam().path, GetParam().isFolder),
              GetParam().verdict);
}

using V = engine::IgnoreVerdict;
// A glob without a slash reaches into folders here: "*.c" keeps "src/a.c", which globMatches()
// alone refuses. A file that misses the globs is ignored, but a folder gets none, since leaving
// out src would lose the src/a.c that the first row keeps. The two rows with src/k/a.c hold the
// same globs in opposite order and get opposite verdicts, as the last match decides.
const NameGlobsCase nameGlobsCases[] = {
    {"a glob that matches keeps", {"*.c"}, "src/a.c", false, V::kept},
    {"a file no glob matches is left out", {"*.c"}, "src/a.h", false, V::ignored},
    {"a folder no glob matches is entered", {"*.c"}, "src", true, V::none},
    {"an excluding glob leaves out", {"!*.c"}, "a.c", false, V::ignored},
    {"excluding globs alone leave the rest", {"!*.c"}, "a.h", false, V::none},
    {"the last glob decides", {"!src/**", "src/k/*.c"}, "src/k/a.c", false, V::kept},
    {"the last glob decides the other way", {"src/k/*.c", "!src/**"}, "src/k/a.c", false, V::ignored},
    {"a folder excluded", {"*.c", "!build"}, "build", true, V::ignored},
};

INSTANTIATE_TEST_SUITE_P(Table, NameGlobsVerdict, ::testing::ValuesIn(nameGlobsCases), testnames::ByWhat{});

}  // namespace

// Regular expressions through the pattern unit: what a record's occurrences
// are, what replaces each, which patterns are refused and which give up.
#include "engine/pattern_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

using Spans = std::vector<std::pair<int, int>>;  // start and length of each occurrence

SearchPattern compiled(const std::string& pattern, bool ignoreCase = false)
{
    SearchPattern p;
    PatternError error;
    EXPECT_EQ(p.compile(pattern.c_str(), ignoreCase, &error), 0) << pattern << ": " << error.message;
    return p;
}

// Every occurrence in record, the search going on after each, as a scan does.
Spans occurrences(SearchPattern& p, const std::string& record, int from = 0)
{
    Spans found;
    const int length = static_cast<int>(record.size());
    while (p.find(record.data(), length, from) == PatternFind::found) {
        found.emplace_back(p.start(), p.length());
        from = p.start() + p.length();
    }
    return found;
}

TEST(PatternSearch, FindsEveryNonEmptyOccurrenceOfARecord)
{
    struct Case {
        std::string pattern;
        bool ignoreCase;
        std::string record;
        Spans expected;
    } cases[] = {
        {"^ab", false, "abab\n", {{0, 2}}},            // ^ only at the record's start
        {"ab$", false, "abab\n", {{2, 2}}},            // $ before the line feed
        {"b$", false, "ab\n", {{1, 1}}},               // a match at the very end of the text
        {"^$", false, "\n", {}},                       // an empty record: its empty match is none
        {"\\n", false, "ab\n", {}},                    // the line feed is not part of the text
        {"[^,]*", false, "a,bc\n", {{0, 1}, {2, 2}}},  // a negated class stops before the line end
        {"\\s+$", false, "ab \t \n", {{2, 3}}},        // trailing blanks, not the line end with them
        {"[0-9]+", false, "a12b345\n", {{1, 2}, {4, 3}}},
        {"[[:upper:]][a-z]+_[0-9]+", false, "x Foo_12 Bar_ Baz_3\n", {{2, 6}, {14, 5}}},
        {"cat|dog", false, "hotdog catalog\n", {{3, 3}, {7, 3}}},
        {"(ab)+c", false, "xabababcx\n", {{1, 7}}},
        {"\\bcat\\b", false, "concat cat\n", {{7, 3}}},
        {"x*", false, "axxbx\n", {{1, 2}, {4, 1}}},  // empty matches between are no occurrences
        {"a?", false, "bbb\n", {}},
        {"(?=b)", false, "abab\n", {}},  // a match that takes no byte is none
        {"a\\Kb", false, "abab\n", {{1, 1}, {3, 1}}},
        {"a.b", false, "a\0b\n"s, {{0, 3}}},  // NUL is a byte like any other
        {"\\x00+", false, "x\0\0y\n"s, {{1, 2}}},
        {"[^a]", false, "a\0\n"s, {{1, 1}}},
        {"ABC", false, "abc\n", {}},
        {"abc", true, "xAbCx\n", {{1, 3}}},
        {"[a-c]+", true, "xAbCx\n", {{1, 3}}},
        {"[^A-Z]", true, "aBz9\n", {{3, 1}}},
    };
    for (const Case& c : cases) {
        SearchPattern p = compiled(c.pattern, c.ignoreCase);
        EXPECT_EQ(occurrences(p, c.record), c.expected) << c.pattern << " in " << c.record;
    }
}

TEST(PatternSearch, IgnoringCaseFoldsOnlyTheLettersAToZ)
{
    struct Case {
        std::string pattern;
        std::string record;
        bool found;
    } cases[] = {
        {"\xe4", "\xc4\n", false},  // Latin-1 a-umlaut and A-umlaut
        {"\xc4", "\xe4\n", false},
        {"\xe4", "\xe4\n", true},           // a byte matches itself
        {"\xc3\xa4", "\xc3\x84\n", false},  // UTF-8 a-umlaut and A-umlaut
        {"[\xe0-\xfe]", "\xc4\n", false},   // nor inside a class
        {"\\[x\\]", "{X}\n", false},        // '[' and '{' differ by 0x20 but are no letters
        {"@", "`\n", false},
        {"k", "\xe2\x84\xaa\n", false},  // the Kelvin sign is three bytes, no K
        {"stra\xdf"
         "e",
         "STRASSE\n", false},  // no folding to several letters either
        {"ss", "\xdf\n", false},
        {"Zebra", "zEBRA\n", true},
    };
    for (const Case& c : cases) {
        SearchPattern p = compiled(c.pattern, true);
        EXPECT_EQ(occurrences(p, c.record).size(), c.found ? 1u : 0u) << c.pattern << " in " << c.record;
    }
}

TEST(PatternSearch, StartsAtTheOffsetButSeesTheBytesBeforeIt)
{
    SearchPattern a = compiled("a");
    EXPECT_EQ(occurrences(a, "aaa\n", 1), (Spans{{1, 1}, {2, 1}}));
    SearchPattern after = compiled("(?<=a)b");
    EXPECT_EQ(occurrences(after, "ab\n", 1), (Spans{{1, 1}}));
    SearchPattern start = compiled("^a");
    EXPECT_EQ(occurrences(start, "aaa\n", 1), Spans{});
    // Past the text, nothing; before the record, from its start.
    EXPECT_EQ(a.find("a\n", 2, 2), PatternFind::none);
    EXPECT_EQ(a.find("a\n", 2, -5), PatternFind::found);
    // A record without its line feed is taken as it is.
    SearchPattern end = compiled("b$");
    EXPECT_EQ(occurrences(end, "ab"), (Spans{{1, 1}}));
}

// The replacement for the first occurrence of pattern in record.
std::string replaced(const std::string& pattern, const std::string& record, const std::string& typed)
{
    SearchPattern p = compiled(pattern);
    EXPECT_EQ(p.find(record.data(), static_cast<int>(record.size()), 0), PatternFind::found) << pattern;
    return p.replacement(typed.c_str(), record.data());
}

TEST(PatternSearch, ReplacementRefersToTheMatchAndItsGroups)
{
    struct Case {
        std::string pattern;
        std::string record;
        std::string typed;
        std::string expected;
    } cases[] = {
        {"(\\w+)@(\\w+)", "mail joe@host\n", "$2 at $1", "host at joe"},
        {"[0-9]+", "a42\n", "<$0|${0}>", "<42|42>"},
        {"(?<user>\\w+)@", "joe@h\n", "${user}!", "joe!"},
        {"(?J)(?<n>a)|(?<n>b)", "b\n", "[${n}]", "[b]"},  // of groups sharing a name, the one that took part
        {"x", "x\n", "$$5 and $$$$", "$5 and $$"},
        {"x", "x\n", "a\\1\\n\\$0\\U", "a\\1\\n\\x\\U"},  // a backslash is a backslash, escaping nothing
        {"x", "x\n", "5$ $x ${nope} ${ ${} $", "5$ $x ${nope} ${ ${} $"},
        {"(a)", "a\n", "$2 ${12} $9", "$2 ${12} $9"},  // groups the pattern does not have
        {"(a)|(b)", "b\n", "[$1][$2]", "[][b]"},       // a group that took no part is empty
        {"(a)", "a\n", "$10 ${1}0", "a0 a0"},          // one digit after $; more in braces
        {"(a)", "a\n", "${1:+yes:no} $*MARK ${1:-z}", "${1:+yes:no} $*MARK ${1:-z}"},
        {"a.b", "a\0b\n"s, "<$0>", "<a\0b>"s},
        {"b", "abc\n", "", ""},
        {"b+", "abbc\n", "[$0$0]", "[bbbb]"},  // the replacement may hold the pattern again
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaced(c.pattern, c.record, c.typed), c.expected) << c.pattern << " -> " << c.typed;
}

TEST(PatternSearch, ALiteralPatternIsItsOwnText)
{
    const char* literal[] = {"abc", "a b-c,d", "x]y}z", "#~&%@!'\"<>/=", "\xe4\xc3\xa4", "tab\there"};
    for (const char* text : literal) {
        EXPECT_TRUE(patternIsLiteral(text)) << text;
        // Compiled, it finds exactly its own text and nothing shorter.
        SearchPattern p = compiled(text);
        const std::string record = "<"s + text + ">" + text + "\n";
        const int size = static_cast<int>(std::string(text).size());
        EXPECT_EQ(occurrences(p, record), (Spans{{1, size}, {2 + size, size}})) << text;
    }
    for (const char meta : std::string("\\^$.[|()?*+{"))
        EXPECT_FALSE(patternIsLiteral(("ab"s + meta + "c").c_str())) << meta;
    EXPECT_EQ(literalReplacement("x$0y$$z$1${0}${n}\\", "ab", 2), "xaby$z$1ab${n}\\");
    EXPECT_EQ(literalReplacement("<$0>", "a\0b", 3), "<a\0b>"s);
}

TEST(PatternSearch, APatternThatDoesNotCompileSaysWhereAndWhy)
{
    struct Case {
        std::string pattern;
        int offset;
        std::string message;
    } cases[] = {
        {"a(b", 3, "missing closing parenthesis"},
        {"[ab", 3, "missing terminating ] for character class"},
        {"*a", 0, "quantifier does not follow a repeatable item"},
        {"ab\\", 3, "\\ at end of pattern"},
        {"(*UTF)x", 6, "using UTF is disabled by the application"},  // records are bytes, not UTF-8
    };
    for (const Case& c : cases) {
        SearchPattern p = compiled("old");
        PatternError error;
        EXPECT_EQ(p.compile(c.pattern.c_str(), false, &error), 1) << c.pattern;
        EXPECT_EQ(error.offset, c.offset) << c.pattern;
        EXPECT_EQ(error.message, c.message) << c.pattern;
        EXPECT_FALSE(p.compiled());
        EXPECT_EQ(p.find("old\n", 4, 0), PatternFind::none);  // the pattern before is gone
    }
}

TEST(PatternSearch, APatternThatStaysInItsLineFindsInABlockWhatItFindsInItsRecords)
{
    struct Case {
        const char* pattern;
        bool staysInLine;
    } cases[] = {
        {"[A-Z][a-z]+_[0-9]+", true},
        {"^ab|cd$", true},
        {"(?<w>\\w+)\\.(?:x|y)", true},
        {"\\bend\\b", true},
        {"[]a-]", true},
        {"a\\$", true},
        {"a\\s", false},
        {"[^a]", false},
        {"a(?=b)", false},
        {"(?<=a)b", false},
        {"\\Aa", false},
        {"(a)\\1", false},
        {"(*CR)a$", false},
        {"(?s)a.", false},
        {"[[:space:]]", false},
        {"a\\x0a", false},
        {"a\\n", false},
        {"a\tb", false},
        {"[a", false},
    };
    // Records whose ends a pattern that strays would see differently in a block.
    const std::string records[] = {"ab\n", "xcd\r\n", "end of it\r\n", "Foo_12\n", "a$ b\n", "-\n", "zz\n"};
    for (const Case& c : cases) {
        EXPECT_EQ(patternStaysInLine(c.pattern), c.staysInLine) << c.pattern;
        if (!c.staysInLine) continue;
        SearchPattern inRecord = compiled(c.pattern);
        SearchPattern inLines;
        ASSERT_EQ(inLines.compile(c.pattern, false, nullptr, PatternText::lines), 0) << c.pattern;
        // Each record alone, and each inside a block of the others.
        for (const std::string& record : records) {
            std::string read = record;  // as reading gives it: no CR before the line feed
            if (read.size() > 1 && read[read.size() - 2] == '\r') read.erase(read.size() - 2, 1);
            const bool found =
                inRecord.find(read.data(), static_cast<int>(read.size()), 0) == PatternFind::found;
            const std::string block = "zz\r\n" + record + "zz\n";
            const bool foundInBlock =
                inLines.find(block.data(), static_cast<int>(block.size()), 0) == PatternFind::found;
            const bool foundAlone =
                inLines.find(record.data(), static_cast<int>(record.size()), 0) == PatternFind::found;
            EXPECT_EQ(foundAlone, found) << c.pattern << " in " << record;
            if (found) {
                EXPECT_TRUE(foundInBlock) << c.pattern << " in a block with " << record;
            }
        }
    }
}

TEST(PatternSearch, APathologicalPatternGivesUpAndTheNextRecordIsJudged)
{
    SearchPattern p = compiled("(a+)+$");
    const std::string hard = std::string(584, 'a') + "b\n";
    EXPECT_EQ(p.find(hard.data(), static_cast<int>(hard.size()), 0), PatternFind::tooComplex);
    EXPECT_EQ(p.start(), -1);
    const std::string easy = "baa\n";
    EXPECT_EQ(occurrences(p, easy), (Spans{{1, 2}}));
    SearchPattern nested = compiled("(\\w+\\s?)*$");
    const std::string words = std::string(583, 'w') + "!\n";
    EXPECT_EQ(nested.find(words.data(), static_cast<int>(words.size()), 0), PatternFind::tooComplex);
}

}  // namespace

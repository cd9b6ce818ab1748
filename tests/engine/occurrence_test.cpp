// What a run's search takes for an occurrence: several strings or patterns
// at once, whole words, and case ignored by Unicode in UTF-8 text on a host
// path (a-z only in bytes that are not UTF-8, and on a DOS path).
#include "engine/occurrence.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_names.h"

namespace {

using Spans = std::vector<std::pair<int, int>>;  // start and length of each occurrence

// Within this file the view decides one thing: specOf() sets utf8 for host and leaves it off for
// dos. The rows tagged dos therefore pin the byte rules and those tagged host the UTF-8 rules.
enum View { dos, host };

// One search and the spans it must give in one record. Spans count bytes, not characters: in "Un
// CAFÉ noir" three bytes come before the C, and CAFÉ is five bytes long because É takes two, hence
// {3, 5}.
struct Occurrences {
    const char* what;
    std::vector<std::string> strings;
    bool regex, ignoreCase, wholeWords;
    View view;
    std::string record;  // without its line feed
    // In the order found and without overlap; empty when the record must hold no occurrence.
    Spans expected;
};

// Builds the spec afresh from the row, so the direct compile and the one made from the key start
// from equal settings.
SearchSpec specOf(const Occurrences& c)
{
    SearchSpec spec;
    spec.strings = c.strings;
    spec.regex = c.regex;
    spec.ignoreCase = c.ignoreCase;
    spec.wholeWords = c.wholeWords;
    spec.utf8 = c.view == host;
    return spec;
}

// Every occurrence of the record, the search going on after each, as record editing does.
Spans occurrences(RecordsPattern& search, const std::string& text)
{
    // The search is given the record with its line feed, which lets a string that ends in one
    // match: "end\n" in "the END" gives {4, 4}, the fourth byte being the line feed added here.
    const std::string record = text + "\n";
    Spans found;
    // Each search starts where the last occurrence ended, so for "foo bar foo" from goes 0, 3, 7,
    // 11. This relies on an occurrence being at least one byte long: an empty one would leave from
    // at its start and be found again without end. An outcome other than found stops the loop, so
    // a search that gave up would show as missing spans.
    for (int from = 0;
         search.find(record.data(), static_cast<int>(record.size()), from) == PatternFind::found;
         from = search.start() + search.length())
        found.emplace_back(search.start(), search.length());
    return found;
}

class OccurrenceTable : public ::testing::TestWithParam<Occurrences> {};

// Compiles the row's search twice, once from the spec itself and once from a spec rebuilt out of
// its key, and holds both to the same spans.
TEST_P(OccurrenceTable, FindsTheRecordsOccurrencesAtTheirByteSpans)
{
    const Occurrences& c = GetParam();
    RecordsPattern search;
    PatternError error;
    // A compile that fails ends the row here, with the pattern error's text in the message, since
    // find() has nothing to work with after it.
    ASSERT_EQ(search.compile(specOf(c), &error), 0) << error.message;
    EXPECT_EQ(occurrences(search, c.record), c.expected);

    // Reading ahead compiles the same search from its key.
    SearchSpec back;
    // A setting lost on the way through key() and fromKey(), such as utf8 or wholeWords, would
    // change the spans of the rows that depend on it, so the spans are compared rather than the
    // specs.
    ASSERT_TRUE(SearchSpec::fromKey(specOf(c).key(), back));
    RecordsPattern again;
    ASSERT_EQ(again.compile(back, nullptr), 0);
    EXPECT_EQ(occurrences(again, c.record), c.expected);
}

// Three bytes long, so an occurrence can be longer than the string searched for: "k" finds the
// sign with length 3. A length taken from the search string would cut the character in two.
const std::string kelvin = "\xE2\x84\xAA";  // KELVIN SIGN, folds onto k
// Two bytes long: "ss" finds "S" and this letter together as {0, 3}.
const std::string longS = "\xC5\xBF";       // LATIN SMALL LETTER LONG S, folds onto s
// Three bytes, while the small sharp s has two. The row with "SS " before it expects {3, 3}: the
// two plain letters are passed over, as folding goes letter for letter and does not widen one into
// two.
const std::string capitalSharpS = "\xE1\xBA\x9E";

// To add a row, count bytes. In the kelvin row the a is byte 0, the sign bytes 1 to 3, k byte 4,
// the blank byte 5 and K byte 6. In "foobar _foo foo1 (foo) foo" the first whole word starts after
// 18 bytes, since an underscore or a digit beside foo makes it part of a longer word. In the long
// records each start is the sum of what precedes it: 5000 + 3 + 20000 gives 25003 for needle, and
// 25003 + 6 + 9000 gives 34009 for the last pin.
INSTANTIATE_TEST_SUITE_P(
    Cases, OccurrenceTable,
    ::testing::Values(
        // Ignoring case in UTF-8 text on a host path.
        Occurrences{"accented letters fold", {"café"}, false, true, false, host, "Un CAFÉ noir", {{3, 5}}},
        Occurrences{"greek letters fold", {"Ωμέγα"}, false, true, false, host, "ΩΜΈΓΑ!", {{0, 10}}},
        Occurrences{"an ascii k finds the kelvin sign",
                    {"k"},
                    false,
                    true,
                    false,
                    host,
                    "a" + kelvin + "k K",
                    {{1, 3}, {4, 1}, {6, 1}}},
        Occurrences{"the kelvin sign finds k", {kelvin}, false, true, false, host, "kK", {{0, 1}, {1, 1}}},
        Occurrences{"an ascii s finds the long s", {"ss"}, false, true, false, host, "S" + longS, {{0, 3}}},
        Occurrences{"sharp s finds its capital, not SS",
                    {"ß"},
                    false,
                    true,
                    false,
                    host,
                    "SS " + capitalSharpS,
                    {{3, 3}}},
        Occurrences{"an ascii string without k and s", {"word"}, false, true, false, host, "WoRd", {{0, 4}}},
        Occurrences{"bytes that are not utf-8 fold a-z only",
                    {"caf\xE9"},
                    false,
                    true,
                    false,
                    host,
                    "CAF\xC9 CAF\xE9",
                    {{5, 4}}},
        Occurrences{"a letter beside bytes that are not utf-8",
                    {"café"},
                    false,
                    true,
                    false,
                    host,
                    "\xFF"
                    "CAFÉ\xFF",
                    {{1, 5}}},
        Occurrences{"a pattern folds every letter too", {"é+"}, true, true, false, host, "ÉéÉx", {{0, 6}}},
        Occurrences{
            "without ignoring case a letter is itself", {"café"}, false, false, false, host, "CAFÉ", {}},
        // A DOS path folds a-z only.
        Occurrences{"a dos path folds a-z only", {"café"}, false, true, false, dos, "CAFÉ CAFé", {{6, 5}}},
        Occurrences{
            "a dos path leaves the kelvin sign", {"k"}, false, true, false, dos, kelvin + "K", {{3, 1}}},
        // Whole words.
        Occurrences{"whole words skip parts of words",
                    {"foo"},
                    false,
                    false,
                    true,
                    host,
                    "foobar _foo foo1 (foo) foo",
                    {{18, 3}, {23, 3}}},
        Occurrences{"a word is letters, digits and underscore",
                    {"12"},
                    false,
                    false,
                    true,
                    host,
                    "a12 12_ 12",
                    {{8, 2}}},
        Occurrences{"every alphabets letters are part of a word",
                    {"caf"},
                    false,
                    false,
                    true,
                    host,
                    "café ωcaf caf",
                    {{12, 3}}},
        Occurrences{
            "on a dos path only ascii makes a word", {"caf"}, false, false, true, dos, "café", {{0, 3}}},
        Occurrences{"a shorter alternative that ends at a word edge",
                    {"ab|a"},
                    true,
                    false,
                    true,
                    host,
                    "abc ab a",
                    {{4, 2}, {7, 1}}},
        Occurrences{"a pattern at word edges", {"fo+"}, true, false, true, host, "foo_ fo", {{5, 2}}},
        Occurrences{"whole words with ignoring case",
                    {"straße"},
                    false,
                    true,
                    true,
                    host,
                    "STRASSE STRAẞE",
                    {{8, 8}}},
        Occurrences{"a string with a line feed keeps a-z folding",
                    {"end\n"},
                    false,
                    true,
                    false,
                    host,
                    "the END",
                    {{4, 4}}},
        // Several strings.
        Occurrences{"the leftmost of several wins",
                    {"bar", "foo"},
                    false,
                    false,
                    false,
                    host,
                    "foo bar foo",
                    {{0, 3}, {4, 3}, {8, 3}}},
        Occurrences{"the longest at one start wins",
                    {"foo", "foobar"},
                    false,
                    false,
                    false,
                    dos,
                    "xfoobar foo",
                    {{1, 6}, {8, 3}}},
        Occurrences{"a later string that starts first wins",
                    {"b", "abc"},
                    false,
                    false,
                    false,
                    dos,
                    "abc b",
                    {{0, 3}, {4, 1}}},
        Occurrences{
            "several patterns", {"[0-9]+", "x"}, true, false, false, dos, "ab12x3", {{2, 2}, {4, 1}, {5, 1}}},
        Occurrences{"several patterns the longest at one start",
                    {"fo", "fo+", "f"},
                    true,
                    false,
                    false,
                    dos,
                    "xfooo fo",
                    {{1, 4}, {6, 2}}},
        // Far into a long record, past the first looks of several strings.
        Occurrences{"several strings far apart in a long record",
                    {"needle", "pin"},
                    false,
                    false,
                    false,
                    host,
                    std::string(5000, 'x') + "pin" + std::string(20000, 'y') + "needle" +
                        std::string(9000, 'z') + "pin",
                    {{5000, 3}, {25003, 6}, {34009, 3}}},
        Occurrences{"a pattern and a string far apart in a long record",
                    {"n[e]+dle", "pin"},
                    true,
                    false,
                    true,
                    host,
                    std::string(9000, ' ') + "needle" + std::string(70000, '.') + "pin",
                    {{9000, 6}, {79006, 3}}},
        Occurrences{"a kelvin sign far into a long record",
                    {"k"},
                    false,
                    true,
                    false,
                    host,
                    std::string(10000, 'x') + kelvin + std::string(10000, 'x') + "K",
                    {{10000, 3}, {20003, 1}}},
        Occurrences{"several strings as whole words",
                    {"cat", "dog"},
                    false,
                    true,
                    true,
                    host,
                    "Cat dogs DOG hotdog",
                    {{0, 3}, {9, 3}}}),
    testnames::ByWhat());

// Group numbers belong to the pattern that matched, not to the list of patterns as a whole. The
// second pattern's group is its own $1; were the groups counted on through both patterns, it would
// be $2 and the second replacement would not be "<d>".
TEST(OccurrenceReplacement, EachOccurrenceTakesTheReplacementOfTheOneThatFoundIt)
{
    SearchSpec spec;
    spec.strings = {"(a)b", "c(d)"};
    spec.regex = true;
    RecordsPattern search;
    ASSERT_EQ(search.compile(spec, nullptr), 0);
    const std::string record = "ab cd\n";
    // The second search starts at 2, the end of "ab", and finds "cd" at 3. Both rows use the same
    // compiled search, so the second also shows that nothing of the first occurrence's groups is
    // left over.
    const struct {
        int from;
        std::string replacement;
    } expected[] = {{0, "<a>"}, {2, "<d>"}};
    for (const auto& e : expected) {
        ASSERT_EQ(search.find(record.data(), static_cast<int>(record.size()), e.from), PatternFind::found);
        // The replacement is not told which occurrence is meant: it goes by the last find(), so it
        // has to be asked for before the next one and with the same record's bytes.
        EXPECT_EQ(search.replacement("<$1>", record.data()), e.replacement) << e.from;
    }
}

// $0 must give the bytes that stand in the record, here the three of the kelvin sign, and not the
// k that was searched for. Otherwise a replacement that means to keep the match would change the
// text.
TEST(OccurrenceReplacement, AnOddFoldFoundByPatternKeepsItsBytes)
{
    SearchSpec spec;
    spec.strings = {"k"};
    spec.regex = true;
    spec.ignoreCase = true;
    // Without utf8 the sign would be three bytes unrelated to k, and the search would find
    // nothing, as the DOS rows of the table above show.
    spec.utf8 = true;
    RecordsPattern search;
    ASSERT_EQ(search.compile(spec, nullptr), 0);
    const std::string record = "x" + kelvin + "\n";
    ASSERT_EQ(search.find(record.data(), static_cast<int>(record.size()), 0), PatternFind::found);
    EXPECT_EQ(search.replacement("<$0>", record.data()), "<" + kelvin + ">");
}

// A search and a block of several records, with the record the bulk look must not go past. There
// is no view here, because the test sets utf8 for all rows.
struct Possible {
    const char* what;
    std::vector<std::string> strings;
    bool regex, ignoreCase, wholeWords;
    // Whole records one after the other, each closed by its line feed.
    std::string block;
    long firstRecord;  // where the first record that holds an occurrence starts; -1 none
};

class FirstPossible : public ::testing::TestWithParam<Possible> {};

// A block of records judged at once never passes over a record that holds an occurrence.
TEST_P(FirstPossible, NamesTheFirstRecordThatMayHoldAnOccurrence)
{
    const Possible& c = GetParam();
    SearchSpec spec;
    spec.strings = c.strings;
    spec.regex = c.regex;
    spec.ignoreCase = c.ignoreCase;
    spec.wholeWords = c.wholeWords;
    spec.utf8 = true;
    RecordsPattern search;
    ASSERT_EQ(search.compile(spec, nullptr), 0);
    // An offset into the block, or -1 when no record in it can hold an occurrence. It may point
    // into the middle of a record, so it is not compared directly.
    const long at = search.firstPossible(c.block.data(), static_cast<long>(c.block.size()));
    // These rows demand -1 exactly. The check further down accepts an answer that is too early, so
    // without them a search that returned 0 for any block would pass.
    if (c.firstRecord < 0) {
        EXPECT_EQ(at, -1);
        return;
    }
    ASSERT_GE(at, 0);
    // Goes back from the offset to the start of its record. With "one\ntwo\nthree\n" and an offset
    // of 5, the line feed found is at 3 and the record starts at 4. In the first record rfind()
    // finds none and npos + 1 wraps to 0. Offset 0 needs its own case, as 0 - 1 would make rfind()
    // search from the block's end and return the last line feed.
    const std::size_t recordStart = at == 0 ? 0 : c.block.rfind('\n', static_cast<std::size_t>(at) - 1) + 1;
    // Too early costs a closer look at a record without an occurrence, too late loses one. For
    // "two" as a whole word in "one\ntwos\ntwo\n" both the record at 4 and the one at 9 are
    // accepted answers, but nothing after 9.
    EXPECT_LE(recordStart, static_cast<std::size_t>(c.firstRecord)) << at;
}

// The last number is the offset of a record, not of the occurrence in it: the kelvin sign is at 5,
// but its record starts at 4. In the row with "zz" first in the list, the record of the second
// pattern comes earlier in the block, and it is the block's order that counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPossible,
    ::testing::Values(
        Possible{"the earliest of several", {"three", "two"}, false, false, false, "one\ntwo\nthree\n", 4},
        Possible{"none of several", {"four", "five"}, false, false, false, "one\ntwo\n", -1},
        Possible{"a kelvin sign for k", {"k"}, false, true, false, "one\nx" + kelvin + "\n", 4},
        Possible{"a pattern after a string", {"zz", "t[wx]o"}, true, false, false, "one\ntwo\nzz\n", 4},
        Possible{"a whole word past a part of one", {"two"}, false, false, true, "one\ntwos\ntwo\n", 9},
        Possible{"a folded greek word", {"ωμέγα"}, false, true, false, "a\nb\nΩΜΈΓΑ\n", 4}),
    testnames::ByWhat());

}  // namespace

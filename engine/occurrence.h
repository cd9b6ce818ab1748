// The occurrences a run deals with in a record: the search string as it
// stands or, with `regex`, each non-empty match of the pattern it spells;
// where the next one lies, how long it is, and the text that replaces it.
//
// A pattern without metacharacters goes the literal way: the same
// occurrences, found as fast as any other search string.
//
// A run may look for several strings (or patterns) at once: an occurrence is
// one of any of them, the leftmost in the record, the longest of those that
// start there. With whole words, an occurrence has no letter, digit or
// underscore just before it nor just after it.
//
// A run on a host path reads its records as UTF-8 where they are: ignoring
// case folds every letter by Unicode's simple case folding (one letter for
// one letter), and whole words know every alphabet's letters and digits.
// Bytes that are not UTF-8 fold a-z only. A run on a DOS path folds a-z only.
#pragma once

#include <string>
#include <vector>

#include "engine/pattern_search.h"

// Readies the run's search from searchstr as prepared, before the run
// upper-cases it (upper-casing would turn \d into \D): with regex, a pattern
// is compiled, once for the whole run. 0 when the run can go on; 1 when the
// pattern does not compile (error filled), and nothing may be read.
int readyOccurrenceSearch(PatternError* error);

// What a run looks for, as every thread that judges records compiles it.
struct SearchSpec {
    std::vector<std::string> strings;  // as prepared (before any upper-casing), none empty
    bool regex = false;                // the strings are patterns
    bool ignoreCase = false;
    bool wholeWords = false;
    bool utf8 = false;  // records are read as UTF-8 where they are (a host path's run)

    // The spec as one text that no single pattern can spell (it holds NUL
    // bytes), and back.
    std::string key() const;
    static bool fromKey(const std::string& key, SearchSpec& spec);
};

// Whether this run's occurrences are found through RecordsPattern (patterns,
// several strings, whole words, Unicode case) rather than the one string's
// fast way.
bool searchingByPattern();

// What reading ahead compiles for this run's search when searchingByPattern:
// the run's SearchSpec::key(); empty when it searches for one string.
const std::string& runPattern();

// A search as a judge of whole records: each of its strings or patterns
// compiled for one record and, when it can be (patternStaysInLine), for many
// records at once. Each thread that judges keeps its own: a compiled
// pattern's match data serves one match at a time.
class RecordsPattern {
public:
    RecordsPattern();
    ~RecordsPattern();
    RecordsPattern(RecordsPattern&&) noexcept;
    RecordsPattern& operator=(RecordsPattern&&) noexcept;

    // One pattern, read as bytes, as SearchPattern::compile.
    int compile(const char* pattern, bool ignoreCase, PatternError* error);
    // 0 when every string of spec compiled; otherwise 1, error filled for the
    // first that did not.
    int compile(const SearchSpec& spec, PatternError* error);

    // The occurrence in record[from, length) (one record, line feed included),
    // as findOccurrence.
    PatternFind find(const char* record, int length, int from);
    int start() const { return start_; }
    int length() const { return length_; }
    // The text that replaces the occurrence last found in record (unchanged
    // since): as SearchPattern::replacement for a pattern, literalReplacement
    // for a string.
    std::string replacement(const char* typed, const char* record) const;

    // Where in block[0, length), whole records each ending in a line feed (a
    // CR before it is not part of the record), the first record starts that
    // may hold a match; -1 when none does.
    long firstPossible(const char* block, long length);

private:
    struct Matcher;
    // find() among the occurrences that start by last.
    PatternFind findStartingBy(const char* record, int length, int from, int last);
    std::vector<Matcher> matchers_;
    bool wholeWords_ = false;
    int start_ = -1;
    int length_ = 0;
    int found_ = -1;          // the matcher that found the last occurrence
    bool byLiteral_ = false;  // and it found it byte by byte
};

// Whether a search string of this run holds a CR or a line feed: such a
// string matches only at a record's end (a line feed last) or never (a CR),
// and is not judged from raw text.
bool searchHoldsLineEnd();

// Where the first occurrence in record[from, length) starts, or -1. record is
// one record, line feed included.
int findOccurrence(const char* record, int length, int from);
// The length of the occurrence last found.
int occurrenceLength();
// Whether the last findOccurrence gave -1 because the pattern gave up at its
// limits: the record could not be judged.
bool occurrenceGaveUp();

// Where the first occurrence in block[0, length), whole records each ending in
// a line feed, may lie: an offset on the record that may hold it, or -1 when
// no record of the block holds one. A record whose line feed follows a CR
// is judged without the CR, as reading gives it.
long firstPossibleOccurrence(const char* block, long length);

// The text that replaces the occurrence last found in record, which must be
// unchanged since: repstr as typed for a literal search; with regex, repstr
// with its `$` references filled in. Kept for replacementText().
const std::string& takeReplacement(const char* record);
// The text takeReplacement gave last.
const std::string& replacementText();

// No pattern, nothing found (resetEngineState).
void resetOccurrenceState();

// The occurrences a run deals with in a record: the search string as it
// stands or, with `regex`, each non-empty match of the pattern it spells;
// where the next one lies, how long it is, and the text that replaces it.
//
// A pattern without metacharacters goes the literal way: the same
// occurrences, found as fast as any other search string.
#pragma once

#include <string>

#include "engine/pattern_search.h"

// Readies the run's search from searchstr as prepared, before the run
// upper-cases it (upper-casing would turn \d into \D): with regex, a pattern
// is compiled, once for the whole run. 0 when the run can go on; 1 when the
// pattern does not compile (error filled), and nothing may be read.
int readyOccurrenceSearch(PatternError* error);

// Whether this run's occurrences are a compiled pattern's matches.
bool searchingByPattern();

// The pattern this run searches by, as it was compiled (before the run
// upper-cases searchstr); empty when it searches for a string.
const std::string& runPattern();

// A pattern as a judge of whole records: compiled for one record and, when it
// can be (patternStaysInLine), for many records at once. Each thread that
// judges keeps its own: a compiled pattern's match data serves one match at a
// time.
class RecordsPattern {
public:
    // As SearchPattern::compile.
    int compile(const char* pattern, bool ignoreCase, PatternError* error);
    SearchPattern& record() { return record_; }
    // Where in block[0, length), whole records each ending in a line feed (a
    // CR before it is not part of the record), the first record starts that
    // may hold a match; -1 when none does.
    long firstPossible(const char* block, long length);

private:
    SearchPattern record_;
    SearchPattern lines_;
};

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

// Finding a regular expression (PCRE2's syntax, 8-bit, no UTF) in a record,
// and the replacement text for a match.
//
// A record is the scan's: bytes with a length, NUL bytes allowed, ending in a
// line feed (CR already dropped). The pattern sees the record's text without
// that line feed, so a match never takes the line end: `[^,]*` or `\s+$` stop
// before it, as they would in a line editor, and a replacement cannot join
// lines by accident. `^` and `$` are the start of the record and the place
// before its line feed; `.` matches any byte.
//
// Ignoring case folds the letters a-z only, as the literal search does: no
// other byte (128 and above included) matches anything but itself. A pattern
// compiled for UTF-8 (PatternChars::utf8) takes the record as UTF-8 instead:
// `.` and classes take whole characters, ignoring case folds every letter
// by Unicode's case folding, \w and \b know every alphabet's letters and
// digits, and bytes that are not UTF-8 are matched by nothing in the pattern.
#pragma once

#include <string>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

// Why a pattern did not compile: PCRE2's offset in the pattern (0 is its
// first byte) and its message.
struct PatternError {
    int offset = 0;
    std::string message;
};

enum class PatternFind {
    found,       // a non-empty match; see start() and length()
    none,        // no non-empty match at or after the offset
    tooComplex,  // the match gave up at the limits: the record cannot be judged
};

// What a compiled pattern is matched against.
enum class PatternText {
    record,  // one record's text, as above
    lines,   // many whole records at once, each ending in a line feed or CR LF:
             // `^` and `$` at each one's start and end (see patternStaysInLine)
};

// How a pattern reads the record's bytes.
enum class PatternChars {
    bytes,  // each byte a character of its own
    utf8,   // UTF-8 characters; bytes that are not UTF-8 match nothing
};

// One compiled pattern, compiled once per run and used for every record.
class SearchPattern {
public:
    SearchPattern() = default;
    ~SearchPattern();
    SearchPattern(const SearchPattern&) = delete;
    SearchPattern& operator=(const SearchPattern&) = delete;
    SearchPattern(SearchPattern&& other) noexcept;
    SearchPattern& operator=(SearchPattern&& other) noexcept;

    // Compiles pattern (NUL-terminated), replacing any pattern compiled
    // before. 0 when it compiled; otherwise 1, error filled and no pattern.
    // limitedStarts: find() may be told the last place a match may start.
    int compile(const char* pattern, bool ignoreCase, PatternError* error,
                PatternText text = PatternText::record, PatternChars chars = PatternChars::bytes,
                bool limitedStarts = false);
    bool compiled() const { return code_ != nullptr; }

    // The leftmost non-empty match in record[0, length) starting at or after
    // from. An empty match is no occurrence, so a pattern such as `x*` goes on
    // to the next place where it takes at least one byte, and never loops.
    // lastStart (a pattern compiled with limitedStarts): no match that starts
    // after it; the text after it is still seen, as lookahead and $ need it.
    PatternFind find(const char* record, int length, int from, int lastStart = -1);
    // The span of the last match found.
    int start() const { return start_; }
    int length() const { return length_; }

    // The text that replaces the last match found, from the replacement as
    // typed: `$0` the match, `$1`...`$9` and `${n}` a group, `${name}` a named
    // group, `$$` one dollar sign; a group that took no part in the match gives
    // nothing; anything else (a group the pattern does not have, a backslash,
    // a lone `$`) stands as typed. record must be the bytes the match was
    // found in, unchanged since.
    std::string replacement(const char* typed, const char* record) const;

private:
    void release();
    void take(SearchPattern& other) noexcept;

    pcre2_real_code_8* code_ = nullptr;
    pcre2_real_match_data_8* matchData_ = nullptr;
    pcre2_real_match_context_8* matchContext_ = nullptr;
    pcre2_real_jit_stack_8* jitStack_ = nullptr;
    bool jitted_ = false;
    bool limitedStarts_ = false;
    int start_ = -1;
    int length_ = 0;
    int groupsSet_ = 0;  // groups 0 to groupsSet_ - 1 may hold text in the last match
};

// Whether pattern has none of the bytes that mean more than themselves in a
// pattern (\ ^ $ . [ | ( ) ? * + {). Such a pattern matches exactly its own
// text, so the literal search can take it as the search string as it stands.
bool patternIsLiteral(const char* pattern);

// Whether nothing in pattern can take or look at a line end (CR or line
// feed), nor at anything beyond the line it matches in: only plain bytes from
// the blank up, `.`, classes without `^`, \d \w \b \B, an escaped
// punctuation byte, groups (plain, named, (?: and (?|), alternation,
// quantifiers, `^` and `$`. Such a pattern, compiled for PatternText::lines,
// finds in a block of records a match wherever it finds one in a record of
// it, so a block it finds nothing in holds no record that matches. Anything
// else (\s, [^...], lookaround, \A, backreferences, (*VERB), inline options)
// gives false, though many such patterns would be fine too.
bool patternStaysInLine(const char* pattern);

// A pattern that matches exactly text (no NUL in it): every ASCII
// punctuation byte escaped, every other byte as it is.
std::string literalPattern(const char* text);

// The replacement for a match of the literal search, from the replacement as
// typed: the rules of SearchPattern::replacement with the match as group 0
// and no other group.
std::string literalReplacement(const char* typed, const char* match, int length);

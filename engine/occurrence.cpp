#include "engine/occurrence.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/run_state.h"
#include "engine/text_search.h"

namespace {

// What this run's search is and what it found last.
struct Occurrences {
    RecordsPattern pattern;  // compiled when this run searches by pattern
    std::string patternKey;
    bool byPattern = false;  // this run's occurrences are pattern's matches
    bool lineEnds = false;   // a search string holds a CR or a line feed
    int lastStart = -1;      // the occurrence last found, or -1
    int lastLength = 0;
    bool gaveUp = false;  // the last find gave up at the pattern's limits
    std::string replacement;
};

Occurrences search;

long findLiteral(const char* text, long length, long from)
{
    return findText(text, length, from, engine::prepared().searchstr,
                    std::strlen(engine::prepared().searchstr), engine::options().ignorecase != 0);
}

bool holdsLineEnd(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

bool isAscii(const std::string& s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Two letters beyond ASCII fold onto ASCII ones: KELVIN SIGN onto k, LATIN
// SMALL LETTER LONG S onto s. An ASCII string without k and s folds onto
// ASCII text only, as a-z folding finds it.
bool foldsOnlyAsAscii(const std::string& s)
{
    return isAscii(s) && s.find_first_of("kKsS") == std::string::npos;
}

// Whether text holds the UTF-8 sequence that starts with lead and goes on
// with rest. The lead byte alone is looked for first, as fast as the text
// can be read: it is rare in most text.
bool holdsSequence(const char* text, long length, char lead, std::string_view rest)
{
    const char* const end = text + length;
    for (const char* p = text; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, lead, static_cast<std::size_t>(end - p)));
        if (!p) return false;
        if (static_cast<std::size_t>(end - p - 1) >= rest.size() &&
            rest.compare(0, rest.size(), p + 1, rest.size()) == 0)
            return true;
    }
    return false;
}

// Whether text holds one of those two letters in UTF-8.
bool holdsOddFold(const char* text, long length)
{
    return holdsSequence(text, length, '\xE2', "\x84\xAA") || holdsSequence(text, length, '\xC5', "\xBF");
}

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The search a run on a host path makes: records are UTF-8 where they are.
bool hostRun()
{
    if (engine::options().dosnames) return false;
    const std::string& longpath = engine::params().longpath;
    return longpath.empty() ? engine::params().kvwpath[0] == '/' : longpath[0] == '/';
}

SearchSpec runSpec()
{
    SearchSpec spec;
    spec.strings.emplace_back(engine::prepared().searchstr);
    for (const std::string& s : engine::prepared().moresearch)
        if (!s.empty()) spec.strings.push_back(s);
    spec.regex = engine::options().regex != 0;
    spec.ignoreCase = engine::options().ignorecase != 0;
    spec.wholeWords = engine::options().wordregexp != 0;
    spec.utf8 = hostRun();
    return spec;
}

// Whether spec is one string the fast way finds exactly: as it stands, or
// with a-z folded where no other letter can fold onto it.
bool oneStringFast(const SearchSpec& spec)
{
    if (spec.strings.size() != 1 || spec.wholeWords) return false;
    const std::string& s = spec.strings.front();
    // The pattern never sees a record's line feed: a line feed in it (~n) can
    // never match, where the literal search would find it at a record's end.
    if (spec.regex && !(patternIsLiteral(s.c_str()) && s.find('\n') == std::string::npos)) return false;
    return !(spec.utf8 && spec.ignoreCase && !foldsOnlyAsAscii(s) && !holdsLineEnd(s));
}

}  // namespace

std::string SearchSpec::key() const
{
    // A NUL first: no pattern spells this.
    std::string out(1, '\0');
    for (const bool flag : {regex, ignoreCase, wholeWords, utf8}) out += flag ? '1' : '0';
    for (const std::string& s : strings) {
        out += '\0';
        out += s;
    }
    return out;
}

bool SearchSpec::fromKey(const std::string& key, SearchSpec& spec)
{
    if (key.size() < 5 || key[0] != '\0') return false;
    spec = SearchSpec{};
    spec.regex = key[1] == '1';
    spec.ignoreCase = key[2] == '1';
    spec.wholeWords = key[3] == '1';
    spec.utf8 = key[4] == '1';
    for (std::size_t at = 5; at < key.size();) {
        const std::size_t next = key.find('\0', at + 1);
        spec.strings.push_back(
            key.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next == std::string::npos ? key.size() : next;
    }
    return true;
}

int readyOccurrenceSearch(PatternError* error)
{
    resetOccurrenceState();
    const SearchSpec spec = runSpec();
    for (const std::string& s : spec.strings) search.lineEnds = search.lineEnds || holdsLineEnd(s);
    if (oneStringFast(spec)) return 0;
    if (search.pattern.compile(spec, error) != 0) return 1;
    search.byPattern = true;
    search.patternKey = spec.key();
    return 0;
}

bool searchingByPattern()
{
    return search.byPattern;
}

const std::string& runPattern()
{
    return search.patternKey;
}

bool searchHoldsLineEnd()
{
    return search.lineEnds;
}

// One string or pattern of a search.
struct RecordsPattern::Matcher {
    // Found byte by byte (findText): the string, upper-cased when a-z fold.
    std::string literal;
    bool foldAZ = false;
    bool byPattern = false;  // found by record (and lines) instead
    // An ASCII string in Unicode case: found byte by byte where the text
    // holds no letter that folds onto ASCII, by record where it does.
    bool oddFolds = false;
    SearchPattern record;
    SearchPattern lines;

    bool literalIn(const char* text, long length) const
    {
        return !byPattern || (oddFolds && !holdsOddFold(text, length));
    }
};

RecordsPattern::RecordsPattern() = default;
RecordsPattern::~RecordsPattern() = default;
RecordsPattern::RecordsPattern(RecordsPattern&&) noexcept = default;
RecordsPattern& RecordsPattern::operator=(RecordsPattern&&) noexcept = default;

int RecordsPattern::compile(const char* source, bool ignoreCase, PatternError* error)
{
    SearchSpec spec;
    spec.strings.emplace_back(source);
    spec.regex = true;
    spec.ignoreCase = ignoreCase;
    return compile(spec, error);
}

namespace {

// A pattern as a whole-word search compiles it: no word character just before
// or after. (\E ends a \Q the pattern left open; elsewhere it is nothing.)
std::string wholeWordsPattern(const std::string& pattern)
{
    return "(?<!\\w)(?:" + pattern + "\\E)(?!\\w)";
}

}  // namespace

int RecordsPattern::compile(const SearchSpec& spec, PatternError* error)
{
    matchers_.clear();
    wholeWords_ = spec.wholeWords;
    start_ = -1;
    length_ = 0;
    found_ = -1;
    for (const std::string& s : spec.strings) {
        Matcher m;
        const bool literal =
            !spec.regex || (patternIsLiteral(s.c_str()) && s.find('\n') == std::string::npos);
        std::string pattern = literal ? literalPattern(s.c_str()) : s;
        if (!literal) {
            // Its errors as typed, at its own offsets.
            SearchPattern check;
            if (check.compile(s.c_str(), spec.ignoreCase, error) != 0) return 1;
        }
        // UTF-8 where it tells: Unicode case, Unicode letters beside a word.
        const bool unicode =
            spec.utf8 && (spec.wholeWords || (spec.ignoreCase && !(literal && foldsOnlyAsAscii(s))));
        // A string with a line end is matched byte by byte: a pattern never sees one.
        if (literal && (holdsLineEnd(s) || !unicode)) {
            m.literal = s;
            m.foldAZ = spec.ignoreCase;
            if (m.foldAZ)
                for (char& c : m.literal)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            matchers_.push_back(std::move(m));
            continue;
        }
        const std::string source = spec.wholeWords ? wholeWordsPattern(pattern) : pattern;
        PatternChars chars = unicode ? PatternChars::utf8 : PatternChars::bytes;
        const bool several = spec.strings.size() > 1;
        if (m.record.compile(source.c_str(), spec.ignoreCase, nullptr, PatternText::record, chars, several) !=
            0) {
            // Not UTF-8 itself: its bytes as they are, a-z folded.
            chars = PatternChars::bytes;
            if (m.record.compile(source.c_str(), spec.ignoreCase, error, PatternText::record, chars,
                                 several) != 0)
                return 1;
        }
        m.byPattern = true;
        if (literal && !spec.wholeWords && chars == PatternChars::utf8 && isAscii(s)) {
            m.oddFolds = true;
            m.literal = s;
            m.foldAZ = spec.ignoreCase;
            for (char& c : m.literal)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        // Many records at once by the pattern itself, without the word edges:
        // it finds at least where the whole-word pattern does.
        if (patternStaysInLine(pattern.c_str()))
            m.lines.compile(pattern.c_str(), spec.ignoreCase, nullptr, PatternText::lines, chars);
        matchers_.push_back(std::move(m));
    }
    return 0;
}

PatternFind RecordsPattern::find(const char* record, int length, int from)
{
    // Several strings look in a window after from that doubles until one of
    // them is found in it: each looks no further than the best start so far,
    // so a record's occurrences cost no more than a reading of it, however
    // long the record and however many the occurrences of one string while
    // another has none.
    const bool windowed = matchers_.size() > 1 || std::any_of(matchers_.begin(), matchers_.end(),
                                                              [](const Matcher& m) { return m.oddFolds; });
    for (long window = 4096;; window *= 2) {
        const bool wholeRecord = !windowed || from + window >= length;
        const int last = wholeRecord ? length : static_cast<int>(from + window);  // the last start looked at
        const PatternFind found = findStartingBy(record, length, from, last);
        if (found != PatternFind::none || wholeRecord) return found;
    }
}

PatternFind RecordsPattern::findStartingBy(const char* record, int length, int from, int last)
{
    start_ = -1;
    length_ = 0;
    found_ = -1;
    byLiteral_ = false;
    bool gaveUp = false;
    for (std::size_t i = 0; i < matchers_.size(); ++i) {
        Matcher& m = matchers_[i];
        // No later start can win: the leftmost one so far, or the window's end.
        const int bound = start_ >= 0 ? start_ : last;
        int at = -1;
        int size = 0;
        // An occurrence by Unicode case starting by bound holds its odd letter
        // within three bytes a character of it.
        const long foldsSeen =
            std::min<long>(length, static_cast<long>(bound) + 3 * static_cast<long>(m.literal.size()));
        const bool byLiteral = !m.byPattern || (m.oddFolds && !holdsOddFold(record + from, foldsSeen - from));
        if (byLiteral) {
            size = static_cast<int>(m.literal.size());
            const long within = std::min<long>(length, static_cast<long>(bound) + size);
            for (long f = from;; f = at + 1) {
                at = static_cast<int>(
                    findText(record, within, f, m.literal.data(), m.literal.size(), m.foldAZ));
                if (at < 0 || !wholeWords_) break;
                const bool wordBefore = at > 0 && isWordByte(record[at - 1]);
                const bool wordAfter = at + size < length && isWordByte(record[at + size]);
                if (!wordBefore && !wordAfter) break;
            }
        } else {
            // One matcher alone finds its own next occurrence, wherever it is.
            const PatternFind found = m.record.find(record, length, from, matchers_.size() > 1 ? bound : -1);
            if (found == PatternFind::tooComplex) gaveUp = true;
            if (found != PatternFind::found) continue;
            at = m.record.start();
            size = m.record.length();
        }
        if (at < 0) continue;
        // The leftmost; of those at one place, the longest; of those, the first given.
        if (start_ < 0 || at < start_ || (at == start_ && size > length_)) {
            start_ = at;
            length_ = size;
            found_ = static_cast<int>(i);
            byLiteral_ = byLiteral;
        }
    }
    // A record one pattern gave up on is not judged, whatever the others found.
    if (gaveUp) {
        start_ = -1;
        length_ = 0;
        found_ = -1;
        return PatternFind::tooComplex;
    }
    return start_ >= 0 ? PatternFind::found : PatternFind::none;
}

std::string RecordsPattern::replacement(const char* typed, const char* record) const
{
    if (found_ < 0) return literalReplacement(typed, record, 0);
    const Matcher& m = matchers_[static_cast<std::size_t>(found_)];
    // A string's match is where find() left it; a pattern's as its match data holds it.
    if (byLiteral_ || !m.byPattern) return literalReplacement(typed, record + start_, length_);
    return m.record.replacement(typed, record);
}

long RecordsPattern::firstPossible(const char* block, long length)
{
    long first = -1;
    const auto take = [&first](long at) {
        if (at >= 0 && (first < 0 || at < first)) first = at;
    };
    for (Matcher& m : matchers_) {
        const long before = first < 0 ? length : first;  // nothing later counts
        if (m.literalIn(block, before)) {
            take(findText(block, before, 0, m.literal.data(), m.literal.size(), m.foldAZ));
            continue;
        }
        if (m.lines.compiled()) {
            switch (m.lines.find(block, static_cast<int>(before), 0)) {
            case PatternFind::found: take(m.lines.start()); continue;
            case PatternFind::none: continue;
            case PatternFind::tooComplex: break;  // the records are judged one by one
            }
        }
        // Record by record, as the reading would give them.
        const char* const end = block + before;
        for (const char* line = block; line < end;) {
            const char* lf =
                static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
            if (!lf) {
                take(line - block);  // not a whole record: read as one to judge it
                break;
            }
            int text = static_cast<int>(lf - line);
            if (text > 0 && line[text - 1] == '\r') --text;
            // A record the pattern gives up on is left to the reading, which says so.
            if (m.record.find(line, text, 0) != PatternFind::none) {
                take(line - block);
                break;
            }
            line = lf + 1;
        }
    }
    return first;
}

int findOccurrence(const char* record, int length, int from)
{
    search.gaveUp = false;
    if (!search.byPattern) {
        search.lastStart = static_cast<int>(findLiteral(record, length, from));
        search.lastLength = static_cast<int>(std::strlen(engine::prepared().searchstr));
        return search.lastStart;
    }
    const PatternFind found = search.pattern.find(record, length, from);
    search.gaveUp = found == PatternFind::tooComplex;
    search.lastStart = found == PatternFind::found ? search.pattern.start() : -1;
    search.lastLength = found == PatternFind::found ? search.pattern.length() : 0;
    return search.lastStart;
}

int occurrenceLength()
{
    return search.lastLength;
}

bool occurrenceGaveUp()
{
    return search.gaveUp;
}

long firstPossibleOccurrence(const char* block, long length)
{
    if (!search.byPattern) return findLiteral(block, length, 0);
    return search.pattern.firstPossible(block, length);
}

const std::string& takeReplacement(const char* record)
{
    if (!engine::options().regex)
        search.replacement = engine::prepared().repstr;
    else if (search.byPattern)
        search.replacement = search.pattern.replacement(engine::prepared().repstr, record);
    else
        search.replacement =
            literalReplacement(engine::prepared().repstr, record + search.lastStart, search.lastLength);
    return search.replacement;
}

const std::string& replacementText()
{
    return search.replacement;
}

void resetOccurrenceState()
{
    search = Occurrences{};
}

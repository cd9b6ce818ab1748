#include "engine/occurrence.h"

#include <cstring>

#include "engine/run_state.h"
#include "engine/text_search.h"

namespace {

// What this run's search is and what it found last.
struct Occurrences {
    RecordsPattern pattern;  // compiled when this run searches by pattern
    std::string patternSource;
    bool byPattern = false;  // this run's occurrences are pattern's matches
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

}  // namespace

int readyOccurrenceSearch(PatternError* error)
{
    resetOccurrenceState();
    // The pattern never sees a record's line feed: a line feed in it (~n) can
    // never match, where the literal search would find it at a record's end.
    if (!engine::options().regex ||
        (patternIsLiteral(engine::prepared().searchstr) && !std::strchr(engine::prepared().searchstr, '\n')))
        return 0;
    if (search.pattern.compile(engine::prepared().searchstr, engine::options().ignorecase != 0, error) != 0)
        return 1;
    search.byPattern = true;
    search.patternSource = engine::prepared().searchstr;
    return 0;
}

bool searchingByPattern()
{
    return search.byPattern;
}

const std::string& runPattern()
{
    return search.patternSource;
}

int RecordsPattern::compile(const char* source, bool ignoreCase, PatternError* error)
{
    lines_ = SearchPattern();
    if (record_.compile(source, ignoreCase, error) != 0) return 1;
    if (patternStaysInLine(source)) lines_.compile(source, ignoreCase, nullptr, PatternText::lines);
    return 0;
}

long RecordsPattern::firstPossible(const char* block, long length)
{
    if (lines_.compiled()) {
        switch (lines_.find(block, static_cast<int>(length), 0)) {
        case PatternFind::found: return lines_.start();
        case PatternFind::none: return -1;
        case PatternFind::tooComplex: return 0;  // the records are judged one by one
        }
    }
    // Record by record, as the reading would give them.
    const char* const end = block + length;
    for (const char* line = block; line < end;) {
        const char* lf =
            static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        if (!lf) return line - block;  // not a whole record: read as one to judge it
        int text = static_cast<int>(lf - line);
        if (text > 0 && line[text - 1] == '\r') --text;
        // A record the pattern gives up on is left to the reading, which says so.
        if (record_.find(line, text, 0) != PatternFind::none) return line - block;
        line = lf + 1;
    }
    return -1;
}

int findOccurrence(const char* record, int length, int from)
{
    search.gaveUp = false;
    if (!search.byPattern) {
        search.lastStart = static_cast<int>(findLiteral(record, length, from));
        search.lastLength = static_cast<int>(std::strlen(engine::prepared().searchstr));
        return search.lastStart;
    }
    SearchPattern& matcher = search.pattern.record();
    const PatternFind found = matcher.find(record, length, from);
    search.gaveUp = found == PatternFind::tooComplex;
    search.lastStart = found == PatternFind::found ? matcher.start() : -1;
    search.lastLength = found == PatternFind::found ? matcher.length() : 0;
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
        search.replacement = search.pattern.record().replacement(engine::prepared().repstr, record);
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

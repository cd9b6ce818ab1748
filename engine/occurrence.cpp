#include "engine/occurrence.h"

#include <cstring>

#include "engine/search_run.h"
#include "engine/text_search.h"

namespace {

SearchPattern pattern;   // compiled when this run searches by pattern
SearchPattern inLines;   // the same, for blocks of records, when it can be (patternStaysInLine)
bool byPattern = false;  // this run's occurrences are pattern's matches
int lastStart = -1;      // the occurrence last found, or -1
int lastLength = 0;
bool gaveUp = false;  // the last find gave up at the pattern's limits
std::string replacement;

long findLiteral(const char* text, long length, long from)
{
    return findText(text, length, from, searchstr, std::strlen(searchstr), ignorecase != 0);
}

}  // namespace

int readyOccurrenceSearch(PatternError* error)
{
    resetOccurrenceState();
    // The pattern never sees a record's line feed: a line feed in it (~n) can
    // never match, where the literal search would find it at a record's end.
    if (!regex || (patternIsLiteral(searchstr) && !std::strchr(searchstr, '\n'))) return 0;
    if (pattern.compile(searchstr, ignorecase != 0, error) != 0) return 1;
    byPattern = true;
    if (patternStaysInLine(searchstr))
        inLines.compile(searchstr, ignorecase != 0, nullptr, PatternText::lines);
    return 0;
}

bool searchingByPattern()
{
    return byPattern;
}

int findOccurrence(const char* record, int length, int from)
{
    gaveUp = false;
    if (!byPattern) {
        lastStart = static_cast<int>(findLiteral(record, length, from));
        lastLength = static_cast<int>(std::strlen(searchstr));
        return lastStart;
    }
    const PatternFind found = pattern.find(record, length, from);
    gaveUp = found == PatternFind::tooComplex;
    lastStart = found == PatternFind::found ? pattern.start() : -1;
    lastLength = found == PatternFind::found ? pattern.length() : 0;
    return lastStart;
}

int occurrenceLength()
{
    return lastLength;
}

bool occurrenceGaveUp()
{
    return gaveUp;
}

long firstPossibleOccurrence(const char* block, long length)
{
    if (!byPattern) return findLiteral(block, length, 0);
    if (inLines.compiled()) {
        switch (inLines.find(block, static_cast<int>(length), 0)) {
        case PatternFind::found: return inLines.start();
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
        if (pattern.find(line, text, 0) != PatternFind::none) return line - block;
        line = lf + 1;
    }
    return -1;
}

const std::string& takeReplacement(const char* record)
{
    if (!regex)
        replacement = repstr;
    else if (byPattern)
        replacement = pattern.replacement(repstr, record);
    else
        replacement = literalReplacement(repstr, record + lastStart, lastLength);
    return replacement;
}

const std::string& replacementText()
{
    return replacement;
}

void resetOccurrenceState()
{
    pattern = SearchPattern();
    inLines = SearchPattern();
    byPattern = false;
    lastStart = -1;
    lastLength = 0;
    gaveUp = false;
    replacement.clear();
}

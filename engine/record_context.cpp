/*
 * Lists the records around a match: those just before it, a "--" line where records were skipped,
 * and those just after it. One file-wide state carries this from record to record, so it has to be
 * reset before a new file is scanned. A record that does not match is either listed at once, as
 * the tail of an earlier match, or kept in a short queue. A match first empties that queue into
 * the list and, once noted as listed, starts a new tail. Steps returned from here carry a refusal
 * by the list back to the caller as a stop of the walk.
 */
#include "engine/record_context.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "engine/display_piece.h"
#include "engine/occurrence.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/settings.h"
#include "engine/shown_name.h"

using engine::LineSource;
using engine::Step;
using engine::StopReason;

namespace {

// A record passed over that may yet be listed before a match.
struct KeptRecord {
    std::string text;
    long line = 0;
    long long offset = -1;
};

struct Context {
    std::deque<KeptRecord> kept;
    long lastListed = 0;  // number of the last record listed (0: none yet in this file)
    long afterLeft = 0;   // records still to list after the last match
};

Context context;

// The record's text as the file holds it, its line feed only when it has one.
std::string textOf(const engine::ScanRecord& record)
{
    return record.lineFeedAdded ? record.rec.substr(0, record.rec.size() - 1) : record.rec;
}

engine::LineSourcePtr sourceOf(const std::string& file, const KeptRecord& record, LineSource::Role role)
{
    auto source = std::make_shared<LineSource>();
    source->role = role;
    source->file = file;
    source->line = record.line;
    source->offset = record.offset;
    source->text = record.text;
    return source;
}

// One record around a match: in the data colour, nothing highlighted.
Step listContext(const std::string& file, const KeptRecord& record)
{
    std::string shown = displayPiece(record.text);
    char* text = shown.data();
    const LineResult listed = addline(text, engine::settings().dataLineColor, -1, -1, -1, -1,
                                      sourceOf(file, record, LineSource::Role::context));
    context.lastListed = record.line;
    return listed == lineRefused ? Step::stopWalk(StopReason::listRefused) : Step::goOn();
}

KeptRecord keptFrom(const engine::ScanRecord& record, long long offset)
{
    return {textOf(record), record.recno, offset};
}

}  // namespace

bool engine::listsContext()
{
    return options().context && !options().names && !options().count && flags().searching;
}

void engine::beginContext()
{
    // Record numbers are compared within one file only: a last listed number left from the file
    // before would give a false gap or hide a real one.
    context = Context{};
}

Step engine::contextRecord(const ScanRecord& record, long long offset)
{
    // A record listed here is not queued as well, or the next match would list it a second time.
    if (context.afterLeft > 0) {
        --context.afterLeft;
        return listContext(shownName(record.mfile.spec), keptFrom(record, offset));
    }
    if (options().beforeContext <= 0) return Step::goOn();
    context.kept.push_back(keptFrom(record, offset));
    // With beforeContext 2, records 5, 6 and 7 leave 6 and 7 queued, so memory stays bounded
    // however far apart matches are.
    if (static_cast<long>(context.kept.size()) > options().beforeContext) context.kept.pop_front();
    return Step::goOn();
}

Step engine::beforeMatch(const ScanRecord& record)
{
    if (const Step heading = listHeading(record); !heading.goesOn()) return heading;
    const long first = context.kept.empty() ? record.recno : context.kept.front().line;
    // With record 10 listed last and 13 and 14 queued before a match at 15, first is 13, more than
    // 11, so "--" is listed. With 11 queued first, the records adjoin and no gap is shown.
    if (context.lastListed > 0 && first > context.lastListed + 1) {
        auto gap = std::make_shared<LineSource>();
        gap->role = LineSource::Role::gap;
        gap->file = shownName(record.mfile.spec);
        gap->line = first;
        char text[] = "--";
        if (addline(text, settings().infoColor, -1, -1, -1, -1, std::move(gap)) == lineRefused)
            return Step::stopWalk(StopReason::listRefused);
    }
    const std::string file = shownName(record.mfile.spec);
    while (!context.kept.empty()) {
        if (const Step listed = listContext(file, context.kept.front()); !listed.goesOn()) return listed;
        // Dropped only after listing, since listContext works on a reference to the queue's front.
        context.kept.pop_front();
    }
    return Step::goOn();
}

void engine::afterMatch(const ScanRecord& record)
{
    context.lastListed = record.recno;
    // Set, not added to: with afterContext 3, matches at 10 and 12 list context up to 15.
    context.afterLeft = options().afterContext;
}

bool engine::afterContextLeft()
{
    return context.afterLeft > 0;
}

engine::LineSourcePtr engine::describeRecord(const ScanRecord& record, long long offset,
                                             LineSource::Role role)
{
    auto source = std::make_shared<LineSource>();
    source->role = role;
    source->file = shownName(record.mfile.spec);
    source->line = record.recno;
    source->offset = offset;
    source->text = textOf(record);
    const int length = static_cast<int>(record.rec.size());
    for (int from = 0; from < length;) {
        const int at = findOccurrence(record.rec.data(), length, from);
        if (at < 0) break;
        const int found = occurrenceLength();
        // A line feed the text's last line was given is no byte of the file.
        const int textEnd = static_cast<int>(source->text.size());
        // With a line feed added to "ab", an occurrence at 1 of length 2 is cut to the span 1 to
        // 2.
        source->spans.push_back({std::min(at, textEnd), std::min(at + found, textEnd)});
        // An empty occurrence still moves on by one, or the loop would never end.
        from = at + (found > 0 ? found : 1);
    }
    // Record editing goes on from the first occurrence.
    if (record.matchp >= 0) findOccurrence(record.rec.data(), length, 0);
    return source;
}

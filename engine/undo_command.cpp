#include "engine/undo_command.h"

#include <cstdio>
#include <ctime>

#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/search_run.h"
#include "engine/settings.h"
#include "engine/undo_restore.h"
#include "engine/undo_runs.h"
#include "engine/undo_store.h"

using undo_format::Tag;

namespace {

// Lists a line; false when the list refused it (the out-of-memory stop has run).
bool say(const std::string& text)
{
    return infoline(text.c_str()) == lineListed;
}

bool heading(const std::string& text)
{
    std::string line = text;
    return addline(line.data(), engine::settings().fileNameColor, -1, -1, -1, -1) == lineListed;
}

std::string timeText(long long seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// "1 file", "3 files": a count with the word that fits it.
std::string countOf(long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string quotedText(const std::string& text)
{
    return "\"" + text + "\"";
}

// What the run did, in a few words.
std::string runText(const UndoRunInfo& info)
{
    std::string what = info.path + "  ";
    if (info.deleting)
        what += "delete " + quotedText(info.search);
    else
        what += "replace " + quotedText(info.search) + " with " + quotedText(info.replacement);
    return what;
}

// What a kept run changed, for its line in the list: the strings replaced
// (records deleted); a run moved over from an earlier program's record,
// which kept no strings, its changed records.
std::string whatItChanged(const UndoRunRecord& run)
{
    if (run.movedOver) return countOf(run.changes(), "change", "changes");
    if (run.info.deleting) return countOf(run.replaced(), "record", "records") + " deleted";
    return countOf(run.replaced(), "string", "strings") + " replaced";
}

// The kept runs as far as an undo of the run numbered which (0: the last one
// not taken back) needs them, newest first.
std::vector<UndoRunRecord> runsUpTo(int which)
{
    if (which > 0)
        return keptUndoRuns([which, seen = 0](const UndoRunRecord&) mutable { return ++seen == which; });
    return keptUndoRuns([](const UndoRunRecord& run) { return !run.takenBack && !run.busy; });
}

// The run an undo of which takes back, by its number (0: the last one not
// taken back and not going on); nullptr when there is none.
const UndoRunRecord* chosenRun(const std::vector<UndoRunRecord>& runs, int which)
{
    if (which > 0)
        return which <= static_cast<int>(runs.size()) ? &runs[static_cast<std::size_t>(which - 1)] : nullptr;
    for (const UndoRunRecord& run : runs)
        if (!run.takenBack && !run.busy) return &run;
    return nullptr;
}

// Marks the run's record: stored on the disk before the next step. 0 or -1.
int mark(const UndoRunRecord& run, Tag tag, const std::string& payload)
{
    return undo_store::storeEntries(run.sequence, {{tag, payload}}, true);
}

// Takes back the run whose lock is held; lists every file.
UndoResult undoRun(UndoRunRecord& run, bool test)
{
    if (!heading("**** Undo of the run of " + timeText(run.info.time) + " ****") ||
        !say(' ' + runText(run.info)))
        return undoIncomplete;
    if (!run.canBeUndone()) {
        say(run.tooLarge ? " This run cannot be undone: its record would have passed 1 GB"
                         : " This run cannot be undone: its record could not be written");
        return undoIncomplete;
    }
    if (run.filesToRestore() == 0) {
        say("Nothing to undo.");
        return undoNothing;
    }
    if (!test) {
        if (const std::string problem = journalProblemOnce(); !problem.empty() && !say(" " + problem))
            return undoIncomplete;
    }
    long restored = 0, left = 0;
    for (const UndoFileRecord& file : run.files) {
        if (!file.toRestore()) continue;
        footmsg(("Restoring " + file.shown).c_str());
        const RestoreResult result = restoreUndoFile(run.sequence, file, run.info.folder, test);
        std::string line;
        switch (result.outcome) {
        case RestoreOutcome::restored: line = (test ? " Would restore " : " Restored ") + file.shown; break;
        case RestoreOutcome::asBefore: line = " " + file.shown + " is as it was before the run"; break;
        case RestoreOutcome::changedSince: line = " Not restored " + file.shown + ": changed since"; break;
        case RestoreOutcome::outside:
            line = " Not restored " + file.shown + ": it lies outside the run's folder";
            break;
        case RestoreOutcome::failed: line = " Unable to restore " + file.shown + ": " + result.why; break;
        }
        const bool done =
            result.outcome == RestoreOutcome::restored || result.outcome == RestoreOutcome::asBefore;
        (done ? restored : left) += 1;
        if (done && !test) {
            mark(run, Tag::restored, undo_format::Fields().u32(file.number).bytes());
        }
        if (!say(line)) return undoIncomplete;
    }
    // A run none of whose files could be restored has not been taken back.
    if (!test && restored > 0) mark(run, Tag::takenBack, "");
    char line[lineRoom];
    std::snprintf(line, sizeof line,
                  test ? "-- %4ld %s would have been restored. TEST MODE --" : "-- %4ld %s restored. --",
                  restored, restored == 1 ? "file" : "files");
    if (!say(line)) return undoIncomplete;
    if (left > 0) {
        std::snprintf(line, sizeof line, "-- %4ld %s not restored. --", left, left == 1 ? "file" : "files");
        if (!say(line)) return undoIncomplete;
    }
    return left > 0 ? undoIncomplete : undoAllRestored;
}

UndoResult undoChosen(int which, bool test)
{
    const std::vector<UndoRunRecord> runs = runsUpTo(which);
    // A record passed by as not private is named before anything is done.
    if (listRecoveryReport() == lineRefused) return undoIncomplete;
    const UndoRunRecord* chosen = chosenRun(runs, which);
    if (!chosen) {
        say(which > 0 ? "Nothing to undo: " + countOf(static_cast<long>(runs.size()), "run is", "runs are") +
                            " kept."
                      : "Nothing to undo.");
        return undoNothing;
    }
    // The record is read again under the run's lock: no other undo of it,
    // and no run still writing it, can go on beside this one.
    dos::HostFile lock;
    UndoRunRecord run;
    if (!undo_store::lockRun(chosen->sequence, lock) || !undo_store::readRun(chosen->sequence, run)) {
        say(" The run of " + timeText(chosen->info.time) + " is going on: it cannot be undone now");
        return undoIncomplete;
    }
    return undoRun(run, test);
}

}  // namespace

UndoResult undoBegin(int which, bool test)
{
    openRunOutput();
    uiPort().enterOverwrite();
    // What the start found of an interrupted update (a killed undo's among
    // them) comes first, as in a run's list.
    const UndoResult result = listRecoveryReport() == lineRefused ? undoIncomplete : undoChosen(which, test);
    endJournal();
    uiPort().exitOverwrite();
    closeRunOutput();
    return result;
}

UndoableRun undoableRun()
{
    const std::vector<UndoRunRecord> runs = runsUpTo(0);
    const UndoRunRecord* last = chosenRun(runs, 0);
    UndoableRun run;
    if (!last || !last->canBeUndone()) return run;
    run.time = last->info.time;
    run.deleting = last->info.deleting;
    run.records = last->changes();
    run.replaced = last->replaced();
    run.movedOver = last->movedOver;
    run.files = last->filesToRestore();
    return run;
}

long undoableFiles()
{
    return undoableRun().files;
}

std::string undoQuestion(const UndoableRun& run)
{
    // A record file of an earlier program kept the records changed, not the strings replaced in them.
    std::string what;
    if (run.movedOver)
        what = (run.deleting ? "deleted " : "changed ") + countOf(run.records, "record", "records");
    else if (run.deleting)
        what = "deleted " + countOf(run.replaced, "record", "records");
    else
        what = "replaced " + countOf(run.replaced, "string", "strings");
    return "Undo the run of " + timeText(run.time) + " that " + what + " in " +
           countOf(run.files, "file", "files") + "?";
}

namespace {

// One kept run's line of the list, numbered as undoBegin takes the number.
std::string keptRunLine(int number, const UndoRunRecord& run)
{
    std::string line = (number < 10 ? "  " : " ") + std::to_string(number) + "  " + timeText(run.info.time) +
                       "  " + runText(run.info) + "  " + countOf(run.filesChanged(), "file", "files") + ", " +
                       whatItChanged(run);
    if (!run.canBeUndone())
        line += ", cannot be undone";
    else if (run.busy)
        line += ", going on";
    else if (run.takenBack)
        line += run.filesToRestore() > 0
                    ? ", taken back but " + countOf(run.filesToRestore(), "file", "files") + " not restored"
                    : ", taken back";
    return line;
}

}  // namespace

std::vector<std::string> keptRunLines()
{
    std::vector<std::string> lines;
    int number = 0;
    for (const UndoRunRecord& run : keptUndoRuns()) lines.push_back(keptRunLine(++number, run));
    return lines;
}

UndoResult undoRunsList()
{
    openRunOutput();
    std::vector<std::string> unusable;
    const std::vector<UndoRunRecord> runs = keptUndoRuns({}, &unusable);
    int number = 0;
    for (const UndoRunRecord& run : runs)
        if (!say(keptRunLine(++number, run))) break;
    if (runs.empty()) say("No runs kept.");
    // What could not be listed, and what a killed run's start found, after the list.
    bool named = listRecoveryReport() == lineListed;
    for (const std::string& line : unusable) named = named && say(line);
    closeRunOutput();
    if (!unusable.empty() || !named) return undoIncomplete;
    return runs.empty() ? undoNothing : undoAllRestored;
}

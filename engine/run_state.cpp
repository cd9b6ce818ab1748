/*
 * Keeps one process-wide record of a run's request, prepared strings, flags, stop marks and
 * counters, which callers reach through references and small setters. prepareStrings() fills the
 * prepared strings from the typed ones, and optionResolve() then reads the prepared replacement to
 * settle the kind of run, so they must go in that order. Clearing the stop, restarting the
 * counters and resetting everything are separate steps.
 */
#include "engine/run_state.h"

#include <cstdio>
#include <cstring>

#include "utils/psstr.h"

namespace engine {

namespace {

struct RunState {
    RunRequest request;
    Prepared prepared;
    RunFlags flags;
    bool stopped = false;
    bool stoppedByUser = false;
    RunCounters counters;
    bool recoveryFailed = false;  // not the run's: the process's, until a reset
};

RunState run;

// One pair of enclosing double quotes is how a user keeps trailing blanks.
void unquote(char* s)
{
    const std::size_t n = std::strlen(s);
    if (n == 0 || s[0] != '"' || s[n - 1] != '"') return;
    // A lone quote is both first and last here, and n - 2 would wrap around below zero.
    if (n == 1) {
        s[0] = 0;
        return;
    }
    std::memmove(s, s + 1, n - 2);
    s[n - 2] = 0;
}

void translateEscapes(char* s)
{
    escseq(s, "~b", 7);
    escseq(s, "~e", 27);
    escseq(s, "~f", 12);
    escseq(s, "~n", 10);
    escseq(s, "~r", 13);
    escseq(s, "~t", 9);
    // The tilde pair goes last, so that a tilde it yields cannot start one of the escapes above.
    escseq(s, "~~", 126);
}

}  // namespace

RunRequest& runRequest()
{
    return run.request;
}

const Params& params()
{
    return run.request.params;
}

const Options& options()
{
    return run.request.options;
}

const Prepared& prepared()
{
    return run.prepared;
}

const RunFlags& flags()
{
    return run.flags;
}

const RunCounters& counters()
{
    return run.counters;
}

void prepareStrings()
{
    std::strcpy(run.prepared.searchstr, run.request.params.kvwsearch);
    std::strcpy(run.prepared.repstr, run.request.params.kvwrep);
    for (char* s : {run.prepared.searchstr, run.prepared.repstr}) {
        // Blanks go first, so that a closing quote is the last character when unquote() looks for
        // it.
        unpad(s, ' ');
        unquote(s);
        translateEscapes(s);
    }
    run.prepared.moresearch.clear();
    for (const std::string& typed : run.request.params.moresearch) {
        char s[searchRoom];
        // Cuts an entry to searchRoom - 1 characters, since these strings have no fixed length.
        std::snprintf(s, sizeof s, "%s", typed.c_str());
        unpad(s, ' ');
        unquote(s);
        translateEscapes(s);
        run.prepared.moresearch.emplace_back(s);
    }
}

void upperCaseSearch()
{
    for (char* s = run.prepared.searchstr; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

void trimTypedPath()
{
    nopad(run.request.params.kvwpath, ' ');
}

void optionResolve()
{
    Options& options = run.request.options;
    RunFlags& flags = run.flags;
    // Deleting wins over a replacement string. With a replacement, y = 1 and testmode = 1, the
    // result is replacing 1, prompt 0, changefile 0.
    flags.replacing = run.prepared.repstr[0] ? 1 : 0;
    if (options.deleting) flags.replacing = 0;
    if (flags.replacing || options.deleting) {
        flags.searching = 0;
        flags.prompt = options.y ? 0 : 1;
        flags.changefile = options.testmode ? 0 : 1;
    } else {
        flags.searching = 1;
        flags.prompt = 0;
        flags.changefile = 0;
        options.y = 0;
        options.testmode = 0;
    }
    if (options.names) options.count = 0;
    // Listing names or counts turns even a deleting run into a listing. The options are cleared in
    // the request itself, so they stay off until set again.
    if (options.names || options.count) {
        run.counters.nameshit = 0;
        options.deleting = flags.replacing = flags.prompt = options.testmode = flags.changefile = 0;
        flags.searching = 1;
    }
}

void setHostRules(bool host)
{
    run.flags.hostrules = host ? 1 : 0;
}

void stopRun()
{
    run.stopped = true;
}

bool runStopped()
{
    return run.stopped;
}

void clearStop()
{
    run.stopped = false;
    run.stoppedByUser = false;
}

void stopByUser()
{
    // Leaves stopped alone: runStopped() does not report a user's stop.
    run.stoppedByUser = true;
}

bool stoppedByUser()
{
    return run.stoppedByUser;
}

void noteRecoveryFailed()
{
    run.recoveryFailed = true;
}

bool recoveryFailed()
{
    return run.recoveryFailed;
}

void beginCounting()
{
    run.counters = RunCounters{};
}

void countFile()
{
    ++run.counters.files;
}

void countNameHit()
{
    ++run.counters.nameshit;
}

void countSkippedFolder()
{
    ++run.counters.skippeddirs;
}

void countHit()
{
    ++run.counters.runhits;
}

void countNotUpdated()
{
    ++run.counters.notupdated;
}

void countCutShort()
{
    ++run.counters.cutshort;
}

void countUnreadFile()
{
    ++run.counters.unreadfiles;
}

void countGaveUpFile()
{
    ++run.counters.gaveupfiles;
}

void resetRunState()
{
    run = RunState{};
}

}  // namespace engine

void escseq(char* s, const char* seq, char to)
{
    char* at = s;
    while ((at = std::strstr(at, seq)) != nullptr) {
        *at = to;
        std::memmove(at + 1, at + 2, std::strlen(at + 2) + 1);
        // Steps past the new character, so that ~~~ becomes ~~ and not a single tilde.
        ++at;
    }
}

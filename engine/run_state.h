// What a search run is asked to do and what it has found so far: the typed
// parameters, the user options, the run flags derived from them, the prepared
// strings, the stop and the counters.
//
// This unit owns that state; every other engine unit only reads it through the
// functions below. The front ends and the settings fill in the request between
// runs (runRequest()); a run prepares it once at its start (prepareStrings,
// optionResolve) and then only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/drives.h"

// The typed path holds a DOS path; the search and replacement strings, typed
// and prepared, up to maxSearchText characters.
constexpr int pathRoom = dos::maxPath + 1;
constexpr int maxSearchText = 512;
constexpr int searchRoom = maxSearchText + 1;

// How deep a walk goes below its start directory.
constexpr int maxWalkDepth = 16;
// A current directory's full DOS name and its NUL; a subdirectory's name is never longer.
constexpr int dirRoom = dos::maxCurrentDir + 1;

namespace engine {

// Search parameters as typed.
struct Params {
    char kvwpath[pathRoom] = "*.*";   // path and file pattern
    char kvwsearch[searchRoom] = "";  // search string
    char kvwrep[searchRoom] = "";     // replacement string
    // A path given where kvwpath has no room for it (the console's PATH, a host
    // path of any length): a run searches it instead of kvwpath when not empty.
    std::string longpath;
    // Further search strings, typed as kvwsearch is: a record matches when it
    // holds kvwsearch or any of them.
    std::vector<std::string> moresearch;
    // Further paths, typed as longpath is, searched after the first in the
    // order given, as one run: one summary, one record for undo.
    std::vector<std::string> morepaths;
    // The -g globs, in their order: which names below the folder a run searches.
    std::vector<std::string> globs;
};

// User options. 16-bit flags holding 0 or 1, kept between runs.
struct Options {
    std::int16_t ignorecase = 0;  // match regardless of the case of a-z
    std::int16_t deleting = 0;    // delete matching records
    std::int16_t y = 0;           // act on every match without asking
    std::int16_t testmode = 0;    // report what would change, change nothing
    std::int16_t recurse = 0;     // walk the subdirectories too
    std::int16_t names = 0;       // list only the names of files that match
    // With names: list the files looked through that hold no match instead.
    std::int16_t withoutMatch = 0;
    // List each file's name and its number of matching records, as NAME:N (not with names).
    std::int16_t count = 0;
    // At most this many matching records listed, or changes made, in each file (0: no limit).
    long maxCount = 0;
    // Records listed before and after each matching one (a listing run's context).
    long beforeContext = 0;
    long afterContext = 0;
    // Context was asked for (also of 0 records): groups that do not touch are parted by "--".
    std::int16_t context = 0;
    // Each record line, heading and file summary carries its LineSource (line_source.h).
    std::int16_t describe = 0;
    std::int16_t regex = 0;  // the search string is a regular expression
    // An occurrence starts and ends at a word's edge (not beside a letter, digit or _).
    std::int16_t wordregexp = 0;
    // Files and folders are named by their DOS names (1) instead of their host paths (0).
    std::int16_t dosnames = 0;
    // Host runs: dot-named files and folders are searched too (1) instead of skipped (0).
    std::int16_t hidden = 0;
    // At most this many levels below the start folder are searched (its own
    // files are level 1; 0 searches nothing); -1 for no limit.
    long maxDepth = -1;
    // A host path's files that hold NUL bytes are searched and changed as text too.
    std::int16_t binary = 0;
    // The desktop's pane and printout start each record with its line number.
    std::int16_t lineNumbers = 0;
    // A host run searches what the ignore files (.gitignore, .ignore, ...) exclude too.
    std::int16_t noignore = 0;
};

// What the next run is to do: the one value a front end sets up.
struct RunRequest {
    Params params;
    Options options;
};

// The prepared strings a run matches and inserts (prepareStrings).
struct Prepared {
    char searchstr[searchRoom] = "";
    char repstr[searchRoom] = "";
    std::vector<std::string> moresearch;  // the further search strings, prepared as searchstr
};

// Run flags, derived from the options by optionResolve().
struct RunFlags {
    std::int16_t replacing = 0;   // this run replaces the search string
    std::int16_t searching = 0;   // this run only lists
    std::int16_t prompt = 1;      // ask before each change
    std::int16_t changefile = 0;  // this run rewrites files
    // The path was typed as a host path: lines of any length, binary files told apart.
    std::int16_t hostrules = 0;
};

// What this run has met so far; wide enough for any tree.
struct RunCounters {
    long files = 0;        // files opened or tried
    long nameshit = 0;     // files a names-only run listed (held the search string, or with
                           // withoutMatch did not)
    long skippeddirs = 0;  // folders that could not be searched (" Cannot search ...")
    long runhits = 0;      // matching records handed to record editing, all files
    long notupdated = 0;   // files that should have been updated and were not
    long cutshort = 0;     // files whose scan ended at a line too long to be a record
    long unreadfiles = 0;  // files that could not be opened, or read to their end
    long gaveupfiles = 0;  // files with a record the search pattern gave up on
};

// The request the next run carries out, for the front ends and the settings to
// fill in between runs.
RunRequest& runRequest();
// The same, as a run reads it.
const Params& params();
const Options& options();

const Prepared& prepared();
const RunFlags& flags();
const RunCounters& counters();

// Prepares the strings a run uses: searchstr and repstr are copied from the
// typed values, their trailing blanks removed, then one pair of enclosing
// quotes, then the ~ escapes translated into the characters they stand for.
void prepareStrings();
// The search string as an ignorecase run matches it: a-z upper-cased.
void upperCaseSearch();
// Trailing blanks off the typed path, as a run takes it.
void trimTypedPath();

// Derives replacing, searching, prompt and changefile from the options (and
// clears the options that do not apply to the kind of run).
void optionResolve();
// Whether the run follows host rules: set once its path is known, before the walk.
void setHostRules(bool host);

// The run must stop: every later step returns at once. Cleared as each run
// begins (clearStop).
void stopRun();
bool runStopped();
void clearStop();
// The user asked the run to stop (Stop, Esc, Exit): the walk ends at its next
// safe point, between files and never inside a copy back, and the run still
// writes its closing lines. Cleared with the stop above.
void stopByUser();
bool stoppedByUser();

// Recovery at the start could not complete an update that a killed run left
// (recoverInterruptedUpdates). It stays so for the process: every run of it
// starts from what recovery left.
void noteRecoveryFailed();
bool recoveryFailed();

// A run begins to count: every counter back to 0.
void beginCounting();
void countFile();
void countNameHit();
void countSkippedFolder();
void countHit();
void countNotUpdated();
void countCutShort();
void countUnreadFile();
void countGaveUpFile();

// Everything above back to its start value, as when the program started.
void resetRunState();

}  // namespace engine

// Translates every occurrence of the two-character sequence seq in s into the
// character to, searching on after each new character.
void escseq(char* s, const char* seq, char to);

// A search run: prepares the typed parameters, decides what kind of run this
// is, walks the directories and hands every matching file to the file scan.
//
// The state below is program-wide and keeps its values between runs; the
// settings file gives the start values, the parameters dialog changes them.
// Flags are 16-bit and hold 0 or 1. The counters are wide enough for any tree.
#pragma once

#include <cstdint>
#include <string>

#include "dos/drives.h"
#include "engine/ui_port.h"
#include "utils/filename.h"

// The typed path holds a DOS path; the search and replacement strings, typed
// and prepared, up to maxSearchText characters.
constexpr int pathRoom = dos::maxPath + 1;
constexpr int maxSearchText = 512;
constexpr int searchRoom = maxSearchText + 1;

// Search parameters as typed.
extern char kvwpath[pathRoom];      // path and file pattern, "*.*" at first
extern char kvwsearch[searchRoom];  // search string
extern char kvwrep[searchRoom];     // replacement string
// A path given where kvwpath has no room for it (the console's PATH, a host
// path of any length): a run searches it instead of kvwpath when not empty.
extern std::string longpath;

// The prepared strings a run matches and inserts.
extern char searchstr[searchRoom];
extern char repstr[searchRoom];

// User options.
extern std::int16_t ignorecase;  // match regardless of the case of a-z
extern std::int16_t deleting;    // delete matching records
extern std::int16_t y;           // act on every match without asking
extern std::int16_t testmode;    // report what would change, change nothing
extern std::int16_t recurse;     // walk the subdirectories too
extern std::int16_t names;       // list only the names of files that match
extern std::int16_t regex;       // the search string is a regular expression

// Run flags, derived from the options by optionResolve().
extern std::int16_t replacing;   // this run replaces the search string
extern std::int16_t searching;   // this run only lists
extern std::int16_t prompt;      // ask before each change
extern std::int16_t changefile;  // this run rewrites files

// The run must stop: every later step returns at once. Cleared by each run.
extern std::int16_t errcode;

// Files opened or tried in this run, and files that held the search string.
extern long files;
extern long nameshit;
// Folders this run could not search (each one listed as " Cannot search ...").
extern long skippeddirs;

// The walk.
constexpr int maxWalkDepth = 16;
// A current directory's full DOS name and its NUL; a subdirectory's name is never longer.
constexpr int dirRoom = dos::maxCurrentDir + 1;
extern FileName fname;                         // the parsed search path
extern char curdir[dirRoom];                   // current directory, full DOS name
extern char initdir[dirRoom];                  // directory current when the run began
extern std::int16_t level;                     // depth below the start directory
extern char dname[maxWalkDepth + 1][dirRoom];  // dname[d]: subdirectory walked at depth d (1..maxWalkDepth)

// The walk's variables above and its own state back to their start values (walk.cpp).
void resetWalkState();

// Every program-wide value of the engine back to its start value, as when the
// program started: the options, the list, the settings, the walk, the scan and
// record editing (open files closed), the page, and the silent UI port. For a
// fresh start between tests; never during a run.
void resetEngineState();

// The whole run: preparation (opening the parameters dialog while the search
// string is empty), walk, closing lines, scroll bars. Synchronous.
void searchBegin();

// The output of a run (or an undo) begins: the list emptied, the pane rebuilt.
void openRunOutput();
// It ends: the pane at the top of the list, its scroll bars set, repainted.
void closeRunOutput();

// Prepares the strings a run uses: searchstr and repstr are copied from the
// typed values, their trailing blanks removed, then one pair of enclosing
// quotes, then the ~ escapes translated into the characters they stand for.
void prepareStrings();

// Derives replacing, searching, prompt and changefile from the options (and
// clears the options that do not apply to the kind of run).
void optionResolve();

// Translates every occurrence of the two-character sequence seq in s into the
// character to, searching on after each new character.
void escseq(char* s, const char* seq, char to);

// How a walk, or a part of it, ended.
enum WalkResult : int {
    walkFailed = -1,  // the run must stop (errcode set)
    walkDone = 0,
    walkStopped = 1,  // stopped early: Cancel, no file found, or the list refused a line
};

// The walk and its closing lines. walkFailed: stopped without closing lines;
// walkStopped: the walk or a closing line stopped.
WalkResult process();
// The current directory and, depth first, everything below it.
WalkResult process_subdirs();
// Every matching file of the current directory (walkStopped also when no file matches).
WalkResult Directory();

// curdir = the current directory.
void getcur();
// Removes the last component of curdir (C:\A\B -> C:\A, C:\A -> C:).
void stripdir();

// The output pane's scroll bars for the list as it stands (totlines, longest)
// and the page size (numlines, numcols); positions untouched.
OutputScrollSettings outputScrollRanges();
// Applies outputScrollRanges() through the UI port.
void setOutputScrollRanges();

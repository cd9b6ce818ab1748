// A search run: prepares the typed parameters, decides what kind of run this
// is, walks the directories and hands every matching file to the file scan.
//
// The state below is program-wide and keeps its values between runs; the
// settings file gives the start values, the parameters dialog changes them.
// Flags are 16-bit and hold 0 or 1. The counters are wide enough for any tree.
#pragma once

#include <cstdint>

#include "engine/ui_port.h"
#include "utils/filename.h"

// Search parameters as typed.
extern char kvwpath[81];     // path and file pattern, "*.*" at first
extern char kvwsearch[513];  // search string
extern char kvwrep[513];     // replacement string

// The prepared strings a run matches and inserts.
extern char searchstr[513];
extern char repstr[513];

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

// The walk.
constexpr int maxWalkDepth = 16;
extern FileName fname;                    // the parsed search path
extern char curdir[67];                   // current directory, full DOS name
extern char initdir[67];                  // directory current when the run began
extern std::int16_t level;                // depth below the start directory
extern char dname[maxWalkDepth + 1][67];  // dname[d]: subdirectory walked at depth d (1..16)

// The whole run: preparation (opening the parameters dialog while the search
// string is empty), walk, closing lines, scroll bars. Synchronous.
void searchBegin();

// Steps 1.2 to 1.5 of a run: searchstr and repstr from the typed values, trailing
// blanks removed, one pair of enclosing quotes removed, escapes translated.
void prepareStrings();

// Derives replacing, searching, prompt and changefile from the options (and
// clears the options that do not apply to the kind of run).
void optionResolve();

// Translates every occurrence of the two-character sequence seq in s into the
// character to, searching on after each new character.
void escseq(char* s, const char* seq, char to);

// The walk and its closing lines. Negative: stopped without closing lines;
// 1: the list refused a closing line; 0: done.
int process();
// The current directory and, depth first, everything below it. -1 failure, 1 stop, 0 done.
int process_subdirs();
// Every matching file of the current directory. -1 failure, 1 stop or no file, 0 done.
int Directory();

// curdir = the current directory.
void getcur();
// Removes the last component of curdir (C:\A\B -> C:\A, C:\A -> C:).
void stripdir();

// The output pane's scroll bars for the list as it stands (totlines, longest)
// and the page size (numlines, numcols); positions untouched.
OutputScrollSettings outputScrollRanges();
// Applies outputScrollRanges() through the UI port.
void setOutputScrollRanges();

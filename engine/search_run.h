// A search run: prepares the typed parameters, decides what kind of run this
// is, walks the directories and hands every matching file to the file scan.
//
// What a run is asked to do and what it counts is in run_state.h; the walk's
// own state is below.
#pragma once

#include <cstdint>
#include <string>

#include "dos/drives.h"
#include "engine/run_state.h"
#include "engine/ui_port.h"
#include "utils/filename.h"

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

// How a walk, or a part of it, ended.
enum WalkResult : int {
    walkFailed = -1,  // the run must stop (engine::runStopped())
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

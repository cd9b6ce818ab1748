// Taking a rewriting run back, and the list of kept runs, for the front ends:
// the lines go to the output list, framed like a run's.
#pragma once

// What an undo tells its caller (and korvex its exit status).
enum UndoResult : int {
    undoAllRestored = 0,
    undoNothing = 1,     // no run to take back, or nothing of it left to restore
    undoIncomplete = 2,  // a file could not be restored
};

// Takes back a kept run, file by file (undo_restore.h): which 0 the last one
// not yet taken back, n > 0 the n-th last (1 the newest, as undoRunsList()
// numbers them). test: lists what would be restored and changes nothing.
// Each file's line, then a summary.
UndoResult undoBegin(int which, bool test);

// The files an undo of the last run not yet taken back would restore; 0 when
// there is nothing to undo.
long undoableFiles();

// Lists the kept runs, newest first, numbered: time, path and search, files,
// changes. undoNothing when none is kept.
UndoResult undoRunsList();

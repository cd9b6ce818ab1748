// Taking a rewriting run back, and the list of kept runs, for the front ends:
// the lines go to the output list, framed like a run's.
#pragma once

#include <string>
#include <vector>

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

// The run an undo of the last run not yet taken back would take back, as the
// question before it names it.
struct UndoableRun {
    long long time = 0;      // when it began, in seconds since 1970
    bool deleting = false;   // it deleted records (else it replaced strings in them)
    long records = 0;        // the records it changed or deleted
    long replaced = 0;       // the strings it replaced (the records it deleted)
    bool movedOver = false;  // its record came from an earlier program, which kept no strings
    long files = 0;          // the files an undo would restore; 0 when there is nothing to undo
};
UndoableRun undoableRun();

// The files an undo of the last run not yet taken back would restore; 0 when
// there is nothing to undo.
long undoableFiles();

// Lists the kept runs, newest first, numbered: time, path and search, files,
// and the strings replaced or records deleted (the changes of a run moved
// over from an earlier program's record). undoNothing when none is kept.
UndoResult undoRunsList();
// The lines undoRunsList() gives the kept runs, newest first, numbered from 1.
std::vector<std::string> keptRunLines();

// The question before an undo of the run: "Undo the run of <time> that
// replaced 12 strings in 3 files?", "... that deleted 4 records in 1 file?";
// for a run moved over from an earlier program's record, which kept the
// records changed and not the strings, "... that changed 3 records in 2 files?".
std::string undoQuestion(const UndoableRun& run);

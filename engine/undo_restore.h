// Taking a rewriting run back, file by file, from its record (undo_record.h).
//
// A file is restored only while its bytes are exactly what the run wrote (its
// identity and fingerprint); a file changed, replaced or removed since is
// left alone and listed. Its old bytes are rebuilt from the recorded changes
// and checked against the fingerprint it had before the run, before anything
// is written; then they go over the file in place, so it keeps its inode,
// owner, permissions and links.
#pragma once

#include <string>

#include "dos/host_io.h"

// What an undo tells its caller (and korvex its exit status).
enum UndoResult : int {
    undoAllRestored = 0,
    undoNothing = 1,     // no run to take back, or nothing of it left to restore
    undoIncomplete = 2,  // a file could not be restored
};

// Takes back a kept run: which 0 the last one not yet taken back, n > 0 the
// n-th last (1 the newest, as undoRunsList() numbers them). test: lists what
// would be restored and changes nothing. The lines go to the output list,
// framed like a run's.
UndoResult undoBegin(int which, bool test);

// The files an undo of the last run not yet taken back would restore; 0 when
// there is nothing to undo.
long undoableFiles();

// Lists the kept runs, newest first, numbered: time, path and search, files,
// changes. undoNothing when none is kept.
UndoResult undoRunsList();

// The writing step of a restore: puts the size bytes of rebuilt over target
// in place, from its start, and on the disk. 0 or an error number.
int writeRestoredFile(dos::HostHandle& target, const dos::HostHandle& rebuilt, long long size);

// The scan of one file: reads it record by record as DOS text, hands every
// matching record to record editing, and in a rewriting run makes a second
// pass that writes every record to a work file, then copies that back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/find.h"
#include "dos/stream.h"
#include "engine/file_fingerprint.h"
#include "engine/raw_record.h"
#include "engine/result_log.h"
#include "engine/step_outcome.h"
#include "engine/text_search.h"
#include "utils/filename.h"

// The file being scanned and its current record (raw_record.h).
const engine::ScanRecord& scanRecord();

// The scan's state back to its start values, the scanned file closed
// (resetEngineState).
void resetScanState();

// A new run, in the folder it searches (the current directory): no file has
// been dealt with yet (see openmfile).
void beginScanRun();

// The run is over: what it kept for a crash goes, unless still needed.
void endScanRun();

// A run over several search paths leaves the one it walked: every copy back
// is put on the disk and the spare work files go, while the path's folder is
// still the one they were made in. lineRefused when the list refused a line.
LineResult leaveSearchPath();
// It has made the next path's folder current: the files it rewrites lie there.
void enterSearchPath();

// Scans the file under the walk's file cursor: goOn for the next file; the
// walk stops at Cancel or when the list refused a line; the run stops when it
// was stopped or no work file could be made.
engine::Step searchfile();

// What opening the file to scan tells searchfile().
enum OpenResult : int {
    fileOpened = -2,
    fileSkipped = 0,       // not scanned: a failure was listed, or a rewriting run met it
                           // already under another name
    openOutOfMemory = 2,   // stop: the list refused the failure's line
    fileHoldsNothing = 3,  // read ahead to its end: no match, nothing to tell
};

// Names the file under the walk's cursor as mfile, opens it, shows "Searching ...".
OpenResult openmfile();

// The per-file summary lines for hits matching records.
LineResult filesummary(long hits);

// Closes the scanned file and the work file, if open (wfopen = 0).
void closeFiles();

// Puts the last copy back on the disk, when it still waits for the barrier of
// the next rewritten file: once it is there its work file goes; when the disk
// failed it stays and the list says so. At the end of the walk and of the
// run, and before the run waits for the user.
LineResult settleCopyBack();

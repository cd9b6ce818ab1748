// The scan of one file: reads it record by record as DOS text, hands every
// matching record to record editing, and in a rewriting run makes a second
// pass that writes every record to a work file, then copies that back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/find.h"
#include "dos/stream.h"
#include "engine/file_fingerprint.h"
#include "engine/result_log.h"
#include "engine/text_search.h"
#include "utils/filename.h"

// Longest record: 584 characters and the line feed.
constexpr int maxRecordText = 584;
constexpr int maxRecord = maxRecordText + 1;
// The record buffer: a record, its NUL, and three bytes to spare.
constexpr int recordRoom = maxRecord + 4;

extern FileName mfile;        // the file being scanned
extern dos::File* datfile;    // its open stream, or null
extern char rec[recordRoom];  // the current record, line feed included
extern int reclen;            // its length (a record may hold NUL bytes)
extern long recno;            // line number of rec in the file (1 for the first line)
extern int matchp;            // index in rec of the occurrence dealt with; -1 none
extern long runhits;          // matching records handed to record editing in this run, all files
extern long notupdated;       // files of this run that should have been updated and were not
extern long cutshort;         // files of this run whose scan ended at a line too long to be a record
extern long unreadfiles;      // files of this run that could not be opened, or read to their end
extern long gaveupfiles;      // files of this run with a record the search pattern gave up on

// The variables above and the scan's own state back to their start values,
// the scanned file closed (resetEngineState).
void resetScanState();

// A new run, in the folder it searches (the current directory): no file has
// been dealt with yet (see openmfile).
void beginScanRun();

// The run is over: what it kept for a crash goes, unless still needed.
void endScanRun();

// What the scan of one file tells the walk.
enum ScanResult : int {
    scanStopRun = -1,     // the run must stop (errcode set, or no work file could be made)
    scanNextFile = 0,     // go on with the next file
    scanStopWalk = 1,     // stop the walk (Cancel, or the list refused a line)
    scanOutOfMemory = 2,  // stop the walk: memory ran out while reporting a failure
};

// Scans the file under the walk's file cursor (search_run.cpp).
ScanResult searchfile();

// What opening the file to scan tells searchfile().
enum OpenResult : int {
    fileOpened = -2,
    fileSkipped = 0,       // not scanned: a failure was listed, or a rewriting run met it
                           // already under another name
    openOutOfMemory = 2,   // stop: the list refused the failure's line
    fileHoldsNothing = 3,  // read ahead to its end: no match, nothing to tell
};

// Fills mfile, opens datfile, shows "Searching ...".
OpenResult openmfile();

// The per-file summary lines for hits matching records.
LineResult filesummary(long hits);

// Closes the scanned file and the work file, if open (wfopen = 0).
void closeFiles();

// Where the first occurrence of searchstr in rec starts at or after from, or -1.
// With ignorecase the record is matched as if upper-cased (a-z only).
int findMatch(int from);

// The walk's file cursor: the name it found is the file searchfile() opens.
const char* foundFileName();

// Puts the last copy back on the disk, when it still waits for the barrier of
// the next rewritten file: once it is there its work file goes; when the disk
// failed it stays and the list says so. At the end of the walk and of the
// run, and before the run waits for the user.
ReportResult settleCopyBack();

// The walk's cursor as it stands on the file searchfile() opens, for the
// services that take the entry as the listing showed it; nullptr when the
// current directory is not the one it lists.
const dos::ffblk* foundFile();

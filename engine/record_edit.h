// Record editing: lists a matching record under its file's heading and, in an
// editing run, replaces each occurrence or deletes the record after the
// confirmation step; writes records to the work file and owns that file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dos/error.h"
#include "dos/stream.h"
#include "engine/result_log.h"
#include "engine/ui_port.h"
#include "utils/filename.h"

// The record split around the occurrence being dealt with. They may hold NUL
// bytes, hence strings; none is longer than a record.
extern std::string changed;  // front part already dealt with (earlier occurrences, replaced or not)
extern std::string part1;    // text between changed and the occurrence
extern std::string target;   // the occurrence, as the record spells it
extern std::string part2;    // the rest of the record, line feed included

extern unsigned char repIn;      // last answer: 'Y', 'N', 'X', 'C' (kept between questions)
extern std::int16_t delrec;      // the current record was deleted
extern long repct;               // per file: occurrences replaced or records deleted
extern std::int16_t title;       // per file: the heading is listed
extern std::int16_t skiptonext;  // per file: "Next File" was chosen
extern std::int16_t listonly;    // per file: it cannot be rewritten, its matches are only listed

// The work file: KORVEXW.000 .. KORVEXW.063 in the edited file's directory,
// written in binary, named in the journal while it exists.
constexpr int workFileNames = 64;
extern FileName wfile;
extern dos::File* newfile;
extern std::int16_t wfnum;
extern std::int16_t wfopen;
extern std::int16_t wferror;  // a write to the work file failed: this file must be left alone

// What dealing with a matching record tells the scan.
enum HitResult : int {
    hitDone = 0,
    hitStopWalk = 1,  // Cancel, the record grew too long, or the list refused a line
};

// What an operation on the work file tells its caller.
enum WorkResult : int {
    workDone = 0,
    workFailed = -1,
    workRefused = -2,       // openwork: the folder had a free name, but takes no new file (read-only, full)
    workUnjournalled = -3,  // no work file was made: the journal could not name it (journalFailure())
};

// The variables above and record editing's own state back to their start
// values, the work file closed (resetEngineState).
void resetRecordEditState();

// The matching record in rec, its occurrence at matchp (file_scan.h): lists it,
// deals with it, writes it to the work file.
HitResult processhit();

// Deals with every occurrence of the record (a listing run lists it only).
HitResult replace();

// Creates the work file for mfile, under the first free name (a spare of the
// run moved there, when there is one). When
// every name is taken, makeRoom (when given) may free one: the names are tried
// once more when it says it did. workDone also when nothing is written;
// workFailed when every name is taken (the run must stop, the message is
// shown); workRefused when the folder could not take a new file under a
// name that was free, for the reason refused: the file cannot be updated, but
// the run goes on; workUnjournalled when the journal could not name it first
// (nothing is made then, nothing is said).
WorkResult openwork(dos::Error& refused, const std::function<bool()>& makeRoom = {});

// Closes and removes the work file of the current file, unless it was handed
// over to the copy back (takework).
void delwork();

// Writes out the work file and leaves it open, to be read for the copy back
// (which puts it on the disk before the file is touched). workFailed (wferror
// set) when it could not be written completely.
WorkResult finishwork();

// The finished work file, open, handed over to the copy back that waits for
// its barrier: from now on it is the caller's to close and remove, and
// delwork() leaves it alone.
dos::File* takework();

// Writes len bytes to the work file as they are (the raw bytes of records).
// workFailed when the write failed (a full disk): the file being rewritten
// must then be left alone.
WorkResult writework(const char* text, int len);

// The confirmation step for one occurrence: lists the record, the question and
// (replacing) the new record; when prompting, asks through the UI port until
// the answer is not Help. The answer is in repIn.
LineResult promptwin();

// The listing half of the confirmation step; stops as soon as the list refuses a line.
LineResult prompttext();

// The dialog's view of the current proposal (changed, part1, target, part2, the replacement).
ConfirmText confirmText();

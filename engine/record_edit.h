// Record editing: lists a matching record under its file's heading and, in an
// editing run, replaces each occurrence or deletes the record after the
// confirmation step; writes records to the work file and owns that file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/stream.h"
#include "engine/raw_record.h"
#include "engine/result_log.h"
#include "engine/step_outcome.h"
#include "engine/ui_port.h"
#include "utils/filename.h"

// The work file: KORVEXW.000 .. KORVEXW.063 in the edited file's directory,
// written in binary, named in the journal while it exists.
constexpr int workFileNames = 64;

namespace engine {

// Where record editing stands in the current file. Read through recordEdit();
// record editing alone changes it.
struct RecordEdit {
    // The record split around the occurrence being dealt with. They may hold
    // NUL bytes, hence strings; none is longer than a record.
    std::string changed;  // front part already dealt with (earlier occurrences, replaced or not)
    std::string part1;    // text between changed and the occurrence
    std::string target;   // the occurrence, as the record spells it
    std::string part2;    // the rest of the record, line feed included
    long recno = 0;       // the record's line number in its file, for the lines that list it

    unsigned char repIn = 0;      // last answer: 'Y', 'N', 'X', 'C' (kept between questions)
    std::int16_t delrec = 0;      // the current record was deleted
    long repct = 0;               // per file: occurrences replaced or records deleted
    std::int16_t title = 0;       // per file: the heading is listed
    std::int16_t skiptonext = 0;  // per file: "Next File" was chosen
    std::int16_t listonly = 0;    // per file: it cannot be rewritten, its matches are only listed
};

// The current file's work file. Read through workFile(); record editing
// alone changes it.
struct WorkFile {
    FileName wfile{"KORVEXW.000"};
    dos::File* newfile = nullptr;
    std::int16_t wfnum = 0;
    std::int16_t wfopen = 0;
    std::int16_t wferror = 0;  // a write to the work file failed: this file must be left alone

    // Record editing's own.
    bool wfcreated = false;  // a work file was created for the current file and is still there
    std::string wfhost;      // its host path, as the journal names it
    bool wfreused = false;   // it is a spare of the run written over: cut at the end of its new text
    dos::FileId wfid;        // its identity, for the run's list of its own work files
};

const RecordEdit& recordEdit();

// The heading a listing gives each file before its records, for the file
// shown as shown; and back: the name in a heading line, or false when the
// text is no heading.
std::string fileHeading(const std::string& shown);
bool headingName(std::string_view text, std::string& shown);
const WorkFile& workFile();

// The scan of a file begins: nothing written to a work file has failed for
// it yet, and it is not known to be one that can only be listed.
void beginFileEdit();
// It cannot be rewritten: its matches are only listed.
void setListOnly();
// A pass over the file's records begins: no heading, no "Next File", nothing
// replaced yet.
void beginEditPass();
// The count of the file's changes is replaced (0: none reached the disk; or
// the count of a file of a batch, while its ending is told).
void setReplaced(long count);
// The work file, if open, is closed (wfopen = 0), as when the scan of its file ends.
void closework();

}  // namespace engine

// What an operation on the work file tells its caller.
enum WorkResult : int {
    workDone = 0,
    workFailed = -1,
    workRefused = -2,       // openwork: the folder had a free name, but takes no new file (read-only, full)
    workUnjournalled = -3,  // no work file was made: the journal could not name it (journalFailure())
};

// Record editing's state back to its start values, the work file closed
// (resetEngineState).
void resetRecordEditState();

// The matching record, its occurrence at record.matchp: lists it, deals with
// it, writes it to the work file. The walk stops at Cancel, when the record
// would grow too long, or when the list refused a line.
engine::Step processhit(engine::ScanRecord& record);

// The file's heading (or, names only, its name), once per pass: before its
// first matching record, or before the first record listed around one.
engine::Step listHeading(const engine::ScanRecord& record);

// Deals with every occurrence of the record (a listing run lists it only).
engine::Step replace(engine::ScanRecord& record);

// Creates the work file for a file in the DOS folder, under the first free name (a spare of the
// run moved there, when there is one). When
// every name is taken, makeRoom (when given) may free one: the names are tried
// once more when it says it did. workDone also when nothing is written;
// workFailed when every name is taken (the run must stop; wfile names the last
// one tried); workRefused when the folder could not take a new file under a
// name that was free, for the reason refused: the file cannot be updated, but
// the run goes on; workUnjournalled when the journal could not name it first
// (nothing is made then, nothing is said).
WorkResult openwork(const char* folder, dos::Error& refused, const std::function<bool()>& makeRoom = {});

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

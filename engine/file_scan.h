// The scan of one file: reads it record by record as DOS text, hands every
// matching record to record editing, and in a rewriting run makes a second
// pass that writes every record to a work file, then copies that back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos/find.h"
#include "dos/stream.h"
#include "engine/text_search.h"
#include "utils/filename.h"

// Longest record: 584 characters and the line feed.
constexpr int maxRecordText = 584;
constexpr int maxRecord = maxRecordText + 1;

extern FileName mfile;      // the file being scanned
extern dos::File* datfile;  // its open stream, or null
extern char rec[589];       // the current record, line feed included
extern int reclen;          // its length (a record may hold NUL bytes)
extern long recno;          // line number of rec in the file (1 for the first line)
extern int matchp;          // index in rec of the occurrence dealt with; -1 none
extern long runhits;        // matching records handed to record editing in this run, all files

// A new run: no file has been dealt with yet (see openmfile).
void beginScanRun();

// Scans the file under the walk's file cursor (search_run.cpp). -1 the run must
// stop; 0 go on with the next file; 1 stop the walk; 2 stop the walk, memory
// ran out while reporting a failure.
int searchfile();

// Fills mfile, opens datfile, shows "Searching ...". -2 opened; 0 skip the
// file (also, in a run that rewrites files, when the run has met it already
// under another name); 2 stop (out of memory).
int openmfile();

// The per-file summary lines for hits matching records. 0, or 1 when the list
// refused a line.
int filesummary(long hits);

// Closes the scanned file and the work file, if open (wfopen = 0).
void closeFiles();

// A file's bytes as a length and a hash, to tell whether some other program
// changed the file while it was being rewritten.
struct FileFingerprint {
    long long size = -1;  // -1: the file could not be read whole
    std::uint64_t hash = 0;
    bool operator==(const FileFingerprint&) const = default;
};

// The file's fingerprint as it is now.
FileFingerprint fingerprint(const char* path);

// Whether a rewrite through the work file reproduces every byte of the file
// but the changes: false when its text ends at a Ctrl-Z with bytes after it,
// holds a carriage return that does not end a line (reading drops it), or has
// a line too long to be a record (the scan would stop there). seen, when given,
// gets the fingerprint of the bytes judged.
bool rewritable(const char* path, FileFingerprint* seen = nullptr);

// Where the first occurrence of searchstr in rec starts at or after from, or -1.
// With ignorecase the record is matched as if upper-cased (a-z only).
int findMatch(int from);

// The walk's file cursor: the name it found is the file searchfile() opens.
const char* foundFileName();

// Finishes the last copy back: once its data is on the disk its work file
// goes; when the disk failed it stays and the list says so. Before another
// work file is made and when the run ends. 0, or 2 when the list is full.
int settleCopyBack();

// The walk's cursor as it stands on the file searchfile() opens, for the
// services that take the entry as the listing showed it; nullptr when the
// current directory is not the one it lists.
const dos::ffblk* foundFile();

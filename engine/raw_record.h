// A record as the file holds it: its own bytes, carriage returns and line end
// included, so that a rewrite writes an unchanged record back byte for byte and
// a changed one with only its change made.
#pragma once

#include <string>
#include <vector>

#include "dos/stream.h"
#include "engine/file_fingerprint.h"
#include "engine/line_source.h"
#include "utils/filename.h"

// Longest record: 584 characters and the line feed.
constexpr int maxRecordText = 584;
constexpr int maxRecord = maxRecordText + 1;
// The record buffer: a record, its NUL, and three bytes to spare.
constexpr int recordRoom = maxRecord + 4;

struct RawRecord {
    std::string bytes;       // as read: its CRs, its own line end (LF, CR LF, or none on a last line)
    std::vector<int> at;     // at[i]: the index in bytes of the character rec[i]; bytes.size()
                             // for the line feed a last line without one is given
    std::string tail;        // bytes after the text: from a Ctrl-Z on, or CRs after the last line
    bool textEnded = false;  // a Ctrl-Z was met: the rest of the file is tail, kept as it is
};

namespace engine {

// The file being scanned and its current record. The scan owns it and hands
// it to record editing, which changes the record as the user decides.
struct ScanRecord {
    FileName mfile;              // the file being scanned
    char rec[recordRoom] = "";   // the current record, line feed included
    int reclen = 0;              // its length (a record may hold NUL bytes)
    long recno = 0;              // line number of rec in the file (1 for the first line)
    int matchp = -1;             // index in rec of the occurrence dealt with; -1 none
    RawRecord rawrec;            // the record being rewritten, as the file holds it (rec is its text)
    LineSourcePtr source;        // where the record is, when the run describes its lines (else null)
    bool lineFeedAdded = false;  // rec's line feed is not in the file: the text's last line has none
};

}  // namespace engine

enum class RawRead { record, end, tooLong };

// Reads the next record of a binary stream into record.rawrec and, as the text
// view reads it (CRs dropped, Ctrl-Z ends the text, a last line given a line
// feed), into record.rec and record.reclen. Every byte read also goes to print.
RawRead readRawRecord(dos::File* file, FingerprintBuilder& print, engine::ScanRecord& record);

// The same for a line already read into record.rawrec.bytes (its line feed
// last, or the text's last line; at most maxRecord characters besides CRs), as
// a stream that is no file gives it.
RawRead cookRawRecord(engine::ScanRecord& record);

// rec's characters [from, from + count) have been replaced by text (length
// bytes): the raw bytes take the same change; the CRs inside the replaced
// span go with it, those around it stay.
void rawReplace(engine::ScanRecord& record, int from, int count, const char* text, int length);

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

// Longest record of the DOS view: 584 characters and the line feed.
constexpr int maxRecordText = 584;
constexpr int maxRecord = maxRecordText + 1;
// Longest line of a host path's file, its line feed not counted: the one
// limit a host run has, so that one runaway line cannot take all memory.
constexpr long hostLineLimit = 64L * 1024 * 1024;

namespace engine {

// The most characters a record of this run holds, its line feed not counted.
long recordTextLimit();

}  // namespace engine

struct RawRecord {
    std::string bytes;       // as read: its CRs, its own line end (LF, CR LF, or none on a last line)
    std::vector<int> at;     // at[i]: the index in bytes of the character rec[i]; bytes.size()
                             // for the line feed a last line without one is given. Empty
                             // when bytes hold no CR: then each character is at its own index
    std::string tail;        // bytes after the text: from a Ctrl-Z on, or CRs after the last line
    bool textEnded = false;  // a Ctrl-Z was met: the rest of the file is tail, kept as it is
};

namespace engine {

// The file being scanned and its current record. The scan owns it and hands
// it to record editing, which changes the record as the user decides.
struct ScanRecord {
    FileName mfile;              // the file being scanned
    std::string rec;             // the current record, line feed included (it may hold NUL bytes)
    long recno = 0;              // line number of rec in the file (1 for the first line)
    int matchp = -1;             // index in rec of the occurrence dealt with; -1 none
    RawRecord rawrec;            // the record being rewritten, as the file holds it (rec is its text)
    LineSourcePtr source;        // where the record is, when the run describes its lines (else null)
    bool lineFeedAdded = false;  // rec's line feed is not in the file: the text's last line has none
};

// Empties the record before the next is read. The room a long line took goes
// back, so that a tree's memory stays that of its ordinary lines.
void emptyRecord(ScanRecord& record);

}  // namespace engine

enum class RawRead { record, end, tooLong };

// Reads the next record of a binary stream into record.rawrec and, as the text
// view reads it (CRs dropped, Ctrl-Z ends the text, a last line given a line
// feed), into record.rec. Every byte read also goes to print. A line of more
// than recordTextLimit() characters is tooLong.
RawRead readRawRecord(dos::File* file, FingerprintBuilder& print, engine::ScanRecord& record);

// The same for a line already read into record.rawrec.bytes (its line feed
// last, or the text's last line), as a stream that is no file gives it.
RawRead cookRawRecord(engine::ScanRecord& record);

// rec's characters [from, from + count) have been replaced by text (length
// bytes): the raw bytes take the same change; the CRs inside the replaced
// span go with it, those around it stay.
void rawReplace(engine::ScanRecord& record, int from, int count, const char* text, int length);

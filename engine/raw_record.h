// A record as the file holds it: its own bytes, carriage returns and line end
// included, so that a rewrite writes an unchanged record back byte for byte and
// a changed one with only its change made.
#pragma once

#include <string>
#include <vector>

#include "dos/stream.h"
#include "engine/file_fingerprint.h"

struct RawRecord {
    std::string bytes;       // as read: its CRs, its own line end (LF, CR LF, or none on a last line)
    std::vector<int> at;     // at[i]: the index in bytes of the character rec[i]; bytes.size()
                             // for the line feed a last line without one is given
    std::string tail;        // bytes after the text: from a Ctrl-Z on, or CRs after the last line
    bool textEnded = false;  // a Ctrl-Z was met: the rest of the file is tail, kept as it is
};

// The record being rewritten (file_scan.h's rec is its text).
extern RawRecord rawrec;

enum class RawRead { record, end, tooLong };

// Reads the next record of a binary stream into rawrec and, as the text view
// reads it (CRs dropped, Ctrl-Z ends the text, a last line given a line feed),
// into rec and reclen. Every byte read also goes to print.
RawRead readRawRecord(dos::File* file, FingerprintBuilder& print);

// rec's characters [from, from + count) have been replaced by text (length
// bytes): the raw bytes take the same change; the CRs inside the replaced
// span go with it, those around it stay.
void rawReplace(int from, int count, const char* text, int length);

// Back to the start values.
void resetRawRecord();

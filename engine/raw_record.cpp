/*
 * Reads one line at a time into rawrec.bytes, then derives rec from it, with rawrec.at leading
 * from each character of rec back to its byte. rawReplace uses that map to carry a change of rec
 * over to the raw bytes, and rebuilds it so that further replacements in the same record still
 * land right. The tail and textEnded outlast a record, so resetRawRecord has to come before
 * another file is read.
 */
#include "engine/raw_record.h"

#include <cstring>

#include "engine/file_scan.h"

RawRecord rawrec;

namespace {

constexpr char ctrlZ = 26;

// rec and rawrec.at from the bytes before end (a Ctrl-Z or the end of the line).
void cook(std::size_t end)
{
    // Nothing here checks rec's room: readRawRecord must have turned away a line with too many
    // characters first.
    reclen = 0;
    rawrec.at.clear();
    for (std::size_t i = 0; i < end; ++i) {
        if (rawrec.bytes[i] == '\r') continue;
        rec[reclen++] = rawrec.bytes[i];
        rawrec.at.push_back(static_cast<int>(i));
    }
}

}  // namespace

RawRead readRawRecord(dos::File* file, FingerprintBuilder& print)
{
    rawrec.bytes.clear();
    rawrec.at.clear();
    reclen = 0;
    rec[0] = 0;
    if (rawrec.textEnded) return RawRead::end;
    char chunk[1024];
    long characters = 0;  // as the text view counts them: CRs dropped
    int got = 0;
    while (dos::fgets(chunk, sizeof chunk, file, &got)) {
        print.add(chunk, static_cast<std::size_t>(got));
        rawrec.bytes.append(chunk, static_cast<std::size_t>(got));
        const char* z = static_cast<const char*>(std::memchr(chunk, ctrlZ, static_cast<std::size_t>(got)));
        for (int i = 0; i < got && chunk + i != z; ++i)
            if (chunk[i] != '\r') ++characters;
        if (z || chunk[got - 1] == '\n') break;
        // No line feed has come yet, so a long line is given up here instead of being gathered
        // whole.
        if (characters > maxRecordText) return RawRead::tooLong;
    }
    if (rawrec.bytes.empty()) return RawRead::end;
    if (characters > maxRecord) return RawRead::tooLong;  // never more than rec can hold
    std::size_t end = rawrec.bytes.size();
    if (const void* z = std::memchr(rawrec.bytes.data(), ctrlZ, rawrec.bytes.size())) {
        end = static_cast<std::size_t>(static_cast<const char*>(z) - rawrec.bytes.data());
        // Only the rest of this chunk goes to the tail; later bytes stay unread in the stream.
        rawrec.tail.assign(rawrec.bytes, end, std::string::npos);
        rawrec.bytes.resize(end);
        rawrec.textEnded = true;
    }
    cook(end);
    if (reclen == 0 || rec[reclen - 1] != '\n') {
        if (reclen == 0) {
            // Only CRs (or nothing) before the end: no record, the bytes are kept as they are.
            rawrec.tail.insert(0, rawrec.bytes);
            rawrec.bytes.clear();
            rawrec.at.clear();
            return RawRead::end;
        }
        if (reclen > maxRecordText) return RawRead::tooLong;
        rec[reclen++] = '\n';
        rawrec.at.push_back(static_cast<int>(rawrec.bytes.size()));
    } else if (reclen > maxRecord) {
        return RawRead::tooLong;
    }
    rec[reclen] = 0;
    return RawRead::record;
}

void rawReplace(int from, int count, const char* text, int length)
{
    if (count <= 0 || from < 0 || from + count > static_cast<int>(rawrec.at.size())) return;
    const int start = rawrec.at[from];
    const int lastAt = rawrec.at[from + count - 1];
    // A line feed the file lacks has no byte to take out, so the span then stops at the end of
    // bytes.
    const int stop = lastAt >= static_cast<int>(rawrec.bytes.size()) ? lastAt : lastAt + 1;
    rawrec.bytes.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start), text,
                         static_cast<std::size_t>(length));
    // With bytes "ab\rc\n" and at {0,1,3,4}, putting "XYZ" for the b gives delta 2 and at
    // {0,1,2,3,5,6}.
    const int delta = length - (stop - start);
    std::vector<int> at(rawrec.at.begin(), rawrec.at.begin() + from);
    for (int k = 0; k < length; ++k) at.push_back(start + k);
    for (std::size_t i = static_cast<std::size_t>(from + count); i < rawrec.at.size(); ++i)
        at.push_back(rawrec.at[i] + delta);
    rawrec.at = std::move(at);
}

void resetRawRecord()
{
    rawrec = RawRecord();
}

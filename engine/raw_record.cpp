#include "engine/raw_record.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char ctrlZ = 26;

// The record's rec and rawrec.at from the bytes before end (a Ctrl-Z or the end of the line).
void cook(engine::ScanRecord& record, std::size_t end)
{
    record.reclen = 0;
    record.rawrec.at.clear();
    for (std::size_t i = 0; i < end; ++i) {
        if (record.rawrec.bytes[i] == '\r') continue;
        record.rec[record.reclen++] = record.rawrec.bytes[i];
        record.rawrec.at.push_back(static_cast<int>(i));
    }
}

}  // namespace

RawRead readRawRecord(dos::File* file, FingerprintBuilder& print, engine::ScanRecord& record)
{
    record.rawrec.bytes.clear();
    record.rawrec.at.clear();
    record.reclen = 0;
    record.rec[0] = 0;
    if (record.rawrec.textEnded) return RawRead::end;
    char chunk[1024];
    long characters = 0;  // as the text view counts them: CRs dropped
    int got = 0;
    while (dos::fgets(chunk, sizeof chunk, file, &got)) {
        print.add(chunk, static_cast<std::size_t>(got));
        record.rawrec.bytes.append(chunk, static_cast<std::size_t>(got));
        const char* z = static_cast<const char*>(std::memchr(chunk, ctrlZ, static_cast<std::size_t>(got)));
        for (int i = 0; i < got && chunk + i != z; ++i)
            if (chunk[i] != '\r') ++characters;
        if (z || chunk[got - 1] == '\n') break;
        if (characters > maxRecordText) return RawRead::tooLong;
    }
    if (characters > maxRecord) return RawRead::tooLong;  // never more than rec can hold
    return cookRawRecord(record);
}

RawRead cookRawRecord(engine::ScanRecord& record)
{
    if (record.rawrec.bytes.empty()) return RawRead::end;
    std::size_t end = record.rawrec.bytes.size();
    if (const void* z = std::memchr(record.rawrec.bytes.data(), ctrlZ, record.rawrec.bytes.size())) {
        end = static_cast<std::size_t>(static_cast<const char*>(z) - record.rawrec.bytes.data());
        record.rawrec.tail.assign(record.rawrec.bytes, end, std::string::npos);
        record.rawrec.bytes.resize(end);
        record.rawrec.textEnded = true;
    }
    // Never more than rec can hold.
    if (end - static_cast<std::size_t>(std::count(
                  record.rawrec.bytes.begin(), record.rawrec.bytes.begin() + static_cast<long>(end), '\r')) >
        static_cast<std::size_t>(maxRecord))
        return RawRead::tooLong;
    cook(record, end);
    record.lineFeedAdded = false;
    if (record.reclen == 0 || record.rec[record.reclen - 1] != '\n') {
        if (record.reclen == 0) {
            // Only CRs (or nothing) before the end: no record, the bytes are kept as they are.
            record.rawrec.tail.insert(0, record.rawrec.bytes);
            record.rawrec.bytes.clear();
            record.rawrec.at.clear();
            return RawRead::end;
        }
        if (record.reclen > maxRecordText) return RawRead::tooLong;
        record.rec[record.reclen++] = '\n';
        record.rawrec.at.push_back(static_cast<int>(record.rawrec.bytes.size()));
        record.lineFeedAdded = true;
    } else if (record.reclen > maxRecord) {
        return RawRead::tooLong;
    }
    record.rec[record.reclen] = 0;
    return RawRead::record;
}

void rawReplace(engine::ScanRecord& record, int from, int count, const char* text, int length)
{
    if (count <= 0 || from < 0 || from + count > static_cast<int>(record.rawrec.at.size())) return;
    const int start = record.rawrec.at[from];
    const int lastAt = record.rawrec.at[from + count - 1];
    const int stop = lastAt >= static_cast<int>(record.rawrec.bytes.size()) ? lastAt : lastAt + 1;
    record.rawrec.bytes.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start), text,
                                static_cast<std::size_t>(length));
    const int delta = length - (stop - start);
    std::vector<int> at(record.rawrec.at.begin(), record.rawrec.at.begin() + from);
    for (int k = 0; k < length; ++k) at.push_back(start + k);
    for (std::size_t i = static_cast<std::size_t>(from + count); i < record.rawrec.at.size(); ++i)
        at.push_back(record.rawrec.at[i] + delta);
    record.rawrec.at = std::move(at);
}

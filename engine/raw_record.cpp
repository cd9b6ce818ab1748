#include "engine/raw_record.h"

#include <cstring>

#include "engine/run_state.h"

namespace {

constexpr char ctrlZ = 26;

// The record's rec and rawrec.at from the bytes before end (a Ctrl-Z or the end of the line).
void cook(engine::ScanRecord& record, std::size_t end)
{
    record.rec.clear();
    record.rawrec.at.clear();
    if (!std::memchr(record.rawrec.bytes.data(), '\r', end)) {
        // Each character is the byte at its own index: at stays empty (a long line needs no table).
        record.rec.assign(record.rawrec.bytes, 0, end);
        return;
    }
    for (std::size_t i = 0; i < end; ++i) {
        if (record.rawrec.bytes[i] == '\r') continue;
        record.rec.push_back(record.rawrec.bytes[i]);
        record.rawrec.at.push_back(static_cast<int>(i));
    }
}

// A buffer kept between records is at most this big: a long line's room goes once it is read.
constexpr std::size_t ordinaryRoom = 64 * 1024;

// Empties buffer; the room a long line took goes back.
template <typename Buffer>
void emptyToOrdinary(Buffer& buffer)
{
    buffer.clear();
    if (buffer.capacity() > ordinaryRoom) Buffer().swap(buffer);
}

}  // namespace

long engine::recordTextLimit()
{
    return engine::flags().hostrules ? hostLineLimit : maxRecordText;
}

void engine::emptyRecord(ScanRecord& record)
{
    emptyToOrdinary(record.rec);
    emptyToOrdinary(record.rawrec.bytes);
    emptyToOrdinary(record.rawrec.at);
}

RawRead readRawRecord(dos::File* file, FingerprintBuilder& print, engine::ScanRecord& record)
{
    engine::emptyRecord(record);
    if (record.rawrec.textEnded) return RawRead::end;
    const long limit = engine::recordTextLimit();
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
        if (characters > limit) return RawRead::tooLong;
    }
    if (characters > limit + 1) return RawRead::tooLong;  // its line feed aside, never over the limit
    return cookRawRecord(record);
}

RawRead cookRawRecord(engine::ScanRecord& record)
{
    const long limit = engine::recordTextLimit();
    if (record.rawrec.bytes.empty()) return RawRead::end;
    std::size_t end = record.rawrec.bytes.size();
    if (const void* z = std::memchr(record.rawrec.bytes.data(), ctrlZ, record.rawrec.bytes.size())) {
        end = static_cast<std::size_t>(static_cast<const char*>(z) - record.rawrec.bytes.data());
        record.rawrec.tail.assign(record.rawrec.bytes, end, std::string::npos);
        record.rawrec.bytes.resize(end);
        record.rawrec.textEnded = true;
    }
    cook(record, end);
    record.lineFeedAdded = false;
    if (record.rec.empty() || record.rec.back() != '\n') {
        if (record.rec.empty()) {
            // Only CRs (or nothing) before the end: no record, the bytes are kept as they are.
            record.rawrec.tail.insert(0, record.rawrec.bytes);
            record.rawrec.bytes.clear();
            record.rawrec.at.clear();
            return RawRead::end;
        }
        if (static_cast<long>(record.rec.size()) > limit) return RawRead::tooLong;
        record.rec.push_back('\n');
        if (!record.rawrec.at.empty())
            record.rawrec.at.push_back(static_cast<int>(record.rawrec.bytes.size()));
        record.lineFeedAdded = true;
    } else if (static_cast<long>(record.rec.size()) > limit + 1) {
        return RawRead::tooLong;
    }
    return RawRead::record;
}

void rawReplace(engine::ScanRecord& record, int from, int count, const char* text, int length)
{
    const bool sameIndex = record.rawrec.at.empty();
    const int characters = static_cast<int>(sameIndex ? record.rec.size() : record.rawrec.at.size());
    if (count <= 0 || from < 0 || from + count > characters) return;
    const int start = sameIndex ? from : record.rawrec.at[from];
    const int lastAt = sameIndex ? from + count - 1 : record.rawrec.at[from + count - 1];
    const int stop = lastAt >= static_cast<int>(record.rawrec.bytes.size()) ? lastAt : lastAt + 1;
    record.rawrec.bytes.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start), text,
                                static_cast<std::size_t>(length));
    if (sameIndex) return;  // still so: the new text's characters are its bytes
    const int delta = length - (stop - start);
    std::vector<int> at(record.rawrec.at.begin(), record.rawrec.at.begin() + from);
    for (int k = 0; k < length; ++k) at.push_back(start + k);
    for (std::size_t i = static_cast<std::size_t>(from + count); i < record.rawrec.at.size(); ++i)
        at.push_back(record.rawrec.at[i] + delta);
    record.rawrec.at = std::move(at);
}

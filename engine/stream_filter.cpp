#include "engine/stream_filter.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/occurrence.h"
#include "engine/raw_record.h"
#include "engine/result_log.h"
#include "engine/run_state.h"
#include "engine/ui_port.h"

namespace {

// What happened to the bytes read.
enum class LineRead { line, end, tooLong };

// The next line of in into bytes, its line feed included; tooLong once it
// holds more characters (CRs not counted) than a record can, bytes holding
// what was read of it.
LineRead readLine(std::FILE* in, std::string& bytes)
{
    bytes.clear();
    long characters = 0;
    // One thread reads the stream: no lock for each byte.
    for (int c; (c = getc_unlocked(in)) != EOF;) {
        bytes += static_cast<char>(c);
        if (c == '\n') return LineRead::line;
        if (c != '\r' && ++characters > engine::recordTextLimit()) return LineRead::tooLong;
    }
    return bytes.empty() ? LineRead::end : LineRead::line;
}

bool write(const StreamOutput& out, std::string_view bytes, StreamFilterResult& result)
{
    if (bytes.empty() || result.writeError) return !result.writeError;
    result.writeError = out(bytes);
    return !result.writeError;
}

// The rest of in goes out as it is.
void copyRest(std::FILE* in, const StreamOutput& out, StreamFilterResult& result)
{
    char block[8192];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
        if (!write(out, std::string_view(block, got), result)) return;
}

// Makes the record's changes; false when one would make it too long (the
// record is then as it was read).
bool changeRecord(engine::ScanRecord& record, long& changesLeft, StreamFilterResult& result)
{
    const engine::ScanRecord before = record;
    long made = 0;
    for (int from = 0; changesLeft != 0 && from < static_cast<int>(record.rec.size());) {
        const int at = findOccurrence(record.rec.data(), static_cast<int>(record.rec.size()), from);
        if (at < 0) break;
        const int length = occurrenceLength();
        const std::string insert = takeReplacement(record.rec.c_str());
        if (static_cast<long>(record.rec.size()) - length + static_cast<long>(insert.size()) >
            engine::recordTextLimit() + 1) {
            record = before;
            return false;
        }
        rawReplace(record, at, length, insert.data(), static_cast<int>(insert.size()));
        record.rec.replace(static_cast<std::size_t>(at), static_cast<std::size_t>(length), insert);
        ++made;
        if (changesLeft > 0) --changesLeft;
        from = at + static_cast<int>(insert.size()) + (length == 0 ? 1 : 0);
    }
    result.changes += made;
    return true;
}

}  // namespace

StreamFilterResult filterStream(std::FILE* in, const StreamOutput& out)
{
    StreamFilterResult result;
    engine::clearStop();
    engine::prepareStrings();
    if (!engine::prepared().searchstr[0]) {
        uiPort().clickedSetup();
        return result;
    }
    PatternError error;
    if (readyOccurrenceSearch(&error) != 0) {
        char message[lineRoom];
        std::snprintf(message, sizeof message, "Invalid search pattern at %d: %s", error.offset,
                      error.message.c_str());
        uiPort().errorMessage(message);
        return result;
    }
    result.ran = true;
    // A stream of this system's, read by the rules of host files: its lines may be long.
    engine::setHostRules(true);
    engine::beginCounting();
    if (engine::options().ignorecase) engine::upperCaseSearch();
    const bool deleting = engine::options().deleting != 0;
    long changesLeft = engine::options().maxCount > 0 ? engine::options().maxCount : -1;

    engine::ScanRecord record;
    for (;;) {
        const LineRead read = readLine(in, record.rawrec.bytes);
        if (read == LineRead::end) break;
        if (read == LineRead::tooLong) {
            result.cutShort = true;
            engine::countCutShort();
            if (write(out, record.rawrec.bytes, result)) copyRest(in, out, result);
            break;
        }
        const std::string asRead = record.rawrec.bytes;
        record.rawrec.tail.clear();
        if (cookRawRecord(record) != RawRead::record) {
            // Only CRs before the end, or the text ended by a Ctrl-Z at its start.
            if (write(out, asRead, result) && record.rawrec.textEnded) copyRest(in, out, result);
            break;
        }
        ++record.recno;
        const bool matches = changesLeft != 0 &&
                             findOccurrence(record.rec.data(), static_cast<int>(record.rec.size()), 0) >= 0;
        if (matches) {
            ++result.matchedRecords;
            engine::countHit();
        }
        if (matches && deleting) {
            ++result.changes;
            if (changesLeft > 0) --changesLeft;
        } else if (matches && !changeRecord(record, changesLeft, result)) {
            result.tooLong = true;
            if (write(out, asRead, result)) copyRest(in, out, result);
            break;
        } else if (!write(out, record.rawrec.bytes, result)) {
            break;
        }
        // What follows a Ctrl-Z goes out as it is.
        if (!write(out, record.rawrec.tail, result)) break;
        if (record.rawrec.textEnded) {
            copyRest(in, out, result);
            break;
        }
    }
    if (std::ferror(in)) {
        result.readFailed = true;
        engine::countUnreadFile();
    }
    return result;
}

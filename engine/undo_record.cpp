#include "engine/undo_record.h"

#include <algorithm>
#include <vector>

#include "dos/error.h"
#include "engine/settings.h"
#include "engine/undo_runs.h"

using undo_format::Fields;
using undo_format::Tag;

namespace {

constexpr long long oneGigabyte = 1LL << 30;
long long recordLimit = oneGigabyte;

// Entries are gathered here and written in blocks; a file's are all on the
// disk before its copy back begins.
constexpr std::size_t flushAt = 1 << 20;

struct Recording {
    bool active = false;  // a run is going on and its changes are recorded
    bool off = false;     // the run cannot be undone: nothing more is recorded
    UndoRunInfo info;
    dos::HostFile file;  // the record, once the first file begins
    std::string path;
    long long end = 0;     // the bytes written to the record
    long long runEnd = 0;  // the end of its run entry
    std::string pending;   // entries not yet written
    bool folderSynced = false;
    std::vector<std::uint32_t>
        awaitingSync;  // files whose changes wait for the barrier that puts them on the disk
    std::vector<std::uint32_t> inBarrier;  // those of the barrier under way (addUndoRecordTo)
    std::uint32_t files = 0;               // files begun
    bool inFile = false;
    long fileChanges = 0;
    long filesReady = 0;
    std::string problem;
    bool problemTold = false;
};
Recording recording;

// The fingerprints come from the rewrite, made with the kind a new record holds.
Fields& print(Fields& fields, const FileFingerprint& p)
{
    return fields.u64(static_cast<std::uint64_t>(p.size)).u64(p.hash);
}

// The record file, with the run at its start, made when the first entries
// are written: a run killed before that leaves no record.
bool openRecord()
{
    if (recording.file.isOpen()) return true;
    const UndoRunInfo& info = recording.info;
    Fields run;
    run.u64(static_cast<std::uint64_t>(info.time)).text(info.path).text(info.search).text(info.replacement);
    run.u32(info.deleting ? 1 : 0).text(info.folder);
    const std::string start = std::string(undo_format::opening) + undo_format::entry(Tag::run, run.bytes());
    if (createUndoRecord(recording.path, recording.file, start) != 0) {
        recording.file = dos::HostFile();
        return false;
    }
    recording.end = recording.runEnd = static_cast<long long>(start.size());
    return true;
}

int flush()
{
    if (recording.pending.empty()) return 0;
    if (!openRecord()) return -1;
    if (recording.file.append(recording.pending, false) != 0) return -1;
    recording.end += static_cast<long long>(recording.pending.size());
    recording.pending.clear();
    return 0;
}

// From now on the run records nothing: its record keeps the run and says why
// it cannot be undone, so the list of kept runs tells it.
void stopRecording(Tag why, const std::string& problem)
{
    recording.off = true;
    recording.problem = problem;
    recording.pending.clear();
    // A run too large to record still changes files: its record says it cannot be undone.
    if (!recording.file.isOpen() && (why != Tag::tooLarge || !openRecord())) return;
    recording.end = recording.runEnd;
    if (recording.file.truncate(recording.end) == 0)
        appendUndoEntry(recording.file, newHashKind, why, "", true);
}

void broken()
{
    stopRecording(Tag::broken, std::string("The record of this run could not be written (") +
                                   dos::errorText(dos::doserrno()) + "): the run cannot be undone");
}

// Gathers an entry, unless it would take the record past its limit.
bool add(Tag tag, const Fields& fields)
{
    if (!recording.active || recording.off) return false;
    std::string bytes = undo_format::entry(tag, fields.bytes());
    const long long size = recording.end + static_cast<long long>(recording.pending.size() + bytes.size());
    if (size > recordLimit) {
        stopRecording(Tag::tooLarge, "The record of this run would pass 1 GB: the run cannot be undone");
        return false;
    }
    recording.pending += bytes;
    if (recording.pending.size() >= flushAt && flush() != 0) {
        broken();
        return false;
    }
    return true;
}

}  // namespace

void beginUndoRun(const UndoRunInfo& info)
{
    resetUndoRecorder();
    if (engine::settings().undoruns <= 0) return;
    recording.active = true;
    recording.info = info;
}

void beginUndoFile(const std::string& host, const std::string& shown, const dos::FileId& id, long long bornAt)
{
    recording.inFile = false;
    if (!recording.active || recording.off) return;
    recording.inFile = true;
    recording.fileChanges = 0;
    ++recording.files;
    Fields file;
    file.u32(recording.files).text(host).text(shown).u64(id.device).u64(id.inode);
    add(Tag::file, file.u64(bornAt >= 0 ? static_cast<std::uint64_t>(bornAt) : undo_format::unknownTime));
}

void addUndoChange(long long place, long line, std::string_view oldBytes, std::string_view newBytes)
{
    if (!recording.inFile) return;
    Fields change;
    change.u32(recording.files).u64(static_cast<std::uint64_t>(place)).u64(static_cast<std::uint64_t>(line));
    if (add(Tag::change, change.text(oldBytes).text(newBytes))) ++recording.fileChanges;
}

bool undoFileReady(const FileFingerprint& before, const FileFingerprint& after)
{
    if (!recording.active) return true;  // nothing is to be recorded
    if (!recording.inFile) return false;
    recording.inFile = false;
    Fields ready;
    ready.u32(recording.files);
    print(print(ready, before), after).u64(static_cast<std::uint64_t>(recording.fileChanges));
    if (!add(Tag::ready, ready)) return false;
    if (flush() != 0) {
        broken();
        return false;
    }
    recording.awaitingSync.push_back(recording.files);
    ++recording.filesReady;
    return true;
}

std::uint32_t undoFileNumber()
{
    return recording.active && !recording.off ? recording.files : 0;
}

void addUndoRecordTo(dos::SyncBarrier& barrier)
{
    // Files made ready from now on wait for the next barrier.
    recording.inBarrier = std::move(recording.awaitingSync);
    recording.awaitingSync.clear();
    if (recording.inBarrier.empty()) return;
    barrier.add(recording.file);
    // The record's name in its folder must last a crash as well as its bytes.
    if (!recording.folderSynced) barrier.addFolder(undoFolder());
}

void undoFileSynced(bool onDisk)
{
    if (recording.inBarrier.empty()) return;
    const std::vector<std::uint32_t> synced = std::move(recording.inBarrier);
    recording.inBarrier.clear();
    if (onDisk) {
        recording.folderSynced = true;
        return;
    }
    // Left as they were after all: nothing of them is to be restored.
    for (const std::uint32_t number : synced) {
        --recording.filesReady;
        Fields dropped;
        add(Tag::dropped, dropped.u32(number));
    }
}

void undoFileWithdrawn(std::uint32_t number)
{
    if (number == 0 || !recording.active || recording.off) return;
    for (std::vector<std::uint32_t>* awaiting : {&recording.awaitingSync, &recording.inBarrier})
        awaiting->erase(std::remove(awaiting->begin(), awaiting->end(), number), awaiting->end());
    --recording.filesReady;
    Fields dropped;
    // On the disk with the next barrier, like the entry it takes back.
    if (add(Tag::dropped, dropped.u32(number)) && flush() != 0) broken();
}

void undoFileDropped()
{
    if (!recording.inFile) return;
    recording.inFile = false;
    // Before the first file is ready nothing of the run need be written: the
    // entries waiting are this file's alone.
    if (!recording.file.isOpen()) {
        recording.pending.clear();
        return;
    }
    Fields dropped;
    add(Tag::dropped, dropped.u32(recording.files));
}

void endUndoRun()
{
    if (recording.file.isOpen()) {
        if (recording.filesReady == 0 && !recording.off) {
            // No file was changed: there is nothing to take back.
            dos::removeHostFile(recording.path);
        } else if (!recording.off && add(Tag::ended, Fields())) {
            if (flush() != 0 || recording.file.sync() != 0) broken();
        }
        recording.file = dos::HostFile();
    }
    const bool recorded = recording.active;
    recording.active = false;
    recording.inFile = false;
    if (recorded) pruneUndoRuns(engine::settings().undoruns);
}

std::string undoProblemOnce()
{
    if (recording.problem.empty() || recording.problemTold) return "";
    recording.problemTold = true;
    return recording.problem;
}

long long undoRecordLimit()
{
    return recordLimit;
}

void setUndoRecordLimit(long long bytes)
{
    recordLimit = bytes;
}

void resetUndoRecorder()
{
    recording = Recording();
}

#include "engine/undo_record.h"

#include <algorithm>
#include <vector>

#include "dos/error.h"
#include "engine/settings.h"
#include "engine/undo_runs.h"
#include "engine/undo_store.h"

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
    long long run = 0;                       // its number in the store, once the first entries are stored
    dos::HostFile lock;                      // the run's lock in the store, held while it lasts
    dos::HostFile log;                       // the store's write-ahead log, for the barriers
    bool folderSynced = false;               // the names of the store's files are on the disk
    long long size = 0;                      // the bytes stored of the record, as its entries count them
    long long runSize = 0;                   // those of its run entry
    std::vector<undo_store::Entry> pending;  // entries not yet stored
    long long pendingSize = 0;
    std::vector<std::uint32_t>
        awaitingSync;  // files whose changes wait for the commit that puts them on the disk
    std::vector<std::uint32_t> inBarrier;  // those committed for the barrier under way (addUndoRecordTo)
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

// The bytes an entry takes, as the record counts them against its limit.
long long entrySize(const std::string& payload)
{
    return static_cast<long long>(undo_format::entry(Tag::run, "").size() + payload.size());
}

// The run in the store, made when the first entries are stored: a run
// killed before that leaves nothing there.
bool openRecord()
{
    if (recording.run != 0) return true;
    const UndoRunInfo& info = recording.info;
    recording.run = undo_store::addRun(info, newHashKind, false, recording.lock);
    if (recording.run == 0) return false;
    Fields run;
    run.u64(static_cast<std::uint64_t>(info.time)).text(info.path).text(info.search).text(info.replacement);
    run.u32(info.deleting ? 1 : 0).text(info.folder);
    recording.size = recording.runSize =
        static_cast<long long>(undo_format::opening.size()) + entrySize(run.bytes());
    return true;
}

// Stores the entries gathered; durable: on the disk when it returns.
int flush(bool durable = false)
{
    if (recording.pending.empty())
        return durable && recording.run != 0 ? undo_store::makeDurable(recording.run) : 0;
    if (!openRecord()) return -1;
    if (undo_store::storeEntries(recording.run, recording.pending, durable) != 0) return -1;
    recording.size += recording.pendingSize;
    recording.pending.clear();
    recording.pendingSize = 0;
    return 0;
}

// From now on the run records nothing: its record keeps the run and says why
// it cannot be undone, so the list of kept runs tells it.
void stopRecording(Tag why, const std::string& problem)
{
    recording.off = true;
    recording.problem = problem;
    recording.pending.clear();
    recording.pendingSize = 0;
    // A run too large to record still changes files: its record says it cannot be undone.
    if (recording.run == 0 && (why != Tag::tooLarge || !openRecord())) return;
    recording.size = recording.runSize;
    if (undo_store::forgetFiles(recording.run) == 0)
        undo_store::storeEntries(recording.run, {{why, std::string()}}, true);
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
    const long long bytes = entrySize(fields.bytes());
    if (recording.size + recording.pendingSize + bytes > recordLimit) {
        stopRecording(Tag::tooLarge, "The record of this run would pass 1 GB: the run cannot be undone");
        return false;
    }
    recording.pending.push_back({tag, fields.bytes()});
    recording.pendingSize += bytes;
    if (recording.pendingSize >= static_cast<long long>(flushAt) && flush() != 0) {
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
    // Opened now, so that a store left alone as not private is named with
    // what the start found, before the first file of the run.
    undo_store::usable();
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

bool undoFileReady(const FileFingerprint& before, const FileFingerprint& after, long replaced)
{
    if (!recording.active) return true;  // nothing is to be recorded
    if (!recording.inFile) return false;
    recording.inFile = false;
    Fields ready;
    ready.u32(recording.files);
    print(print(ready, before), after).u64(static_cast<std::uint64_t>(recording.fileChanges));
    ready.u64(static_cast<std::uint64_t>(std::max(0L, replaced)));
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
    // Committed now; on the disk with the barrier, which syncs the store's
    // log beside the work files and ends before any copy back of these
    // files. A run whose record cannot get there cannot be undone, and says so.
    if (flush() != 0) {
        broken();
        return;
    }
    if (!recording.log.isOpen() && !undo_store::openLogForSync(recording.log)) {
        // Without its log at hand, the record is put down before the barrier begins.
        if (undo_store::makeDurable(recording.run) != 0) broken();
        return;
    }
    barrier.add(recording.log);
    // The names of the store's files must last a crash as well as their bytes.
    if (!recording.folderSynced) barrier.addFolder(undo_store::storeFolder());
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
    if (recording.run == 0) {
        recording.pending.clear();
        recording.pendingSize = 0;
        return;
    }
    Fields dropped;
    add(Tag::dropped, dropped.u32(recording.files));
}

void endUndoRun()
{
    if (recording.run != 0) {
        if (recording.filesReady == 0 && !recording.off) {
            // No file was changed: there is nothing to take back.
            undo_store::removeRun(recording.run);
        } else if (!recording.off && add(Tag::ended, Fields())) {
            if (flush(true) != 0) broken();
        }
        // Its lock goes: the run is over.
        recording.lock = dos::HostFile();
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

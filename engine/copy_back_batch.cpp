#include "engine/copy_back_batch.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/host_file.h"
#include "dos/sync_barrier.h"
#include "engine/record_edit.h"
#include "engine/rewrite_journal.h"
#include "engine/run_state.h"
#include "engine/run_work_files.h"
#include "engine/undo_record.h"
#include "engine/update_report.h"

namespace {

// A file copied back whose data is not yet known to be on the disk: the next
// barrier puts it there (the next batch's, or settleCopyBack's). Until then
// its work file stays and the journal names it: a crash a moment later must
// not leave a cut file and no copy.
struct PendingCopy {
    dos::File* file = nullptr;  // the file, open for the barrier
    std::string spec;
    dos::File* workStream = nullptr;  // its work file, open: a spare once the copy is there
    RunWorkFile work;
};

// A file of a run that does not ask: its work file is finished and its
// changes are in the record, but the checks before its copy back, the copy
// and its messages wait for the barrier it shares with the files after it.
struct DeferredFile {
    FileName name;              // mfile
    dos::File* file = nullptr;  // the file, open for reading and writing
    dos::File* work = nullptr;  // its work file, open
    RunWorkFile workFile;
    FileFingerprint seen;                  // the bytes the work file was made from
    std::vector<std::uint64_t> seenPages;  // and their page hashes
    FileFingerprint rewrite;               // the work file's
    std::uint32_t undoNumber = 0;          // in the record of changes
    long hits = 0;
    long replaced = 0;     // repct
    bool checked = false;  // its journal entry is written: it is for the barrier
    HeldLines lines;       // listed after the file before it, its ending's lines last
};

// A batch whose barrier is under way while the walk goes on: the disk puts
// its work files (and the copies of the batch before it) down while the next
// files are read and their work files written.
struct SyncingBatch {
    std::vector<DeferredFile> files;
    std::vector<PendingCopy> before;  // the copies back of the batch before
    HeldLines head;                   // its lines when it has no files of its own
    std::unique_ptr<dos::SyncBarrier> barrier;
};

// The batches of the run: one value, so that a reset is one assignment
// (once their open files are closed).
struct Batches {
    std::vector<PendingCopy> pendingCopies;
    std::vector<DeferredFile> batch;
    HeldLines laterLines;  // lines listed after the last file of the batch
    std::optional<SyncingBatch> syncing;
};

Batches batches;

// Files a batch holds at most. A barrier costs as much as rewriting a few
// small files; eight share one, while a folder keeps most of its work-file
// names free (the batch's, the syncing batch's and the copies waiting from
// the batch before that take twenty-four at most) and the descriptors held
// stay few.
constexpr std::size_t batchFiles = 8;
// Lines held at most, about: a file with very many matching lines ends the
// batches before it, and its own lines are then listed at once.
constexpr std::size_t heldLinesLimit = 1 << 20;

// Reads the whole file through the stream from its start: its fingerprint
// (a size of -1 when it could not be read).
FileFingerprint measure(dos::File* file)
{
    FingerprintBuilder print;
    dos::rewind(file);
    char block[8192];
    std::size_t got;
    while ((got = dos::fread(block, 1, sizeof block, file)) > 0) print.add(block, got);
    if (dos::ferror(file)) return FileFingerprint();
    return print.result();
}

// The barrier that was to put the pending copy back done on the disk ended:
// once it is there its work file goes; when the disk failed the work file
// stays and the list says so (why: the failure).
LineResult finishPending(const PendingCopy& done, bool onDisk, const std::string& why)
{
    dos::fclose(done.file);
    if (!onDisk) {
        keepWorkFile(done.workStream);
        return keptIn(done.spec.c_str(), done.work.spec.c_str(), why.c_str());
    }
    spareWorkFile(done.workStream, done.work);
    return lineListed;
}

// The file of the batch is left as it was: its work file goes, the journal
// says so, and the record of changes too unless a failed barrier has.
void leaveAlone(DeferredFile& f, bool inRecord = true)
{
    dos::fclose(f.file);
    f.file = nullptr;
    // Removed before it is closed, so that its lock marks it as long as it is there.
    if (removeWorkFile(f.workFile)) journalDone(f.workFile.host);
    dos::fclose(f.work);
    f.work = nullptr;
    forgetWorkFile(f.workFile.id);
    if (inRecord) undoFileWithdrawn(f.undoNumber);
}

}  // namespace

LineResult deferCopyBack(const FileName& name, dos::File*& editfile, long hits,
                         const FingerprintBuilder& read, bool& kept)
{
    kept = false;
    dos::File* work = engine::workFile().newfile;
    const long long newLength = dos::ftell(work);
    const FileFingerprint seen = read.result();
    const FileFingerprint rewrite = measure(work);
    if (rewrite.size != newLength) {
        delwork();
        return notUpdated(name.spec, diskReason("the work file could not be read").c_str());
    }
    // The record of its changes, so that whatever happens from here on can
    // be taken back. The run goes on when it cannot be kept (the list says
    // so): the file itself is as safe.
    const bool recorded = undoFileReady(seen, rewrite, engine::recordEdit().repct);
    if (!recorded && tellProblem(undoProblemOnce()) == lineRefused) {
        delwork();
        return lineRefused;
    }
    DeferredFile f;
    f.name = name;
    f.file = editfile;
    editfile = nullptr;
    f.workFile.spec = engine::workFile().wfile.spec;
    f.workFile.folder = engine::workFile().wfile.path;
    dos::hostPathOf(work, f.workFile.host);
    dos::fileIdOf(work, &f.workFile.id);
    f.work = takework();
    f.seen = seen;
    f.seenPages = read.pageHashes();
    f.rewrite = rewrite;
    f.undoNumber = recorded ? undoFileNumber() : 0;
    f.hits = hits;
    f.replaced = engine::recordEdit().repct;
    // Whatever was listed since the file before it waited comes before its ending.
    f.lines = std::move(batches.laterLines);
    batches.laterLines.clear();
    workFileMade(f.workFile.id);
    batches.batch.push_back(std::move(f));
    kept = true;
    holdLinesIn(&batches.laterLines);
    return lineListed;
}

namespace {

// The file of the batch was changed by another program since it was read:
// it is left alone, and told why.
void changedMeanwhile(DeferredFile& f)
{
    // The work file would put back the old text and lose that change.
    leaveAlone(f);
    notUpdated(f.name.spec, "it was changed by another program");
}

// Whether the file of the batch is still what was read, under its name: its
// bytes those the work file was made from, and its name leading to it.
// Otherwise it is left alone and told why, and the answer is false.
bool stillAsRead(DeferredFile& f)
{
    const FileFingerprint now = measure(f.file);
    if (now.size < 0 || now != f.seen) {
        changedMeanwhile(f);
        return false;
    }
    // The name must still lead to the file that was read: one put in its
    // place (or a link to somewhere else) is not what was checked.
    dos::FileId id, named;
    if (dos::fileIdOf(f.file, &id) != 0 || dos::fileId(f.name.spec, &named) != 0 || id != named) {
        leaveAlone(f);
        notUpdated(f.name.spec, "it was replaced by another file");
        return false;
    }
    return true;
}

// The hash of the file's bytes from the rewrite's length to the end of the
// page that holds it, as recovery checks a copy back cut short; false when
// that page no longer holds what the editing pass read.
bool cutHashOf(DeferredFile& f, std::uint64_t& cut)
{
    const HashKind kind = f.seen.kind;
    cut = pageHash(kind, nullptr, 0);
    const long long at = f.rewrite.size;
    if (at >= f.seen.size) return true;  // nothing of the file is cut off
    const long long page = at / dos::overwritePage;
    const long long start = page * dos::overwritePage;
    const std::size_t length =
        static_cast<std::size_t>(std::min<long long>(dos::overwritePage, f.seen.size - start));
    char bytes[dos::overwritePage];
    if (static_cast<std::size_t>(page) >= f.seenPages.size() ||
        dos::fseek(f.file, static_cast<long>(start), SEEK_SET) != 0 ||
        dos::fread(bytes, 1, length, f.file) != length || pageHash(kind, bytes, length) != f.seenPages[page])
        return false;
    cut = pageHash(kind, bytes + (at - start), length - static_cast<std::size_t>(at - start));
    return true;
}

// Gets a file of the batch ready for the barrier: the journal names its work
// file as the one that holds its text, with what recovery needs to tell how
// far a copy back got. The bytes are those the editing pass read; the last
// look at them is taken just before the copy back (stillAsRead). False: it
// was left alone (and told why).
bool checkedForCopy(DeferredFile& f)
{
    CopyBackEntry entry;
    if (!cutHashOf(f, entry.originalCut)) {
        changedMeanwhile(f);
        return false;
    }
    dos::fileIdOf(f.file, &entry.targetId);
    entry.original = f.seen;
    entry.originalPages = f.seenPages;
    entry.rewrite = f.rewrite;
    dos::hostPathOf(f.file, entry.target);
    entry.work = f.workFile.host;
    entry.workId = f.workFile.id;
    // From the moment the file is written over, the work file may be its only
    // complete copy: the journal says so, or the file is not written over.
    if (journalCopyBack(entry) != 0) {
        leaveAlone(f);
        notUpdated(f.name.spec, unjournalled().c_str());
        return false;
    }
    return true;
}

// After the batch's barrier: the copy back of one of its files, and its
// ending as the list tells it.
void copyBack(DeferredFile& f, bool onDisk, const std::string& workFailed)
{
    if (!onDisk) {
        // The file was not touched: its work file goes, and the journal says so.
        leaveAlone(f, false);
        notUpdated(f.name.spec, workFailed.c_str());
        return;
    }
    // Another run may be at this very step for the same file, past its own
    // last look: each holds the file's update lock from that look to the end
    // of its copy, so that no run writes over what another has just written.
    // The one that finds the lock taken leaves the file to the other.
    if (dos::lockForUpdate(f.file) != 0) {
        const bool held = dos::doserrno() == dos::Error::lockViolation;
        leaveAlone(f);
        notUpdated(f.name.spec,
                   held ? "another run is updating it" : diskReason("it cannot be locked").c_str());
        return;
    }
    // Checked again at the last moment, under the lock: the walk went on while
    // the barrier ran, and another program, or another run whose lock has
    // gone since, may have saved the file meanwhile.
    if (!stillAsRead(f)) return;
    const int copied = dos::overwrite(f.file, f.work);
    // Written: another run that looks at the file now finds it changed. It
    // need not wait for the disk, nor for this run's next barrier.
    dos::unlockForUpdate(f.file);
    dos::File* const work = f.work;
    f.work = nullptr;
    if (copied != 0) {
        keepWorkFile(work);
        dos::fclose(f.file);
        f.file = nullptr;
        keptIn(f.name.spec, f.workFile.spec.c_str(), diskReason("the copy back failed").c_str());
        return;
    }
    // The work file stays until the copy is on the disk; it goes then.
    batches.pendingCopies.push_back(PendingCopy{f.file, f.name.spec, work, f.workFile});
    f.file = nullptr;
}

// Deals with each file of files still to be dealt with, its lines held in
// its own place; after oom() each is left as it was instead.
template <typename Deal>
void forEachWaiting(const BatchScan& scan, std::vector<DeferredFile>& files, Deal deal)
{
    for (DeferredFile& f : files) {
        if (!f.file) continue;  // left alone, or copied back
        holdLinesIn(&f.lines);
        scan.current = f.name;
        engine::setReplaced(f.replaced);
        if (linesLost())
            leaveAlone(f);
        else
            deal(f);
        f.replaced = engine::recordEdit().repct;  // none, when it was not updated
    }
}

// Begins the barrier of the batch (none may be under way): the checks and
// journal entries of its files, then one barrier for all of them (their work
// files, the record of changes, the journal, the copies of the batch before).
// Whatever is listed from now on waits until the batch has been finished.
void startBatch(const BatchScan& scan)
{
    const FileName scanned = scan.current;  // the file being scanned, if any
    const long scannedReplaced = engine::recordEdit().repct;
    forEachWaiting(scan, batches.batch, [](DeferredFile& f) { f.checked = checkedForCopy(f); });
    SyncingBatch s;
    s.files = std::move(batches.batch);
    batches.batch.clear();
    s.before = std::move(batches.pendingCopies);
    batches.pendingCopies.clear();
    s.barrier = std::make_unique<dos::SyncBarrier>();
    for (const PendingCopy& p : s.before) s.barrier->add(p.file);
    for (const DeferredFile& f : s.files)
        if (f.file) s.barrier->add(f.work);
    addUndoRecordTo(*s.barrier);
    addJournalTo(*s.barrier);
    s.barrier->start();
    batches.syncing = std::move(s);
    scan.current = scanned;
    engine::setReplaced(scannedReplaced);
    holdLinesIn(&batches.laterLines);
}

// Finishes the batch whose barrier is under way, if any: each copy back in
// order, then the lines held since the batch began, each file's ending after
// its own lines. After oom() no file of the batch is copied back: its lines
// are gone with the list, and the disk keeps the files as they were.
LineResult finishSyncing(const BatchScan& scan)
{
    if (!batches.syncing) return lineListed;
    SyncingBatch s = std::move(*batches.syncing);
    batches.syncing.reset();
    const FileName scanned = scan.current;
    const long scannedReplaced = engine::recordEdit().repct;
    HeldLines* const beforeAll = s.files.empty() ? &s.head : &s.files.front().lines;
    const bool onDisk = s.barrier->wait() == 0;
    // Said of each file the barrier was for: the failure cannot be told apart.
    const std::string copyFailed = onDisk ? "" : diskReason("the copy back failed");
    const std::string workFailed = onDisk ? "" : diskReason("the work file could not be written");
    holdLinesIn(beforeAll);
    for (const PendingCopy& p : s.before) finishPending(p, onDisk, copyFailed);
    undoFileSynced(onDisk);
    forEachWaiting(scan, s.files,
                   [&workFailed, onDisk](DeferredFile& f) { copyBack(f, onDisk, workFailed); });
    // Each file's summary closes its ending, as when it was scanned.
    for (DeferredFile& f : s.files) {
        if (linesLost()) break;
        holdLinesIn(&f.lines);
        scan.current = f.name;
        engine::setReplaced(f.replaced);
        scan.summary(f.hits);
    }
    holdLinesIn(nullptr);
    releaseLines(s.head);
    for (DeferredFile& f : s.files) releaseLines(f.lines);
    scan.current = scanned;
    engine::setReplaced(scannedReplaced);
    const bool lost = linesLost();
    if (batches.batch.empty()) {
        // Nothing waits any more: lines are listed as they come.
        releaseLines(batches.laterLines);
        resetHeldLines();
    } else {
        holdLinesIn(&batches.laterLines);
    }
    return lost ? lineRefused : lineListed;
}

// Finishes every file waiting, up to the last one kept: the batch whose
// barrier is under way, then the batch, each with a barrier of its own.
LineResult finishBatch(const BatchScan& scan)
{
    const LineResult before = finishSyncing(scan);
    startBatch(scan);
    const LineResult now = finishSyncing(scan);
    return before == lineRefused ? before : now;
}

}  // namespace

// A file was added to the batch: when the batch is full, the batch before it
// is finished and its barrier begins, to go on while the next files are read.
// A run that asks finishes each file before the next question.
void batchGrew(const BatchScan& scan)
{
    if (heldLineBytes() > heldLinesLimit || engine::flags().prompt) {
        finishBatch(scan);
    } else if (batches.batch.size() >= batchFiles) {
        finishSyncing(scan);
        startBatch(scan);
    }
}

// Whether a work file of the run waits in the DOS folder.
bool workFileWaitsIn(const char* folder)
{
    const auto waitsIn = [folder](const std::vector<PendingCopy>& copies,
                                  const std::vector<DeferredFile>& files) {
        for (const PendingCopy& p : copies)
            if (p.work.folder == folder) return true;
        for (const DeferredFile& f : files)
            if (f.workFile.folder == folder) return true;
        return false;
    };
    return waitsIn(batches.pendingCopies, batches.batch) ||
           (batches.syncing && waitsIn(batches.syncing->before, batches.syncing->files));
}

LineResult finishBatchesHoldingTooMuch(const BatchScan& scan)
{
    if ((!batches.batch.empty() || batches.syncing) && heldLineBytes() > heldLinesLimit)
        return finishBatch(scan);
    return lineListed;
}

LineResult settleBatches(const BatchScan& scan)
{
    if (finishSyncing(scan) == lineRefused) return lineRefused;
    if (!batches.batch.empty() && finishBatch(scan) == lineRefused) return lineRefused;
    // The batch's copies wait for a barrier of their own.
    if (batches.pendingCopies.empty()) return lineListed;
    return finishBatch(scan);
}

void resetBatches()
{
    if (batches.syncing) {
        batches.syncing->barrier->wait();
        for (const PendingCopy& p : batches.syncing->before) batches.pendingCopies.push_back(p);
        for (DeferredFile& f : batches.syncing->files) batches.batch.push_back(std::move(f));
    }
    for (const PendingCopy& p : batches.pendingCopies) {
        dos::fclose(p.file);
        dos::fclose(p.workStream);
    }
    for (DeferredFile& f : batches.batch) {
        dos::fclose(f.file);
        dos::fclose(f.work);
    }
    batches = Batches{};
}

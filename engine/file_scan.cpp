#include "engine/file_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/find.h"
#include "dos/host_file.h"
#include "dos/paths.h"
#include "dos/sync_barrier.h"
#include "engine/occurrence.h"
#include "engine/page_state.h"
#include "engine/raw_record.h"
#include "engine/read_ahead.h"
#include "engine/record_edit.h"
#include "engine/result_log.h"
#include "engine/rewrite_journal.h"
#include "engine/run_work_files.h"
#include "engine/search_run.h"
#include "engine/shown_name.h"
#include "engine/undo_record.h"
#include "utils/fileops.h"

FileName mfile;
dos::File* datfile = nullptr;
char rec[recordRoom] = "";
int reclen = 0;
long recno = 0;
int matchp = -1;
long runhits = 0;
long notupdated = 0;
long cutshort = 0;
long unreadfiles = 0;
long gaveupfiles = 0;

namespace {

// In a rewriting run, the file being rewritten, open once for reading and
// writing in binary: it is judged, read, checked and written through this one
// descriptor, never by its name again.
dos::File* editfile = nullptr;

// The real host path of the folder the run searches, for the rule that a
// rewrite never reaches through a link out of it.
std::string startFolder;

// The files a rewriting run has opened. Links can lead to one file under several
// names; changing it a second time would apply each replacement to its own result.
std::set<dos::FileId> filesSeen;

// True when the run has met this file before; remembers it otherwise.
bool metBefore(const char* path)
{
    dos::FileId id;
    const bool known = dos::fileIdFound(foundFile(), &id) == 0 || dos::fileId(path, &id) == 0;
    return known && !filesSeen.insert(id).second;
}

// Copies text into out (room bytes), cut to fit.
void copyCut(char* out, std::size_t room, const char* text)
{
    const std::size_t n = strnlen(text, room - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

enum class Read { record, end, tooLong };

// The next record of datfile into rec. A last line without a line feed gets
// one; a line of more than maxRecordText characters is no record.
Read readRecord()
{
    int length = 0;
    if (!dos::fgets(rec, maxRecord + 1, datfile, &length)) return Read::end;
    if (length > 0 && rec[length - 1] == '\n') {
        reclen = length;
        return Read::record;
    }
    if (length > maxRecordText) return Read::tooLong;
    rec[length++] = '\n';
    rec[length] = 0;
    reclen = length;
    return Read::record;
}

// Tells that the file was not updated, and why; counts it.
ReportResult notUpdated(const char* file, const char* why)
{
    ++notupdated;
    repct = 0;  // the summary claims no change that did not reach the disk
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Unable to update %s: %s", shownName(file).c_str(), why);
    return infoline(line) == lineRefused ? reportOutOfMemory : reported;
}

// Tells that a file could not be rewritten in full and where its whole text is.
ReportResult keptIn(const char* file, const char* work, const char* why)
{
    if (notUpdated(file, why) == reportOutOfMemory) return reportOutOfMemory;
    char line[lineRoom];
    std::snprintf(line, sizeof line, " Its full text is kept in %s", shownName(work).c_str());
    return infoline(line) == lineRefused ? reportOutOfMemory : reported;
}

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
std::vector<PendingCopy> pendingCopies;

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
std::vector<DeferredFile> batch;
// Lines listed after the last file of the batch.
HeldLines laterLines;

// Files a batch holds at most. A barrier costs as much as rewriting a few
// small files; eight share one, while a folder keeps most of its work-file
// names free (the batch's, the syncing batch's and the copies waiting from
// the batch before that take twenty-four at most) and the descriptors held
// stay few.
constexpr std::size_t batchFiles = 8;
// Lines held at most, about: a file with very many matching lines ends the
// batches before it, and its own lines are then listed at once.
constexpr std::size_t heldLinesLimit = 1 << 20;

// Why a file is not updated when its journal entry could not be written.
std::string unjournalled()
{
    return "its recovery record could not be written (" + journalFailure() + ")";
}

// Why a disk failure happened, for the reason in a line.
std::string diskReason(const char* what)
{
    std::string reason = what;
    reason += " (";
    reason += dos::errorText(dos::doserrno());
    reason += ")";
    return reason;
}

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

// Lists a protection the run lacks (why it cannot be undone, where its journal
// is not kept), said once by its owner; nothing when problem is empty.
ReportResult tellProblem(const std::string& problem)
{
    if (problem.empty()) return reported;
    char line[lineRoom];
    std::snprintf(line, sizeof line, " %s", problem.c_str());
    return infoline(line) == lineRefused ? reportOutOfMemory : reported;
}

// The barrier that was to put the pending copy back done on the disk ended:
// once it is there its work file goes; when the disk failed the work file
// stays and the list says so (why: the failure).
ReportResult finishPending(const PendingCopy& done, bool onDisk, const std::string& why)
{
    dos::fclose(done.file);
    if (!onDisk) {
        keepWorkFile(done.workStream);
        return keptIn(done.spec.c_str(), done.work.spec.c_str(), why.c_str());
    }
    spareWorkFile(done.workStream, done.work);
    return reported;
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

// The work file has been finished: keeps the file for the barrier of its
// batch, its ending listed then. Anything but reported: the file is not
// kept, and the work file goes with the scan (the report says why).
// read: the bytes the work file was made from; kept: whether it was.
ReportResult deferCopyBack(long hits, const FingerprintBuilder& read, bool& kept)
{
    kept = false;
    dos::File* work = newfile;
    const long long newLength = dos::ftell(work);
    const FileFingerprint seen = read.result();
    const FileFingerprint rewrite = measure(work);
    if (rewrite.size != newLength) {
        delwork();
        return notUpdated(mfile.spec, diskReason("the work file could not be read").c_str());
    }
    // The record of its changes, so that whatever happens from here on can
    // be taken back. The run goes on when it cannot be kept (the list says
    // so): the file itself is as safe.
    const bool recorded = undoFileReady(seen, rewrite);
    if (!recorded && tellProblem(undoProblemOnce()) == reportOutOfMemory) {
        delwork();
        return reportOutOfMemory;
    }
    DeferredFile f;
    f.name = mfile;
    f.file = editfile;
    editfile = nullptr;
    f.workFile.spec = wfile.spec;
    f.workFile.folder = wfile.path;
    dos::hostPathOf(work, f.workFile.host);
    dos::fileIdOf(work, &f.workFile.id);
    f.work = takework();
    f.seen = seen;
    f.seenPages = read.pageHashes();
    f.rewrite = rewrite;
    f.undoNumber = recorded ? undoFileNumber() : 0;
    f.hits = hits;
    f.replaced = repct;
    // Whatever was listed since the file before it waited comes before its ending.
    f.lines = std::move(laterLines);
    laterLines.clear();
    workFileMade(f.workFile.id);
    batch.push_back(std::move(f));
    kept = true;
    holdLinesIn(&laterLines);
    return reported;
}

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
    pendingCopies.push_back(PendingCopy{f.file, f.name.spec, work, f.workFile});
    f.file = nullptr;
}

// A batch whose barrier is under way while the walk goes on: the disk puts
// its work files (and the copies of the batch before it) down while the next
// files are read and their work files written.
struct SyncingBatch {
    std::vector<DeferredFile> files;
    std::vector<PendingCopy> before;  // the copies back of the batch before
    HeldLines head;                   // its lines when it has no files of its own
    std::unique_ptr<dos::SyncBarrier> barrier;
};
std::optional<SyncingBatch> syncing;

// Deals with each file of files still to be dealt with, its lines held in
// its own place; after oom() each is left as it was instead.
template <typename Deal>
void forEachWaiting(std::vector<DeferredFile>& files, Deal deal)
{
    for (DeferredFile& f : files) {
        if (!f.file) continue;  // left alone, or copied back
        holdLinesIn(&f.lines);
        mfile = f.name;
        repct = f.replaced;
        if (linesLost())
            leaveAlone(f);
        else
            deal(f);
        f.replaced = repct;  // none, when it was not updated
    }
}

// Begins the barrier of the batch (none may be under way): the checks and
// journal entries of its files, then one barrier for all of them (their work
// files, the record of changes, the journal, the copies of the batch before).
// Whatever is listed from now on waits until the batch has been finished.
void startBatch()
{
    const FileName scanned = mfile;  // the file being scanned, if any
    const long scannedReplaced = repct;
    forEachWaiting(batch, [](DeferredFile& f) { f.checked = checkedForCopy(f); });
    SyncingBatch s;
    s.files = std::move(batch);
    batch.clear();
    s.before = std::move(pendingCopies);
    pendingCopies.clear();
    s.barrier = std::make_unique<dos::SyncBarrier>();
    for (const PendingCopy& p : s.before) s.barrier->add(p.file);
    for (const DeferredFile& f : s.files)
        if (f.file) s.barrier->add(f.work);
    addUndoRecordTo(*s.barrier);
    addJournalTo(*s.barrier);
    s.barrier->start();
    syncing = std::move(s);
    mfile = scanned;
    repct = scannedReplaced;
    holdLinesIn(&laterLines);
}

// Finishes the batch whose barrier is under way, if any: each copy back in
// order, then the lines held since the batch began, each file's ending after
// its own lines. After oom() no file of the batch is copied back: its lines
// are gone with the list, and the disk keeps the files as they were.
ReportResult finishSyncing()
{
    if (!syncing) return reported;
    SyncingBatch s = std::move(*syncing);
    syncing.reset();
    const FileName scanned = mfile;
    const long scannedReplaced = repct;
    HeldLines* const beforeAll = s.files.empty() ? &s.head : &s.files.front().lines;
    const bool onDisk = s.barrier->wait() == 0;
    // Said of each file the barrier was for: the failure cannot be told apart.
    const std::string copyFailed = onDisk ? "" : diskReason("the copy back failed");
    const std::string workFailed = onDisk ? "" : diskReason("the work file could not be written");
    holdLinesIn(beforeAll);
    for (const PendingCopy& p : s.before) finishPending(p, onDisk, copyFailed);
    undoFileSynced(onDisk);
    forEachWaiting(s.files, [&workFailed, onDisk](DeferredFile& f) { copyBack(f, onDisk, workFailed); });
    // Each file's summary closes its ending, as when it was scanned.
    for (DeferredFile& f : s.files) {
        if (linesLost()) break;
        holdLinesIn(&f.lines);
        mfile = f.name;
        repct = f.replaced;
        filesummary(f.hits);
    }
    holdLinesIn(nullptr);
    releaseLines(s.head);
    for (DeferredFile& f : s.files) releaseLines(f.lines);
    mfile = scanned;
    repct = scannedReplaced;
    const bool lost = linesLost();
    if (batch.empty()) {
        // Nothing waits any more: lines are listed as they come.
        releaseLines(laterLines);
        resetHeldLines();
    } else {
        holdLinesIn(&laterLines);
    }
    return lost ? reportOutOfMemory : reported;
}

// Finishes every file waiting, up to the last one kept: the batch whose
// barrier is under way, then the batch, each with a barrier of its own.
ReportResult finishBatch()
{
    const ReportResult before = finishSyncing();
    startBatch();
    const ReportResult now = finishSyncing();
    return before == reportOutOfMemory ? before : now;
}

// A file was added to the batch: when the batch is full, the batch before it
// is finished and its barrier begins, to go on while the next files are read.
// A run that asks finishes each file before the next question.
void batchGrew()
{
    if (heldLineBytes() > heldLinesLimit || prompt) {
        finishBatch();
    } else if (batch.size() >= batchFiles) {
        finishSyncing();
        startBatch();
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
    return waitsIn(pendingCopies, batch) || (syncing && waitsIn(syncing->before, syncing->files));
}

// The file was not opened, for the failure reported.
OpenResult notOpened(ReportResult report)
{
    return report == reportOutOfMemory ? openOutOfMemory : fileSkipped;
}

}  // namespace

ReportResult settleCopyBack()
{
    if (finishSyncing() == reportOutOfMemory) return reportOutOfMemory;
    if (!batch.empty() && finishBatch() == reportOutOfMemory) return reportOutOfMemory;
    // The batch's copies wait for a barrier of their own.
    if (pendingCopies.empty()) return reported;
    return finishBatch();
}

void resetScanState()
{
    mfile = FileName();
    if (datfile) dos::fclose(datfile);
    datfile = nullptr;
    if (editfile) dos::fclose(editfile);
    editfile = nullptr;
    std::memset(rec, 0, sizeof rec);
    reclen = 0;
    recno = 0;
    matchp = -1;
    runhits = 0;
    notupdated = 0;
    cutshort = 0;
    unreadfiles = 0;
    gaveupfiles = 0;
    filesSeen.clear();
    forgetFoundFiles();
    resetRunWorkFiles();
    if (syncing) {
        syncing->barrier->wait();
        for (const PendingCopy& p : syncing->before) pendingCopies.push_back(p);
        for (DeferredFile& f : syncing->files) batch.push_back(std::move(f));
        syncing.reset();
    }
    for (const PendingCopy& p : pendingCopies) {
        dos::fclose(p.file);
        dos::fclose(p.workStream);
    }
    pendingCopies.clear();
    for (DeferredFile& f : batch) {
        dos::fclose(f.file);
        dos::fclose(f.work);
    }
    batch.clear();
    laterLines.clear();
    holdLinesIn(nullptr);
    resetHeldLines();
    startFolder.clear();
    resetRawRecord();
}

void beginScanRun()
{
    runhits = 0;
    notupdated = 0;
    cutshort = 0;
    unreadfiles = 0;
    gaveupfiles = 0;
    filesSeen.clear();
    forgetFoundFiles();
    resetRunWorkFiles();
    resetHeldLines();
    dos::forgetSlowFileSystems();
    // The run has made the folder it searches current.
    std::string host;
    startFolder = dos::toHostPath(curdir, host) == 0 ? dos::realHostPath(host) : std::string();
}

void endScanRun()
{
    removeSpareWorkFiles();
    endJournal();
}

void closeFiles()
{
    if (datfile) {
        dos::fclose(datfile);
        datfile = nullptr;
    }
    if (editfile) {
        dos::fclose(editfile);
        editfile = nullptr;
    }
    if (newfile) {
        dos::fclose(newfile);
        newfile = nullptr;
    }
    wfopen = 0;
}

namespace {

// Passes over the records ahead that cannot match, in bulk, as far as the
// stream's read-ahead holds them as they will be read. Read one by one they would
// only be found not to match and dropped, so this is for a pass that writes no
// record. Stops before the record that holds the first possible match and before
// a line too long to be a record: the record-by-record reading deals with those.
// (A match can only lie where the search string occurs in the block; one that
// spans records, through a line feed in the search string, is looked at again
// record by record. A pattern is tried on each record of the block.)
//
// A search string without CR and line feed cannot match across the CR of a
// CR LF pair, which reading drops, so text with DOS line ends is passed over in
// bulk too. Such a line is held to the limit with its CR counted: one that
// would just fit as a record is left to the record-by-record reading.
long skipUnmatched()
{
    long lines = 0;
    const bool overPairs = std::strpbrk(searchstr, "\r\n") == nullptr;
    const auto peek = overPairs ? dos::fpeekLines : dos::fpeek;
    const auto skip = overPairs ? dos::fskipLines : dos::fskip;
    const char* data = nullptr;
    std::size_t size;
    while ((size = peek(datfile, &data)) > 0) {
        const void* lastLf = memrchr(data, '\n', size);
        if (!lastLf) return lines;
        std::size_t stop =
            static_cast<std::size_t>(static_cast<const char*>(lastLf) - data) + 1;  // whole records
        const long at = firstPossibleOccurrence(data, static_cast<long>(stop));
        if (at >= 0) {
            const void* lf = memrchr(data, '\n', static_cast<std::size_t>(at));
            stop = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1 : 0;
        }
        // Each record passed over has its line feed within maxRecord bytes of its start.
        std::size_t passed = 0;
        while (passed < stop) {
            const void* lf = memrchr(data + passed, '\n', std::min<std::size_t>(maxRecord, stop - passed));
            if (!lf) break;
            passed = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        }
        lines += static_cast<long>(std::count(data, data + passed, '\n'));
        skip(datfile, passed);
        if (passed < size) return lines;
    }
    return lines;
}

}  // namespace

int findMatch(int from)
{
    return findOccurrence(rec, reclen, from);
}

OpenResult openmfile()
{
    copyCut(mfile.path, sizeof mfile.path, curdir);
    copyCut(mfile.name, sizeof mfile.name, foundFileName());
    mfile.combine();
    // The first pass only reads: it looks at the file the walk just listed,
    // through the listing. A file to be rewritten is opened once more, for
    // reading and writing, at its first match; whether it may be written is
    // told then, for a file that matches.
    if (changefile && metBefore(mfile.spec)) {
        // Dealt with once already, under the other name. Its copy back may
        // still wait: the batch ends, so that the disk and the list are
        // settled for it before anything else happens to it.
        return settleCopyBack() == reportOutOfMemory ? openOutOfMemory : fileSkipped;
    }
    // A file read ahead and found to hold nothing is done but for its name.
    std::string shown;
    const bool nothingInIt = readAheadFoundNothing(foundFileName(), shown);
    if (!nothingInIt) {
        datfile = dos::fopenfound(foundFile(), "rt");
        if (!datfile) datfile = dos::fopen(mfile.spec, "rt");
    }
    constexpr char searchingPrefix[] = "Searching ";
    constexpr std::size_t prefixLength = sizeof searchingPrefix - 1;
    char message[lineRoom];
    std::memcpy(message, searchingPrefix, prefixLength);
    if (!nothingInIt) {
        // Named from here on as the walk found it: the host path need not be
        // worked out again for each message about the file.
        std::string found;
        if (!dosnames && dos::foundHostPath(foundFile(), found)) showFoundAs(mfile.spec, found);
        shown = shownName(mfile.spec);
    }
    copyCut(message + prefixLength, sizeof message - prefixLength, shown.c_str());
    footmsg(message);
    if (nothingInIt) return fileHoldsNothing;
    if (!datfile) {
        ++unreadfiles;
        return notOpened(accessErr("open"));
    }
    return fileOpened;
}

namespace {

// Closes the scanned file and the work file when it goes out of scope, so that
// no way out of a file's scan can leave them open.
class FilesClosedOnExit {
public:
    FilesClosedOnExit() = default;
    ~FilesClosedOnExit() { closeFiles(); }
    FilesClosedOnExit(const FilesClosedOnExit&) = delete;
    FilesClosedOnExit& operator=(const FilesClosedOnExit&) = delete;
};

// What one pass over a file's records does.
enum class Pass {
    listing,    // a listing run's only pass: every matching record is listed
    findFirst,  // an editing run's first look: stops at the first match, deals with none
    editing,    // the editing pass of a run that changes no file: every match is dealt with
    rewriting,  // the editing pass of a rewriting run: every record goes to the work file too,
                // as the file holds it (editfile, in binary)
};

enum class PassEnd {
    textRead,    // no record left, a line too long to be a record, or a work file write failed
    firstMatch,  // the findFirst pass met a matching record
    stopWalk,    // record editing asked to stop the walk
    tooComplex,  // the pattern gave up on a record: the file must be left as it is
};

// The line that says where the scan of the file ended, and why.
LineResult tellLongLine(long line)
{
    ++cutshort;
    char text[lineRoom];
    std::snprintf(text, sizeof text,
                  " Line %ld of %s is longer than %d characters: the rest of the file was not searched", line,
                  shownName(mfile.spec).c_str(), maxRecordText);
    return infoline(text);
}

// The bytes the rewriting pass reads, as it reads them.
FingerprintBuilder passPrint;

// Where the rewriting pass's current record starts in the file, and the next one.
long long recordPlace = 0;
long long nextPlace = 0;

// The next record of the pass.
Read nextRecord(bool rewriting)
{
    if (!rewriting) return readRecord();
    switch (readRawRecord(editfile, passPrint)) {
    case RawRead::record:
        // The records of the text follow one another, byte for byte.
        recordPlace = nextPlace;
        nextPlace += static_cast<long long>(rawrec.bytes.size());
        return Read::record;
    case RawRead::end: return Read::end;
    case RawRead::tooLong: break;
    }
    return Read::tooLong;
}

// After the last record of a rewrite: what follows the text (a Ctrl-Z and
// everything after it, CRs after the last line) goes to the work file as it is.
void writeTail()
{
    writework(rawrec.tail.data(), static_cast<int>(rawrec.tail.size()));
    if (!rawrec.textEnded) return;
    char block[8192];
    std::size_t got;
    while ((got = dos::fread(block, 1, sizeof block, editfile)) > 0) {
        passPrint.add(block, got);
        writework(block, static_cast<int>(got));
    }
}

// A matching record of a rewrite has been dealt with: when it was changed
// or deleted, the run's record of changes gets its bytes before and after.
void recordChange(const std::string& before)
{
    if (delrec)
        addUndoChange(recordPlace, recno, before, "");
    else if (rawrec.bytes != before)
        addUndoChange(recordPlace, recno, before, rawrec.bytes);
}

// Why a file is not updated when the pattern gave up on one of its records.
constexpr const char* patternGaveUp = "the search pattern is too complex for one of its records";

// Tells, once per pass, that the pattern gave up on a record of the file:
// the one just read (recno).
ReportResult tellTooComplex(bool& told)
{
    if (told) return reported;
    told = true;
    ++gaveupfiles;
    return tellProblem("Pattern too complex for line " + std::to_string(recno) + " of " +
                       shownName(mfile.spec));
}

// Reads the file record by record from where it stands and deals with the
// matching ones as pass says; hits counts the records handed to record
// editing. last: how the last read ended.
PassEnd scanRecords(Pass pass, long& hits, Read& last)
{
    skiptonext = 0;
    title = 0;
    delrec = 0;
    repct = 0;
    hits = 0;
    recno = 0;
    // Records that are not written anywhere need not be read one by one.
    const bool rewriting = pass == Pass::rewriting;
    // A pattern's first look reads the whole file: a record the pattern gives
    // up on leaves the file as it is, which is best known before any question.
    const bool lookThrough = pass == Pass::findFirst && searchingByPattern();
    bool matched = false;
    bool toldTooComplex = false;
    for (;;) {
        if (!rewriting) recno += skipUnmatched();
        if ((last = nextRecord(rewriting)) != Read::record) break;
        ++recno;
        matchp = skiptonext ? -1 : findMatch(0);
        if (matchp < 0 && !skiptonext && occurrenceGaveUp()) {
            // Not judged: listed as such; a pass that may change the file ends.
            if (tellTooComplex(toldTooComplex) == reportOutOfMemory) return PassEnd::stopWalk;
            if (pass != Pass::listing) return PassEnd::tooComplex;
        } else if (matchp < 0) {
            if (rewriting) writework(rawrec.bytes.data(), static_cast<int>(rawrec.bytes.size()));
        } else if (pass == Pass::findFirst) {
            if (!lookThrough) return PassEnd::firstMatch;
            matched = true;
        } else {
            ++hits;
            ++runhits;
            const std::string before = rewriting ? rawrec.bytes : std::string();
            if (processhit() == hitStopWalk) return PassEnd::stopWalk;
            // The files waiting before this one end now rather than hold its lines without bound.
            if ((!batch.empty() || syncing) && heldLineBytes() > heldLinesLimit &&
                finishBatch() == reportOutOfMemory)
                return PassEnd::stopWalk;
            // The search after a replacement gave up on the rest of the record.
            if (occurrenceGaveUp())
                return tellTooComplex(toldTooComplex) == reportOutOfMemory ? PassEnd::stopWalk
                                                                           : PassEnd::tooComplex;
            if (rewriting) recordChange(before);
        }
        // A failed write is in wferror; only a rewrite writes the work file.
        if (rewriting && wferror) return PassEnd::textRead;
    }
    if (last == Read::tooLong) {
        // A rewrite is judged for such lines before it starts: one met now was
        // written since, and the rewrite is abandoned as changed meanwhile. A
        // first look that found a match leaves the line to the pass after it.
        if (!rewriting && !matched && tellLongLine(recno + 1) == lineRefused) return PassEnd::stopWalk;
    } else if (rewriting) {
        writeTail();
    }
    return matched ? PassEnd::firstMatch : PassEnd::textRead;
}

// The first line of more than maxRecordText characters, as the text view
// reads the file (CRs dropped, nothing after a Ctrl-Z); 0 when there is none,
// -1 when the file could not be read.
long firstLongLine(dos::File* file)
{
    dos::rewind(file);
    long line = 1;
    long length = 0;  // of the line so far, its CRs not counted
    char block[8192];
    std::size_t got;
    while ((got = dos::fread(block, 1, sizeof block, file)) > 0) {
        const char* const z = static_cast<const char*>(std::memchr(block, 26, got));
        const char* const end = z ? z : block + got;
        for (const char* at = block; at < end;) {
            const char* const lf =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            const char* const stop = lf ? lf : end;
            length += static_cast<long>((stop - at) - std::count(at, stop, '\r'));
            if (length > maxRecordText) return line;
            if (!lf) break;
            ++line;
            length = 0;
            at = lf + 1;
        }
        if (z) return 0;  // nothing after a Ctrl-Z is text
    }
    return dos::ferror(file) ? -1 : 0;
}

// Whether path lies inside the folder the run searches.
bool insideStartFolder(const std::string& path)
{
    if (startFolder.empty() || path.empty()) return false;
    if (startFolder == "/") return true;
    return path.size() > startFolder.size() && path.compare(0, startFolder.size(), startFolder) == 0 &&
           path[startFolder.size()] == '/';
}

// How getting a rewrite ready ended.
enum class Ready { go, listOnly, skipped };

// Opens the file for its rewrite and judges it: a plain file that may be
// written, inside the searched folder, and one a rewrite reproduces byte for
// byte but the changes. skipped: the file was reported (stop says how the
// report went); listOnly: it cannot be rewritten, its matches are listed.
Ready openForRewrite(ReportResult& stop)
{
    stop = reported;
    editfile = dos::fopen(mfile.spec, "r+b");
    if (!editfile) {
        const bool readOnly = dos::access(mfile.spec, 0) == 0 && dos::access(mfile.spec, 2) != 0;
        stop = notUpdated(mfile.spec, readOnly ? "it is read-only" : "it cannot be opened for writing");
        return Ready::skipped;
    }
    std::string real;
    if (dos::hostPathOf(editfile, real) != 0 || !insideStartFolder(real)) {
        stop = notUpdated(mfile.spec, "it links outside the searched folder");
        return Ready::skipped;
    }
    const long longLine = firstLongLine(editfile);
    if (longLine < 0) {
        ++notupdated;
        ++unreadfiles;
        stop = accessErr("read");
        return Ready::skipped;
    }
    dos::rewind(editfile);
    return longLine > 0 ? Ready::listOnly : Ready::go;
}

// The file's rewrite begins: the run's record of changes is told where the file is.
void beginUndoRecord()
{
    std::string real;
    dos::FileId id;
    if (dos::hostPathOf(editfile, real) == 0 && dos::fileIdOf(editfile, &id) == 0)
        beginUndoFile(real, shownName(mfile.spec), id, dos::birthTimeOf(editfile));
}

// Gets the file ready for the editing pass, datfile at its start. A copy
// back still waiting for the disk is settled first when the user is to be
// asked, so that nothing waits unsynced while the user thinks. Otherwise its
// work file keeps its name until the barrier of this file's copy back, and
// this file's work file takes the next free number; only when no other is
// free is it settled at once. Nothing when ready; otherwise what searchfile()
// returns.
std::optional<ScanResult> prepareEditingPass()
{
    if (prompt && settleCopyBack() == reportOutOfMemory) return scanOutOfMemory;
    bool refused = false;
    const auto settleHere = [&refused] {
        if (!workFileWaitsIn(mfile.path)) return false;
        refused = settleCopyBack() == reportOutOfMemory;
        return true;
    };
    dos::Error folderRefused = dos::Error::none;
    const WorkResult work = openwork(folderRefused, settleHere);
    if (work == workFailed) return scanStopRun;
    if (refused) return scanOutOfMemory;
    // What was found of the state folders when the journal was first needed comes first.
    if (listRecoveryReport() == lineRefused) return scanOutOfMemory;
    if (work == workUnjournalled) {
        // Nothing of the file has been listed yet: it is left as it is, and why is told.
        return notUpdated(mfile.spec, unjournalled().c_str()) == reportOutOfMemory ? scanOutOfMemory
                                                                                   : scanNextFile;
    }
    if (work == workRefused) {
        // Nothing of the file was changed; the walk goes on with the next one.
        const std::string why =
            std::string("its folder cannot be written (") + dos::errorText(folderRefused) + ")";
        return notUpdated(mfile.spec, why.c_str()) == reportOutOfMemory ? scanOutOfMemory : scanNextFile;
    }
    if (tellProblem(journalProblemOnce()) == reportOutOfMemory) return scanOutOfMemory;
    return std::nullopt;
}

// Ends the scan of a file whose records have all been dealt with: closes it,
// finishes the work file and, when the file is to change (or could not be
// rewritten in full), copies it back or tells why not; then the summary.
// incomplete: why the editing pass of a rewrite did not read and write the
// whole text ("" when it did).
ScanResult finishFile(long hits, std::string incomplete)
{
    const bool readFailed = dos::ferror(datfile) != 0 || (editfile && dos::ferror(editfile) != 0);
    dos::fclose(datfile);
    datfile = nullptr;
    if (changefile && newfile && finishwork() == workFailed && incomplete.empty())
        incomplete = diskReason("the work file could not be written");
    wfopen = 0;
    ReportResult report = reported;
    if (changefile && newfile && readFailed) {
        // The file is still whole: the unfinished work file goes, the file stays.
        delwork();
        ++notupdated;
        ++unreadfiles;
        repct = 0;
        report = accessErr("read");
    } else if (changefile && newfile && !incomplete.empty()) {
        delwork();
        report = notUpdated(mfile.spec, incomplete.c_str());
    } else if (changefile && newfile && repct != 0) {
        bool kept = false;
        passPrint.finish();
        report = deferCopyBack(hits, passPrint, kept);
        if (kept) {
            // Its ending is listed when its batch is finished.
            // A refused line has run oom(), which stops the run: the walk's
            // next call returns at once, as after any file's summary.
            batchGrew();
            return scanNextFile;
        }
    } else if (readFailed) {
        ++unreadfiles;
        report = accessErr("read");
    }
    // Unless its copy back began, the file stays as it was: nothing of it to take back.
    undoFileDropped();
    if (report == reportOutOfMemory) return scanOutOfMemory;
    delwork();
    // A refused line has run oom(), which stops the run: the walk's next call
    // returns at once, so the file's scan itself is over either way.
    filesummary(hits);
    return scanNextFile;
}

}  // namespace

ScanResult searchfile()
{
    if (errcode) return scanStopRun;
    closeFiles();
    const FilesClosedOnExit closeOnExit;
    // A failed write to an earlier file's work file says nothing about this one.
    wferror = 0;
    listonly = 0;
    if (ownWorkFile()) return scanNextFile;
    const WorkFileLook look = lookAtWorkFileName();
    if (look == WorkFileLook::anotherRunsFile) return scanNextFile;
    ++files;
    // Empty, as a file that holds nothing is searched; what another run may
    // write into it from now on is that run's.
    if (look == WorkFileLook::empty) return scanNextFile;
    if (const OpenResult opened = openmfile(); opened != fileOpened)
        return opened == openOutOfMemory ? scanOutOfMemory : scanNextFile;

    // A listing run deals with every match in its one pass. An editing run
    // first only looks for a match, and reads the file again to edit it when
    // there is one.
    long hits = 0;
    Read last = Read::end;
    std::string incomplete;
    PassEnd end = scanRecords(searching ? Pass::listing : Pass::findFirst, hits, last);
    if (end == PassEnd::firstMatch) {
        dos::rewind(datfile);
        Pass pass = changefile ? Pass::rewriting : Pass::editing;
        if (changefile) {
            ReportResult stop = reported;
            const Ready ready = openForRewrite(stop);
            if (ready == Ready::skipped) {
                // The guard above closes datfile on the way out.
                return stop == reportOutOfMemory ? scanOutOfMemory : scanNextFile;
            }
            if (ready == Ready::listOnly) {
                // Never changed, but its matches before that line are listed,
                // as a listing run lists them, and then why it was not updated.
                listonly = 1;
                end = scanRecords(Pass::listing, hits, last);
                if (end == PassEnd::stopWalk) return scanStopWalk;
                char why[64];
                std::snprintf(why, sizeof why, "it has a line longer than %d characters", maxRecordText);
                if (notUpdated(mfile.spec, why) == reportOutOfMemory) return scanOutOfMemory;
                filesummary(hits);
                return scanNextFile;
            }
            resetRawRecord();
            passPrint = FingerprintBuilder(true);
            recordPlace = nextPlace = 0;
        }
        if (const std::optional<ScanResult> stop = prepareEditingPass()) return *stop;
        if (pass == Pass::rewriting) beginUndoRecord();
        end = scanRecords(pass, hits, last);
        if (pass == Pass::rewriting && end == PassEnd::tooComplex) {
            incomplete = patternGaveUp;
        } else if (pass == Pass::rewriting && end == PassEnd::textRead) {
            if (last == Read::tooLong)
                incomplete = "it was changed by another program";
            else if (wferror)
                incomplete = diskReason("the work file could not be written");
        }
    } else if (end == PassEnd::tooComplex && changefile) {
        // The first look gave up on a record: the file is left as it is.
        if (notUpdated(mfile.spec, patternGaveUp) == reportOutOfMemory) return scanOutOfMemory;
    }
    if (end == PassEnd::stopWalk) {
        undoFileDropped();  // the scan stops before the copy back
        return scanStopWalk;
    }
    return finishFile(hits, incomplete);
}

LineResult filesummary(long hits)
{
    if (hits == 0 || names) return lineListed;
    char line[lineRoom];
    std::snprintf(line, sizeof line, "-- %s contains %ld matching record%s.",
                  shownFileName(mfile.spec).c_str(), hits, hits == 1 ? "" : "s");
    if (infoline(line) == lineRefused) return lineRefused;
    const char* format = nullptr;
    if (replacing)
        format = testmode ? "-- %4ld strings would have been replaced. TEST MODE --"
                          : "-- %4ld strings replaced. --";
    else if (deleting)
        format = testmode ? "-- %4ld records would have been deleted. TEST MODE --"
                          : "-- %4ld records deleted. --";
    if (!format) return lineListed;
    std::snprintf(line, sizeof line, format, repct);
    if (infoline(line) == lineRefused) return lineRefused;
    char blank[1] = "";
    return addline(blank, 1, -1, -1, -1, -1);
}

#include "engine/undo_restore.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

#include "dos/error.h"
#include "engine/rewrite_journal.h"
#include "engine/undo_store.h"

namespace {

constexpr long blockSize = 1 << 16;

std::string lastError()
{
    return dos::errorText(dos::doserrno());
}

// Reads the file as it is now, in order, from its start; every byte read
// goes into its fingerprint (of the kind its record holds), page by page as
// the journal keeps it.
class CurrentBytes {
public:
    CurrentBytes(const dos::HostFile& file, long long cut, HashKind kind)
        : file_(file), print_(true, cut, kind)
    {}

    // The next length bytes into out; false when the file ended or could not be read before.
    template <class Out>
    bool take(long long length, Out&& out)
    {
        std::string block(static_cast<std::size_t>(blockSize), '\0');
        while (length > 0) {
            const long got =
                file_.readAt(block.data(), static_cast<long>(std::min<long long>(length, blockSize)), at_);
            if (got <= 0) return false;
            print_.add(block.data(), static_cast<std::size_t>(got));
            out(block.data(), static_cast<std::size_t>(got));
            at_ += got;
            length -= got;
        }
        return true;
    }
    // Whether the next bytes are exactly these.
    bool match(const std::string& expected)
    {
        std::size_t seen = 0;
        bool same = true;
        const bool read = take(static_cast<long long>(expected.size()), [&](const char* b, std::size_t n) {
            same = same && expected.compare(seen, n, b, n) == 0;
            seen += n;
        });
        return read && same;
    }
    // The rest of the file into out; false when it could not be read.
    template <class Out>
    bool rest(Out&& out)
    {
        while (take(blockSize, out)) {}
        char probe;
        if (file_.readAt(&probe, 1, at_) < 0) return false;
        print_.finish();
        return true;
    }
    const FingerprintBuilder& print() const { return print_; }

private:
    const dos::HostFile& file_;
    long long at_ = 0;
    FingerprintBuilder print_;
};

// The old bytes being rebuilt: into a copy (none in test mode), and their fingerprint.
class RebuiltBytes {
public:
    RebuiltBytes(dos::HostFile* copy, HashKind kind) : copy_(copy), print_(false, -1, kind) {}
    void operator()(const char* bytes, std::size_t length)
    {
        print_.add(bytes, length);
        if (!copy_ || failed_) return;
        pending_.append(bytes, length);
        if (pending_.size() >= static_cast<std::size_t>(blockSize)) flush();
    }
    // Everything in the copy and on the disk; false when it could not be written.
    bool finish()
    {
        flush();
        return !failed_ && (!copy_ || copy_->sync() == 0);
    }
    FileFingerprint print() const { return print_.result(); }

private:
    void flush()
    {
        if (!copy_ || failed_ || pending_.empty()) return;
        failed_ = copy_->append(pending_, false) != 0;
        pending_.clear();
    }
    dos::HostFile* copy_;
    FingerprintBuilder print_;
    std::string pending_;
    bool failed_ = false;
};

RestoreResult failed(std::string why)
{
    return {RestoreOutcome::failed, std::move(why)};
}

const RestoreResult changedSince{RestoreOutcome::changedSince, ""};
const RestoreResult outside{RestoreOutcome::outside, ""};

// One recorded change of a file.
struct Change {
    long long place = 0;
    std::string oldBytes, newBytes;
};

// The file's fingerprint now, of the kind given.
FileFingerprint printNow(const dos::HostFile& target, HashKind kind)
{
    CurrentBytes now(target, -1, kind);
    if (!now.rest([](const char*, std::size_t) {})) return FileFingerprint();
    return now.print().result();
}

// Rebuilds the file's old bytes from what it holds now (what the run wrote)
// and its changes. Nothing when that worked (now then holds the file's
// fingerprint); else what went wrong.
std::optional<RestoreResult> rebuild(CurrentBytes& now, long long run, const UndoFileRecord& file,
                                     RebuiltBytes& out)
{
    undo_store::Changes changes(run, file.number);
    long long oldAt = 0;  // how far the old bytes are rebuilt
    Change change;
    for (long n = 0; n < file.changes; ++n) {
        if (!changes.next(change.place, change.oldBytes, change.newBytes) || change.place < oldAt)
            return failed("its record is damaged");
        // Up to the change the file holds its old bytes; there it holds the
        // record as the run wrote it.
        if (!now.take(change.place - oldAt, out) || !now.match(change.newBytes)) return changedSince;
        out(change.oldBytes.data(), change.oldBytes.size());
        oldAt = change.place + static_cast<long long>(change.oldBytes.size());
    }
    if (!now.rest(out)) return failed("it cannot be read");
    if (now.print().result() != file.after) return changedSince;
    if (out.print() != file.before) return failed("its record does not give back its old bytes");
    return std::nullopt;
}

// A private copy beside the records, for the rebuilt bytes, named in the
// journal so that the next start removes it should this process die. Nothing
// when it was made; otherwise why not.
std::optional<RestoreResult> makeCopy(dos::HostFile& copy, std::string& path, dos::FileId& id)
{
    static long made = 0;
    const std::string folder = undoFolder();
    if (folder.empty() || dos::makePrivateFolder(folder) != 0)
        return failed("no copy can be made (" + lastError() + ")");
    for (int tries = 0; tries < 100; ++tries) {
        path = folder + "/restore-" + std::to_string(::getpid()) + "-" + std::to_string(++made) + ".tmp";
        // Named before it is there, as a work file is.
        if (journalNewWorkFile(path) != 0) {
            path.clear();
            return failed("its recovery record could not be written (" + journalFailure() + ")");
        }
        copy = dos::HostFile(path, dos::HostFile::Mode::createPrivate);
        if (!copy.isOpen()) {
            journalDone(path);
            continue;
        }
        if (copy.id(&id) == 0 && journalWorkFile(path, id) == 0) return std::nullopt;
        const std::string why = "its recovery record could not be written (" + journalFailure() + ")";
        copy = dos::HostFile();
        dos::removeHostFile(path);
        journalDone(path);
        path.clear();
        return failed(why);
    }
    path.clear();
    return failed("no copy can be made (" + lastError() + ")");
}

// Whether the real host path lies inside the folder (which is a real host path too).
bool insideFolder(const std::string& path, const std::string& folder)
{
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

int writeRestoredFile(dos::HostFile& target, const dos::HostFile& copy, const CopyBackEntry& entry)
{
    // From the moment the file is written over, the copy may be its only
    // complete old text: the journal says so on the disk first (the copy is
    // there already).
    if (journalCopyBack(entry) != 0) return restoreUnjournalled;
    dos::SyncBarrier journalOnDisk;
    addJournalTo(journalOnDisk);
    if (journalOnDisk.sync() != 0 || target.overwriteFrom(copy) != 0) return -1;
    journalDone(entry.work);
    return 0;
}

RestoreResult restoreUndoFile(long long run, const UndoFileRecord& file, const std::string& runFolder,
                              bool test)
{
    // A record never reaches out of its run's folder, whatever it names.
    if (!runFolder.empty() && !insideFolder(file.host, runFolder)) return outside;
    dos::HostFile target(file.host, test ? dos::HostFile::Mode::read : dos::HostFile::Mode::readWrite);
    dos::FileId id;
    if (!target.isOpen()) {
        // Gone, a link now, no plain file, or another file: not what the run wrote.
        if (dos::hostFileId(file.host, &id) != 0 || id != file.id) return changedSince;
        return failed("it cannot be opened for writing (" + lastError() + ")");
    }
    // The name may lead elsewhere now, through a folder made a link.
    if (!runFolder.empty() && !insideFolder(target.hostPath(), runFolder)) return outside;
    dos::HostFacts facts;
    if (target.facts(&facts) != 0) return failed("it cannot be read");
    id = facts.id;
    // A file removed and made again may get the same inode number: the time
    // it was made tells it apart (a record of an older program has none).
    if (id != file.id || (file.bornAt >= 0 && facts.bornAt >= 0 && facts.bornAt != file.bornAt))
        return changedSince;
    // Under the update lock from before it is read to the end of its copy,
    // as a run's copy back holds it: no other run writes it meanwhile.
    if (!test && target.lockForUpdate() != 0)
        return failed(dos::doserrno() == dos::Error::lockViolation
                          ? "another run is updating it"
                          : "it cannot be locked (" + lastError() + ")");
    if (target.size() != file.after.size) {
        // A file whose copy back never happened holds its old bytes still.
        return {printNow(target, file.before.kind) == file.before ? RestoreOutcome::asBefore
                                                                  : RestoreOutcome::changedSince,
                ""};
    }

    dos::HostFile copy;
    std::string copyPath;
    dos::FileId copyId;
    if (!test) {
        if (std::optional<RestoreResult> notMade = makeCopy(copy, copyPath, copyId)) return *notMade;
    }
    const long long changedAt = target.changedAt();
    CurrentBytes now(target, file.before.size, file.after.kind);
    RebuiltBytes out(test ? nullptr : &copy, file.before.kind);
    std::optional<RestoreResult> wrong = rebuild(now, run, file, out);
    if (!wrong && !out.finish()) wrong = failed("no copy can be made (" + lastError() + ")");
    // The file must not have changed while it was read.
    if (!wrong && !test && (target.size() != file.after.size || target.changedAt() != changedAt))
        wrong = changedSince;
    if (!wrong && !test) {
        CopyBackEntry entry;
        entry.target = file.host;
        entry.targetId = file.id;
        entry.work = copyPath;
        entry.workId = copyId;
        entry.original = now.print().result();
        entry.originalPages = now.print().pageHashes();
        entry.originalCut = now.print().cutHash();
        entry.rewrite = file.before;
        const int written = writeRestoredFile(target, copy, entry);
        if (written == restoreUnjournalled)
            wrong = failed("its recovery record could not be written (" + journalFailure() + ")");
        else if (written != 0)
            return failed("the write failed (" + lastError() + "); its old text is kept in " + copyPath);
    }
    if (!copyPath.empty()) {
        dos::removeHostFile(copyPath, copyId);
        if (wrong) journalDone(copyPath);
    }
    if (wrong) {
        if (wrong->outcome == RestoreOutcome::changedSince &&
            printNow(target, file.before.kind) == file.before)
            return {RestoreOutcome::asBefore, ""};
        return *wrong;
    }
    return {RestoreOutcome::restored, ""};
}

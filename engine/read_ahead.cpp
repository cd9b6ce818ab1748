#include "engine/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "dos/names.h"
#include "dos/paths.h"
#include "engine/folder_plan.h"
#include "engine/occurrence.h"
#include "engine/raw_record.h"
#include "engine/run_state.h"
#include "engine/run_work_files.h"
#include "engine/shown_name.h"
#include "engine/text_search.h"
#include "workers/change_wait.h"
#include "workers/pool.h"

AheadScan::AheadScan(std::string wanted, bool ignoreCase, int lineLimit, bool byPattern)
    : wanted_(std::move(wanted)), ignoreCase_(ignoreCase), byPattern_(byPattern), lineLimit_(lineLimit)
{
    if (!byPattern) return;
    pattern_ = std::make_unique<RecordsPattern>();
    // The run's own compile of the same text succeeded; should this one fail,
    // nothing is judged here (take() hands every file over).
    // wanted is the run's whole search (runPattern()) or, put to a scanner
    // alone, one pattern.
    SearchSpec spec;
    const int compiled = SearchSpec::fromKey(wanted_, spec)
                             ? pattern_->compile(spec, nullptr)
                             : pattern_->compile(wanted_.c_str(), ignoreCase_, nullptr);
    if (compiled != 0) pattern_.reset();
}

AheadScan::~AheadScan() = default;
AheadScan::AheadScan(AheadScan&&) noexcept = default;
AheadScan& AheadScan::operator=(AheadScan&&) noexcept = default;

char* AheadScan::room(std::size_t size)
{
    if (text_.size() < kept_ + size + 1) text_.resize(kept_ + size + 1);
    return text_.data() + kept_;
}

bool AheadScan::take(std::size_t size)
{
    if (byPattern_ && !pattern_) return false;
    if (ended_) return true;
    char* const piece = text_.data() + kept_;
    if (const void* z = std::memchr(piece, 26, size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(z) - piece);
        ended_ = true;
    }
    // Every CR goes, as reading in text mode drops it.
    std::size_t length = size;
    if (char* cr = static_cast<char*>(std::memchr(piece, '\r', size))) {
        char* out = cr;
        for (const char* in = cr; in < piece + size; ++in)
            if (*in != '\r') *out++ = *in;
        length = static_cast<std::size_t>(out - piece);
    }
    // Each line within the limit.
    const char* at = piece;
    const char* const end = piece + length;
    while (const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
        line_ += static_cast<const char*>(lf) - at;
        if (line_ > lineLimit_) return false;
        line_ = 0;
        at = static_cast<const char*>(lf) + 1;
    }
    line_ += end - at;
    if (line_ > lineLimit_) return false;
    const std::size_t total = kept_ + length;
    if (pattern_) {
        // The whole records so far are judged; the one still open is kept
        // (it is within the limit) for the next piece, or for finish().
        const std::size_t open = static_cast<std::size_t>(line_);
        const std::size_t whole = total - open;
        if (whole > 0 && pattern_->firstPossible(text_.data(), static_cast<long>(whole)) >= 0) return false;
        kept_ = open;
    } else {
        if (findText(text_.data(), static_cast<long>(total), 0, wanted_.data(), wanted_.size(),
                     ignoreCase_) >= 0)
            return false;
        kept_ = std::min(total, wanted_.size() - 1);
    }
    std::memmove(text_.data(), text_.data() + total - kept_, kept_);
    return true;
}

bool AheadScan::finish()
{
    if (byPattern_ && !pattern_) return false;
    if (!pattern_ || kept_ == 0) return true;
    // The last record gets its line feed, as reading gives it one.
    text_[kept_] = '\n';
    return pattern_->firstPossible(text_.data(), static_cast<long>(kept_ + 1)) < 0;
}

void AheadScan::restart()
{
    kept_ = 0;
    line_ = 0;
    ended_ = false;
}

namespace {

// How far ahead of the walk the threads may read, in files of the walk's
// order, and how many folders may be listed ahead of it (each held open, with
// its listing).
constexpr std::size_t filesAhead = 256;
constexpr std::size_t foldersAhead = 32;
constexpr std::size_t pieceSize = 64 * 1024;

// Readers a rewriting run reads ahead with at once. Its walk spends far longer
// on a file it rewrites than a reader on a file it reads, but between such
// files it finishes those that hold nothing at once: a few readers keep ahead
// of it, and more would only share its cores and its locks.
constexpr unsigned rewritingReaders = 4;

// Whether this run rewrites files (set before its readers start): its readers
// are fewer and sent only as the walk needs them.
bool rewritingRun = false;

// Whether hostName may be a work file, of this run or of another going on:
// never read ahead, for the walk never searches one either. A file of the
// user's by a name like it is only read by the walk in its turn.
bool mayBeWorkFile(const std::string& hostName)
{
    return namedLikeWorkFile(hostName.c_str());
}

// Opens and reads the file hostName of the folder held open in dirFd, listed
// as type: nothing when the whole text was read and holds nothing to report.
AheadState judge(int dirFd, const std::string& hostName, unsigned char type, AheadScan& scan)
{
    // Only what the listing names a plain file is opened; a FIFO or a device
    // put in its place since is never read (the open does not wait for it).
    if (type != DT_REG) return aheadHandOver;
    const int fd = ::openat(dirFd, hostName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return aheadHandOver;
    struct stat st {};
    AheadState verdict = aheadHandOver;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        scan.restart();
        verdict = aheadNothing;
        long long total = 0;
        for (;;) {
            const ssize_t got = ::read(fd, scan.room(pieceSize), pieceSize);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                verdict = aheadHandOver;
                break;
            }
            if (got == 0) break;
            if (!scan.take(static_cast<std::size_t>(got))) {
                verdict = aheadHandOver;
                break;
            }
            // A read that comes short at the length the file had when it was
            // opened is at the end, as the walk's own reading takes it.
            total += got;
            if (scan.ended() || (static_cast<std::size_t>(got) < pieceSize && total == st.st_size)) break;
        }
        if (verdict == aheadNothing && !scan.finish()) verdict = aheadHandOver;
    }
    ::close(fd);
    return verdict;
}

// The walk's waits for a file a reader still reads: the readers tell every
// verdict here, and the walk looks again at the one it waits for.
workers::ChangeWait& slotChanged()
{
    static workers::ChangeWait waits;
    return waits;
}

using JudgedHook = std::function<void(const std::string& hostDir, const std::string& hostName)>;

// For tests: called with each file read ahead, once judged.
JudgedHook& judgedHook()
{
    static JudgedHook hook;
    return hook;
}

// Judges the file hostName of the folder hostDir (held open in dirFd) for a
// reader that took it, unless another one (or the walk) took it first; slot is
// where it stands.
void judgeSlot(AheadSlot& slot, int dirFd, const std::string& hostDir, const std::string& hostName,
               unsigned char type, AheadScan& scan)
{
    int state = aheadWaiting;
    if (!slot.compare_exchange_strong(state, aheadReading)) return;
    AheadState verdict = aheadHandOver;
    if (!mayBeWorkFile(hostName)) {
        verdict = judge(dirFd, hostName, type, scan);
        if (judgedHook()) judgedHook()(hostDir, hostName);
    }
    slot.store(verdict);
    slotChanged().changed();
}

void judgeTaken(FolderAhead& folder, std::size_t at, AheadScan& scan)
{
    const dos::EntryAhead& e = folder.entries[at];
    judgeSlot(folder.state(at), *folder.dir, folder.hostDir, e.hostName, e.type, scan);
}

using FolderPtr = std::shared_ptr<FolderAhead>;

dos::FolderLook lookOf(const struct stat& st)
{
    return dos::FolderLook{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

// The reading ahead of one walk, done by readers: jobs on the worker threads
// (workers/pool.h), each of which takes the next file (or lists the next
// folder) as long as there is one within the window ahead of the walk, and
// ends when there is none. Whatever makes new work sends readers again, as
// many as the work keeps busy, up to the run's number of them at once: a
// folder listed for the plan or by the walk, the files of a folder being
// named, and the walk moving on past the marks the readers the window held
// back left it (see wakeWhenDue). So no reader waits for the walk, and none
// watches for news.
//
// Locks (their order among the program's is in platform/workers/README.md):
// planLock_ while a folder is listed for the plan, then lock_ for everything
// else here. A reader holds neither while it reads a file; the walk waits
// for planLock_ only to plan itself.
class Pool {
public:
    ~Pool() { stop(); }

    // Readies reading ahead for a run searching for wanted in the files named
    // by namePattern, once; rewriting: the run rewrites the files that match.
    bool ready(const std::string& wanted, bool ignoreCase, bool byPattern, const std::string& namePattern,
               bool recursive, bool rewriting)
    {
        // A host path's lines may be long; the DOS view's end at the record limit.
        const int lineLimit = static_cast<int>(engine::recordTextLimit());
        if (active_)
            return wanted == wanted_ && ignoreCase == ignoreCase_ && byPattern == byPattern_ &&
                   lineLimit == lineLimit_;
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores < 2) return false;
        const std::lock_guard<std::mutex> hold(lock_);
        wanted_ = wanted;
        ignoreCase_ = ignoreCase;
        byPattern_ = byPattern;
        lineLimit_ = lineLimit;
        namePattern_ = namePattern;
        stopping_ = false;
        listed_ = 0;
        taken_ = 0;
        takenNamed_ = 0;
        planner_.configure(namePattern, recursive);
        rewritingRun = rewriting;
        wakeOne_.store(noMark);
        wakeAll_.store(noMark);
        // More readers than this wait on each other in the kernel (one table
        // of open files).
        most_ = std::min(cores - 1, rewriting ? rewritingReaders : 8u);
        active_ = true;
        return true;
    }

    const std::string& wanted() const { return wanted_; }
    bool ignoreCase() const { return ignoreCase_; }
    bool byPattern() const { return byPattern_; }
    int lineLimit() const { return lineLimit_; }

    // Ends the walk's reading: once the readers at work are done with what
    // they read, none is sent any more.
    void stop()
    {
        {
            std::unique_lock<std::mutex> hold(lock_);
            stopping_ = true;
            plan_.clear();
            naming_.reset();
            quiet_.wait(hold, [this] { return readers_.load() == 0; });
            scans_.clear();
        }
        planner_.clear();
        planEnded_ = true;
        start_ = Start();
        active_ = false;
    }

    // The walk is about to list the folder hostDir: the folder the plan has
    // for it, those planned before it dropped (the walk left them out); when
    // the plan did not lead there, it is dropped.
    FolderPtr reach(const std::string& hostDir, int level)
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (FolderPtr found = dropBefore(hostDir)) return found;
        // Not listed yet, or not on the way the plan takes: that is the plan's
        // to tell, once no reader is planning.
        hold.unlock();
        std::unique_lock<std::mutex> planning(planLock_);
        hold.lock();
        for (;;) {
            if (FolderPtr found = dropBefore(hostDir)) {
                // A reader that found the plan busy meanwhile has ended: the
                // plan is free again.
                planning.unlock();
                const unsigned readers = sendable(most_);
                hold.unlock();
                dispatch(readers);
                return found;
            }
            planEnded_ = false;
            if (planner_.nextFolder() != hostDir) break;
            // The walk got here before the readers: it lists the folder itself.
            planning_ = true;
            hold.unlock();
            FolderPtr folder = planner_.step();
            hold.lock();
            planning_ = false;
            if (!folder) break;
            append(std::move(folder));
        }
        // The plan goes on from here, once the walk knows the folder may hold
        // folders at all (listing a big folder of files only to find none would
        // keep a reader from its files).
        plan_.clear();
        planner_.clear();
        planEnded_ = true;
        start_ = Start{true, hostDir, level};
        return nullptr;
    }

    // The walk knows whether the folder it starts the plan from may hold
    // folders: the plan starts from it now, unless it holds none.
    void startPlan(bool mayHoldFolders)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (!start_.pending) return;
            start_.pending = false;
            if (!mayHoldFolders) return;
        }
        std::unique_lock<std::mutex> planning(planLock_);
        std::unique_lock<std::mutex> hold(lock_);
        planner_.startFrom(start_.hostDir, start_.level);
        planEnded_ = false;
        planning.unlock();
        const unsigned readers = sendable(most_);
        hold.unlock();
        dispatch(readers);
    }

    // The walk listed the folder the plan had as planned (nullptr when it had
    // none) and found it as its own listing folder: the folder it is in from now.
    void begin(const FolderPtr& planned, const FolderPtr& folder)
    {
        unsigned readers = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (planned) {
                taken_ += folder == planned;
                folder->base = planned->base;
                plan_.front() = folder;
            } else {
                folder->base = walkAt_.load();
                plan_.push_front(folder);
            }
            renumber();
            walkAt_.store(folder->base);
            // The walk's own listing of a folder is new work, whatever the
            // window; one the plan had is theirs already.
            if (folder != planned) readers = sendable(most_);
        }
        if (folder != planned)
            dispatch(readers);
        else
            wakeWhenDue();
    }

    // The walk moved on to entry at of folder: readers the window held back
    // may go on, once the walk took enough of what they read.
    void walkedTo(FolderAhead& folder, std::size_t at)
    {
        folder.walkAt = at;
        walkAt_.store(folder.base + at);
        wakeWhenDue();
    }

    // A rewriting run's walk caught up with the readers (it reads a file
    // itself, or waits for one being read): every one it may have is wanted now.
    void behind()
    {
        if (rewritingRun && readers_.load() < most_) wake(true);
    }

    // The walk is done with the folder (or could not list it).
    void leave(const FolderPtr& folder)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (plan_.empty() || plan_.front() != folder) return;
            plan_.pop_front();
            walkAt_.store(folder->base + folder->entries.size());
        }
        // Room for another folder in the plan: the readers it held back left
        // their marks.
        wakeWhenDue();
    }

    // The walk is about to list the folder hostDir, which the plan did not
    // list: the readers read its files in the host's order as the walk's
    // own reading of it lists them, while the walk works out their names.
    void readWhileNamed(const std::string& hostDir)
    {
        const int fd = ::open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        auto folder = std::make_shared<FolderBeingNamed>(hostDir, dos::ownFd(fd));
        {
            const std::lock_guard<std::mutex> hold(lock_);
            naming_ = folder;
        }
        dos::watchNextReading(hostDir, [this, folder](const dos::FolderLook& look, bool settled,
                                                      std::span<const std::string> names,
                                                      std::span<const unsigned char> types) {
            listedWhileNamed(*folder, look, settled, names, types);
        });
    }

    // The walk is done with the folder it was naming, whether it listed it or not.
    void namingDone()
    {
        dos::watchNextReading("", nullptr);
        const std::lock_guard<std::mutex> hold(lock_);
        naming_.reset();
    }

    // Waits until every file of the folder being named that the readers took
    // has been judged, and none is left for them to take.
    void waitForNamedRead()
    {
        std::unique_lock<std::mutex> hold(lock_);
        ++namedWaits_;
        quiet_.wait(hold, [this] { return namedRead(); });
        --namedWaits_;
    }

    // The walk listed hostDir itself, as look shows it, with entries: the
    // folder it is in from now, with what was read of its files while it was
    // being named when that reading found it as the walk does. No file of it
    // is read in the host's order from now on.
    FolderPtr named(const std::string& hostDir, std::shared_ptr<const int> dir, const dos::FolderLook& look,
                    std::vector<dos::EntryAhead> entries)
    {
        dos::watchNextReading("", nullptr);
        std::shared_ptr<FolderBeingNamed> read;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (naming_ && naming_->hostDir == hostDir && naming_->settled && naming_->look == look)
                read = naming_;
            naming_.reset();
        }
        // What was read counts for a folder that is still as the walk's
        // listing found it: nothing changed it while it was being named.
        struct stat now {};
        if (read && (::fstat(*dir, &now) != 0 || !(lookOf(now) == look))) read.reset();
        if (read) {
            const std::lock_guard<std::mutex> hold(lock_);
            ++takenNamed_;
        }
        if (!read) return std::make_shared<FolderAhead>(hostDir, std::move(dir), look, std::move(entries));
        // Its files and their slots stay as they are now: none is added once
        // it is no longer the folder being named.
        const auto slotOf = [&](const dos::EntryAhead& e) -> AheadSlot* {
            return e.type == DT_REG && e.listedAt != dos::unlisted ? read->slotOf(e.listedAt, e.hostName)
                                                                   : nullptr;
        };
        return std::make_shared<FolderAhead>(hostDir, std::move(dir), look, std::move(entries), slotOf, read);
    }

    ReadAheadCounts counts()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return ReadAheadCounts{listed_, taken_, takenNamed_};
    }

    // Whether the plan holds hostDir but as the folder walked.
    bool holds(const std::string& hostDir, const FolderPtr& walked)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::any_of(plan_.begin(), plan_.end(),
                           [&](const FolderPtr& f) { return f != walked && f->hostDir == hostDir; });
    }

private:
    // The folder planned for hostDir, now the first of the plan; nullptr
    // (nothing dropped) when the plan does not hold it. Under lock_.
    FolderPtr dropBefore(const std::string& hostDir)
    {
        const auto it = std::find_if(plan_.begin(), plan_.end(),
                                     [&](const FolderPtr& f) { return f->hostDir == hostDir; });
        if (it == plan_.end()) return nullptr;
        plan_.erase(plan_.begin(), it);
        walkAt_.store(plan_.front()->base);
        return plan_.front();
    }

    // Under lock_.
    void append(FolderPtr folder)
    {
        ++listed_;
        folder->base = plannedEnd();
        plan_.push_back(std::move(folder));
    }

    std::size_t plannedEnd() const
    {
        return plan_.empty() ? walkAt_.load() : plan_.back()->base + plan_.back()->entries.size();
    }

    void renumber()
    {
        for (std::size_t i = 1; i < plan_.size(); ++i)
            plan_[i]->base = plan_[i - 1]->base + plan_[i - 1]->entries.size();
    }

    // Whether the plan may take in another folder. Under lock_.
    bool planRoom() const
    {
        return !planEnded_ && !planning_ && plan_.size() < foldersAhead &&
               plannedEnd() < walkAt_.load() + filesAhead;
    }

    // The next file a reader may read, within the window; under lock_.
    bool take(FolderPtr& folder, std::size_t& at)
    {
        const std::size_t limit = walkAt_.load() + filesAhead;
        for (const FolderPtr& f : plan_) {
            if (allTaken(*f)) continue;
            if (f->base + f->next >= limit) return false;
            folder = f;
            at = f->next++;
            return true;
        }
        return false;
    }

    // A file of the folder being named that a reader may read; under lock_.
    bool takeNamed(std::shared_ptr<FolderBeingNamed>& folder, const std::string*& hostName, AheadSlot*& slot)
    {
        if (!namedWork()) return false;
        folder = naming_;
        FolderBeingNamed::Batch& batch = *folder->batches[folder->nextBatch];
        const std::size_t at = folder->next++;
        hostName = &batch.hostNames[at];
        slot = &batch.slots[at];
        return true;
    }

    // Whether the folder being named has a file for a reader to read: the
    // next one is put in place (past what is no plain file that may match).
    // Under lock_.
    bool namedWork() const
    {
        if (!naming_) return false;
        FolderBeingNamed& f = *naming_;
        for (; f.nextBatch < f.batches.size(); ++f.nextBatch, f.next = 0) {
            const FolderBeingNamed::Batch& batch = *f.batches[f.nextBatch];
            for (; f.next < batch.hostNames.size(); ++f.next)
                if (batch.types[f.next] == DT_REG &&
                    dos::mayMatchDosPattern(namePattern_, batch.hostNames[f.next]))
                    return true;
        }
        return false;
    }

    // Whether every file of the folder being named that the readers took has
    // been judged, and none is left for them to take. Under lock_.
    bool namedRead() const
    {
        if (!naming_) return true;
        if (namedWork()) return false;
        for (const auto& batch : naming_->batches)
            for (std::size_t i = 0; i < batch->hostNames.size(); ++i)
                if (batch->slots[i].load() == aheadReading) return false;
        return true;
    }

    // Entries of the folder being named as the walk's reading lists them, on
    // the walk's thread: its plain files that may match are there for the
    // readers to read at once.
    void listedWhileNamed(FolderBeingNamed& folder, const dos::FolderLook& look, bool settled,
                          std::span<const std::string> names, std::span<const unsigned char> types)
    {
        // Read while it changed, nothing read would count.
        if (!settled) return;
        auto batch = std::make_unique<FolderBeingNamed::Batch>();
        batch->hostNames.assign(names.begin(), names.end());
        batch->types.assign(types.begin(), types.end());
        batch->slots = std::make_unique<AheadSlot[]>(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) batch->slots[i].store(aheadWaiting);
        unsigned readers = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (stopping_ || naming_.get() != &folder) return;
            folder.look = look;
            folder.settled = true;
            const std::size_t start =
                folder.batches.empty() ? 0 : folder.starts.back() + folder.batches.back()->hostNames.size();
            folder.batches.push_back(std::move(batch));
            folder.starts.push_back(start);
            readers = sendable(most_);
        }
        dispatch(readers);
    }

    bool workable() const
    {
        if (namedWork()) return true;
        const std::size_t limit = walkAt_.load() + filesAhead;
        for (const FolderPtr& f : plan_) {
            if (allTaken(*f)) continue;
            return f->base + f->next < limit;
        }
        return planRoom();
    }

    // Whether every file of folder has been taken, read while the walk named
    // it or by the walk itself; the next one a reader takes is put past
    // those. Under lock_.
    static bool allTaken(FolderAhead& folder)
    {
        while (folder.next < folder.entries.size() && folder.state(folder.next).load() != aheadWaiting)
            ++folder.next;
        return folder.next == folder.entries.size();
    }

    // Whether the walk moving on may give a reader work, there being none
    // now: a file not taken yet, or room for another folder, beyond the
    // window; or the plan holds as many folders as it may, the walk moving on
    // to the next one to make room. Under lock_.
    bool heldByWalk() const
    {
        for (const FolderPtr& f : plan_)
            if (!allTaken(*f)) return true;
        return !planEnded_ && (!planning_ || plan_.size() >= foldersAhead);
    }

    // How many readers to send, up to wanted more: as many as the work there
    // is now keeps busy, within the run's number of them at once (each one
    // sent for nothing would cost the walk a wake). They are counted as sent
    // here, under lock_; dispatch() sends them once the lock is let go, so
    // that none wakes only to wait for the lock.
    unsigned sendable(unsigned wanted)
    {
        if (stopping_) return 0;
        const unsigned at = readers_.load();
        if (at >= most_) return 0;
        const unsigned count = std::min({wanted, most_ - at, workFor(most_ - at)});
        readers_.fetch_add(count);
        return count;
    }

    // Sends the readers sendable() counted; not under lock_.
    void dispatch(unsigned count)
    {
        if (count == 0 || workers::post([this] { read(); }, count)) return;
        const std::lock_guard<std::mutex> hold(lock_);
        if (readers_.fetch_sub(count) == count) quiet_.notify_all();
    }

    // How many readers the work there is now keeps busy, up to most: the
    // files within the window not taken yet, a folder the plan may list, the
    // files of the folder being named. Under lock_.
    unsigned workFor(unsigned most) const
    {
        if (namedWork()) return most;
        std::size_t work = planRoom() ? 1 : 0;
        const std::size_t limit = walkAt_.load() + filesAhead;
        for (const FolderPtr& f : plan_) {
            if (work >= most) break;
            if (allTaken(*f)) continue;
            const std::size_t from = f->base + f->next;
            if (from >= limit) break;
            work += std::min(limit, f->base + f->entries.size()) - from;
        }
        return static_cast<unsigned>(std::min<std::size_t>(work, most));
    }

    // The readers fill the window and end; the walk sends them again once it
    // has taken part of what they read, not at each of its steps (that would
    // cost the walk a wake for every file). A listing's walk is the faster:
    // once it took an eighth of the window, one reader is sent to fill it
    // again, and all of them once it took half. A rewriting run's walk is
    // mostly slower than its readers: one is sent once it took half of what
    // they read, to read the next half in one go; should the walk get through
    // three quarters before that reader is done (a stretch of files that hold
    // nothing, which the walk finishes at once), all of them are.
    //
    // A reader sets the marks before it ends, and looks at the walk's place
    // once more after it counted itself out: then either it sees the walk
    // moved on, or the walk sees it gone and sends it at a mark.
    void wakeWhenDue()
    {
        const std::size_t at = walkAt_.load();
        if ((at < wakeOne_.load() && at < wakeAll_.load()) || readers_.load() >= most_) return;
        wake(at >= wakeAll_.load());
    }

    // Sends one more reader, or all the run may have; the walk's marks are
    // spent. With nothing to send yet (the plan full of folders whose files
    // are all taken), the marks are set again further on.
    void wake(bool all)
    {
        unsigned readers = 0;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            readers = sendable(all ? most_ : 1);
            if (readers == 0 && heldByWalk()) {
                markRefill();
            } else {
                wakeOne_.store(noMark);
                if (all) wakeAll_.store(noMark);
            }
        }
        dispatch(readers);
    }

    // Sets where the walk is to send the readers the window holds back: by
    // the share of what they have read or listed the walk has taken. Under lock_.
    void markRefill()
    {
        const std::size_t at = walkAt_.load();
        const std::size_t end = std::min(plannedEnd(), at + filesAhead);
        const std::size_t ahead = end > at ? end - at : 0;
        const std::size_t one = rewritingRun ? ahead / 2 : ahead / 8;
        const std::size_t all = rewritingRun ? ahead * 3 / 4 : ahead / 2;
        wakeOne_.store(at + std::max<std::size_t>(1, one));
        wakeAll_.store(at + std::max<std::size_t>(1, all));
    }

    static constexpr std::size_t noMark = static_cast<std::size_t>(-1);

    // Lists the next folder of the plan, the lock_ held by hold on entry and
    // exit; planning_ keeps other readers from trying meanwhile. False when
    // the walk plans itself just now: it sends readers again once it is done.
    bool plan(std::unique_lock<std::mutex>& hold)
    {
        std::unique_lock<std::mutex> planning(planLock_, std::try_to_lock);
        if (!planning.owns_lock()) return false;
        planning_ = true;
        hold.unlock();
        FolderPtr folder = planner_.step();
        hold.lock();
        planning_ = false;
        planning.unlock();
        if (folder)
            append(std::move(folder));
        else
            planEnded_ = true;
        // A rewriting run's readers are sent by the walk alone, as it needs them.
        if (!rewritingRun) {
            const unsigned readers = sendable(most_);
            hold.unlock();
            dispatch(readers);
            hold.lock();
        }
        return true;
    }

    // One reader: reads files (and lists folders) ahead of the walk as long
    // as there are any within the window, then ends.
    void read()
    {
        std::unique_lock<std::mutex> hold(lock_);
        std::unique_ptr<AheadScan> scan = stopping_ ? nullptr : scanner(hold);
        bool countedOut = false;
        while (!stopping_) {
            FolderPtr folder;
            std::size_t at = 0;
            std::shared_ptr<FolderBeingNamed> named;
            const std::string* hostName = nullptr;
            AheadSlot* slot = nullptr;
            // Listing the next folders comes first: the walk must not find
            // the end of the plan.
            if (planRoom()) {
                if (!plan(hold)) break;
            } else if (take(folder, at)) {
                hold.unlock();
                judgeTaken(*folder, at, *scan);
                folder.reset();
                hold.lock();
            } else if (takeNamed(named, hostName, slot)) {
                hold.unlock();
                judgeSlot(*slot, *named->dir, named->hostDir, *hostName, DT_REG, *scan);
                named.reset();
                hold.lock();
                if (namedWaits_ > 0) quiet_.notify_all();
            } else if (!heldByWalk()) {
                break;
            } else {
                // The walk's moving on gives work: the reader leaves it the
                // marks, counts itself out, and looks at the walk's place once more.
                markRefill();
                readers_.fetch_sub(1);
                if (stopping_ || !workable()) {
                    countedOut = true;
                    break;
                }
                readers_.fetch_add(1);
            }
        }
        if (scan) scans_.push_back(std::move(scan));
        const unsigned left = countedOut ? readers_.load() : readers_.fetch_sub(1) - 1;
        if (left == 0 || namedWaits_ > 0) quiet_.notify_all();
    }

    // A scanner for a reader: each its own, as a pattern's match data serves
    // one match at a time; those of readers that ended are used again.
    std::unique_ptr<AheadScan> scanner(std::unique_lock<std::mutex>& hold)
    {
        if (!scans_.empty()) {
            std::unique_ptr<AheadScan> scan = std::move(scans_.back());
            scans_.pop_back();
            return scan;
        }
        const std::string wanted = wanted_;
        hold.unlock();
        auto scan = std::make_unique<AheadScan>(wanted, ignoreCase_, lineLimit_, byPattern_);
        hold.lock();
        return scan;
    }

    std::mutex lock_;
    std::mutex planLock_;  // held while the plan lists a folder
    // Told when the last reader ends, and when one judged a file of the
    // folder being named while somebody waits for those (namedWaits_).
    std::condition_variable quiet_;
    std::deque<FolderPtr> plan_;  // the walk's folder first, then those it reaches next
    FolderPlan planner_;          // under planLock_
    bool planning_ = false;       // a reader lists a folder for the plan
    struct Start {
        bool pending = false;
        std::string hostDir;
        int level = 0;
    } start_;                // where the plan starts from once the walk says it may
    bool planEnded_ = true;  // the plan has no folder left to list
    bool active_ = false;    // ready for the walk going on (the walk's thread only)
    unsigned most_ = 0;      // readers at work at once, at most
    // Each on a cache line of its own: the walk writes its place at every
    // file, and looks at the readers' count and marks.
    alignas(64) std::atomic<std::size_t> walkAt_{0};  // the walk-order number of the walk's entry
    alignas(64) std::atomic<unsigned> readers_{0};    // readers sent and not ended; changed under lock_
    // Where the walk sends one more reader, and all of them (noMark: it need not).
    std::atomic<std::size_t> wakeOne_{noMark};
    std::atomic<std::size_t> wakeAll_{noMark};
    bool stopping_ = false;
    int namedWaits_ = 0;  // waiting in waitForNamedRead()
    std::vector<std::unique_ptr<AheadScan>> scans_;
    // The folder the walk names just now, read in the host's order; under lock_.
    std::shared_ptr<FolderBeingNamed> naming_;
    std::string wanted_;
    bool ignoreCase_ = false;
    bool byPattern_ = false;
    int lineLimit_ = maxRecordText;
    std::string namePattern_;
    std::size_t listed_ = 0;  // counts, under lock_
    std::size_t taken_ = 0;
    std::size_t takenNamed_ = 0;
};

Pool pool;

// The walk's own scanner, for files it reads ahead while it waits.
AheadScan& walkScan()
{
    static AheadScan scan("", false, maxRecordText);
    if (scan.wanted() != pool.wanted() || scan.ignoreCase() != pool.ignoreCase() ||
        scan.byPattern() != pool.byPattern() || scan.lineLimit() != pool.lineLimit())
        scan = AheadScan(pool.wanted(), pool.ignoreCase(), pool.lineLimit(), pool.byPattern());
    return scan;
}
FolderPtr current;  // the walk's folder read ahead (the walk's thread only)

std::function<void(const std::string&)>& namingHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Whether this run's search can be judged from the text alone, as AheadScan
// does. A rewriting run takes from it only that a file holds nothing: a file
// it rewrites is read by its walk, as it always was. A run that asks before
// each change reads each file in its turn: it may wait for its user for
// minutes, while the files it read ahead are changed under it.
bool searchJudgedAhead()
{
    if (engine::flags().prompt) return false;
    return searchingByPattern() ||
           (engine::prepared().searchstr[0] && !std::strpbrk(engine::prepared().searchstr, "\r\n"));
}

// The host path of the walk's folder, as the plan names folders.
bool currentHostDir(const char* dosDir, std::string& hostDir)
{
    if (dos::toHostPath(dosDir, hostDir) != 0 || hostDir.empty()) return false;
    while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
    return true;
}

}  // namespace

ReadAheadFolder::ReadAheadFolder(const char* dosDir, const char* namePattern, int level)
{
    if (!searchJudgedAhead()) return;
    const bool byPattern = searchingByPattern();
    if (!pool.ready(byPattern ? runPattern() : std::string(engine::prepared().searchstr),
                    engine::options().ignorecase != 0, byPattern, namePattern, engine::options().recurse != 0,
                    engine::flags().changefile != 0))
        return;
    started_ = true;
    if (!currentHostDir(dosDir, hostDir_)) return;
    planned_ = pool.reach(hostDir_, level);
    // Its names as listed ahead, for the walk's own listing to take when it
    // finds the folder unchanged.
    if (planned_)
        dos::offerListing(planned_->hostDir, planned_->listing);
    else
        pool.readWhileNamed(hostDir_);
}

void ReadAheadFolder::listed(const dos::ffblk& cursor)
{
    if (!started_ || hostDir_.empty()) return;
    dos::FolderLook look;
    std::vector<dos::EntryAhead> entries;
    if (!dos::entriesAhead(&cursor, look, entries)) return;
    FolderPtr folder;
    if (planned_ && planned_->listing.settled && planned_->look == look && planned_->entries == entries) {
        folder = planned_;
    } else {
        std::shared_ptr<const int> dir = dos::heldDir(&cursor);
        if (!dir) return;
        if (namingHook()) {
            pool.waitForNamedRead();
            namingHook()(hostDir_);
        }
        folder = pool.named(hostDir_, std::move(dir), look, std::move(entries));
    }
    // Shown names are host paths, the folder's once for all its files.
    if (!engine::options().dosnames) folder->shownDir = hostDir_.back() == '/' ? hostDir_ : hostDir_ + '/';
    pool.begin(planned_, folder);
    pool.startPlan(dos::mayHoldFolders(&cursor));
    planned_ = folder;
    current = folder;
}

ReadAheadFolder::~ReadAheadFolder()
{
    if (!started_) return;
    // A folder without files to list still leads to its folders.
    pool.startPlan(true);
    pool.namingDone();
    if (planned_) pool.leave(planned_);
    current.reset();
}

bool readAheadFoundNothing(const char* dosName, const char* dosSpec, std::string& shown)
{
    if (!current) return false;
    FolderAhead& folder = *current;
    std::size_t at = folder.walkAt;
    while (at < folder.entries.size() && folder.entries[at].dosName != dosName) ++at;
    if (at == folder.entries.size()) return false;
    pool.walkedTo(folder, at + 1);
    int state = aheadWaiting;
    if (folder.state(at).compare_exchange_strong(state, aheadWalkOwn)) {
        pool.behind();
        return false;
    }
    if (state == aheadReading) pool.behind();
    // While a thread still reads it, the walk reads one of the files after it
    // itself rather than wait idle.
    std::size_t spare = at + 1;
    while ((state = folder.state(at).load()) == aheadReading) {
        while (spare < folder.entries.size() && folder.state(spare).load() != aheadWaiting) ++spare;
        if (spare < folder.entries.size() && spare < at + filesAhead) {
            judgeTaken(folder, spare, walkScan());
            continue;
        }
        slotChanged().waitWhile(folder.state(at), aheadReading);
    }
    if (state != aheadNothing) return false;
    shown = folder.shownDir.empty() ? std::string(dosSpec) : folder.shownDir + folder.entries[at].hostName;
    return true;
}

void stopReadAhead()
{
    pool.stop();
    current.reset();
}

ReadAheadCounts readAheadCounts()
{
    return pool.counts();
}

bool listedAhead(const std::string& hostPath)
{
    return pool.holds(hostPath, current);
}

void whileNamingForTests(std::function<void(const std::string& hostDir)> hook)
{
    namingHook() = std::move(hook);
}

void judgedForTests(std::function<void(const std::string& hostDir, const std::string& hostName)> hook)
{
    judgedHook() = std::move(hook);
}

#include "engine/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dos/paths.h"
#include "engine/file_scan.h"
#include "engine/occurrence.h"
#include "engine/search_run.h"
#include "engine/shown_name.h"
#include "engine/text_search.h"

AheadScan::AheadScan(std::string wanted, bool ignoreCase, int lineLimit)
    : wanted_(std::move(wanted)), ignoreCase_(ignoreCase), lineLimit_(lineLimit)
{}

char* AheadScan::room(std::size_t size)
{
    if (text_.size() < kept_ + size) text_.resize(kept_ + size);
    return text_.data() + kept_;
}

bool AheadScan::take(std::size_t size)
{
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
    if (findText(text_.data(), static_cast<long>(total), 0, wanted_.data(), wanted_.size(), ignoreCase_) >= 0)
        return false;
    kept_ = std::min(total, wanted_.size() - 1);
    std::memmove(text_.data(), text_.data() + total - kept_, kept_);
    return true;
}

void AheadScan::restart()
{
    kept_ = 0;
    line_ = 0;
    ended_ = false;
}

namespace {

// How far ahead of the walk the threads may read, in files.
constexpr std::size_t filesAhead = 64;
constexpr std::size_t pieceSize = 64 * 1024;

enum State : int {
    waiting,   // no one has taken it yet
    reading,   // a thread reads it
    walkOwn,   // the walk took it as it stands: it reads it itself
    nothing,   // read to its end: no match, no long line
    handOver,  // may hold something, or could not be judged
};

struct Folder {
    int dirFd = -1;
    std::string hostDir;  // its host path, for the names shown; empty with DOS names
    std::vector<dos::EntryAhead> entries;
    std::unique_ptr<std::atomic<int>[]> states;
    std::size_t next = 0;                // the next entry a thread takes (under the pool's lock)
    std::atomic<std::size_t> walkAt{0};  // the entry the walk is at
};

// Opens and reads entry of the folder held open in dirFd: nothing when the
// whole text was read and holds nothing to report.
State judge(int dirFd, const dos::EntryAhead& entry, AheadScan& scan)
{
    // Only what the listing names a plain file is opened; a FIFO or a device
    // put in its place since is never read (the open does not wait for it).
    if (entry.type != DT_REG) return handOver;
    const int fd = ::openat(dirFd, entry.hostName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return handOver;
    struct stat st {};
    State verdict = handOver;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        scan.restart();
        verdict = nothing;
        long long total = 0;
        for (;;) {
            const ssize_t got = ::read(fd, scan.room(pieceSize), pieceSize);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                verdict = handOver;
                break;
            }
            if (got == 0) break;
            if (!scan.take(static_cast<std::size_t>(got))) {
                verdict = handOver;
                break;
            }
            // A read that comes short at the length the file had when it was
            // opened is at the end, as the walk's own reading takes it.
            total += got;
            if (scan.ended() || (static_cast<std::size_t>(got) < pieceSize && total == st.st_size)) break;
        }
    }
    ::close(fd);
    return verdict;
}

// A moment's pause in a loop that waits for another core.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

class Pool {
public:
    ~Pool() { stop(); }

    // Starts the threads for a run searching for wanted, once.
    bool ready(const std::string& wanted, bool ignoreCase)
    {
        if (!threads_.empty()) return wanted == wanted_ && ignoreCase == ignoreCase_;
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores < 2) return false;
        wanted_ = wanted;
        ignoreCase_ = ignoreCase;
        stopping_ = false;
        // More threads than this wait on each other in the kernel (one table of
        // open files), and the walk's own pace sets the limit anyway.
        const unsigned count = std::min(cores - 1, 8u);
        for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
        return true;
    }

    const std::string& wanted() const { return wanted_; }
    bool ignoreCase() const { return ignoreCase_; }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
            folder_.reset();
            news_.fetch_add(1);
        }
        moved_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    // Waking a sleeping thread costs the waker dearly, and the walk moves
    // from folder to folder within microseconds: a thread with nothing to do
    // watches for news a short while before it sleeps.
    void begin(std::shared_ptr<Folder> folder)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            folder_ = std::move(folder);
            news_.fetch_add(1);
            wake = sleeping_ > 0;
        }
        if (wake) moved_.notify_all();
    }

    // The walk moved on to entry at: threads held back by the window may go on.
    void walkedTo(Folder& folder, std::size_t at)
    {
        folder.walkAt.store(at);
        if (held_.load() > 0) {
            bool wake = false;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                news_.fetch_add(1);
                wake = sleeping_ > 0;
            }
            if (wake) moved_.notify_all();
        }
    }

    // The folder is left: no thread starts on its entries any more; those
    // being read are waited for, then its directory is let go.
    void end(const std::shared_ptr<Folder>& folder)
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (folder_ == folder) folder_.reset();
        }
        for (std::size_t i = 0; i < folder->entries.size(); ++i) {
            int state = waiting;
            if (folder->states[i].compare_exchange_strong(state, walkOwn)) continue;
            while ((state = folder->states[i].load()) == reading) folder->states[i].wait(reading);
        }
        ::close(folder->dirFd);
        folder->dirFd = -1;
    }

private:
    // Watches for news without the lock for a while, as long as watching paid
    // off lately (a walk that waits for the disk brings no news for long);
    // true when there was some (the lock is held again either way).
    bool watched(std::unique_lock<std::mutex>& hold, std::chrono::microseconds& watchFor)
    {
        if (watchFor.count() == 0) return false;
        const unsigned seen = news_.load();
        hold.unlock();
        const auto until = std::chrono::steady_clock::now() + watchFor;
        bool news = false;
        while (!news && std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < 64 && !news; ++i) {
                relax();
                news = news_.load(std::memory_order_relaxed) != seen;
            }
        }
        hold.lock();
        news = news || news_.load() != seen;
        watchFor = news ? firstWatch : watchFor / 4;
        return news;
    }

    // After a sleep, watching is tried again.
    static constexpr std::chrono::microseconds firstWatch{300};

    void work()
    {
        AheadScan scan(wanted_, ignoreCase_, maxRecordText);
        std::chrono::microseconds watchFor = firstWatch;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            // A thread the window holds back says so before it looks at the
            // walk's place once more: then either it sees the walk moved on,
            // or the walk sees it waiting and wakes it.
            bool counted = false;
            for (;;) {
                if (stopping_) break;
                if (folder_ && folder_->next < folder_->entries.size()) {
                    if (folder_->next < folder_->walkAt.load() + filesAhead) break;
                    if (!counted) {
                        held_.fetch_add(1);
                        counted = true;
                        continue;
                    }
                }
                if (!watched(hold, watchFor)) {
                    ++sleeping_;
                    moved_.wait(hold);
                    --sleeping_;
                    if (watchFor.count() == 0) watchFor = std::chrono::microseconds(4);
                }
            }
            if (counted) held_.fetch_sub(1);
            if (stopping_) return;
            const std::shared_ptr<Folder> folder = folder_;
            const std::size_t at = folder->next++;
            hold.unlock();
            int state = waiting;
            if (folder->states[at].compare_exchange_strong(state, reading)) {
                folder->states[at].store(judge(folder->dirFd, folder->entries[at], scan));
                folder->states[at].notify_all();
            }
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable moved_;
    std::vector<std::thread> threads_;
    std::shared_ptr<Folder> folder_;  // the folder read ahead, if any
    std::atomic<int> held_{0};        // threads waiting for the walk to move on
    int sleeping_ = 0;                // threads asleep until there is news
    std::atomic<unsigned> news_{0};   // counts the moments something was there to read
    bool stopping_ = false;
    std::string wanted_;
    bool ignoreCase_ = false;
};

Pool pool;

// The walk's own scanner, for files it reads ahead while it waits.
AheadScan& walkScan()
{
    static AheadScan scan("", false, maxRecordText);
    if (scan.wanted() != pool.wanted() || scan.ignoreCase() != pool.ignoreCase())
        scan = AheadScan(pool.wanted(), pool.ignoreCase(), maxRecordText);
    return scan;
}
std::shared_ptr<Folder> current;  // the walk's folder read ahead (the walk's thread only)

// Whether this run's search can be judged from the text alone, as AheadScan
// does. A rewriting run waits for the disk far longer than it reads: it reads
// each file in its turn, as it always did.
bool searchJudgedAhead()
{
    return !changefile && !searchingByPattern() && searchstr[0] && !std::strpbrk(searchstr, "\r\n");
}

}  // namespace

ReadAheadFolder::ReadAheadFolder(const dos::ffblk& cursor)
{
    if (!searchJudgedAhead()) return;
    auto folder = std::make_shared<Folder>();
    if (!dos::entriesAhead(&cursor, folder->dirFd, folder->entries)) return;
    if (folder->entries.size() < 2 || !pool.ready(searchstr, ignorecase != 0)) {
        ::close(folder->dirFd);
        return;
    }
    folder->states = std::make_unique<std::atomic<int>[]>(folder->entries.size());
    for (std::size_t i = 0; i < folder->entries.size(); ++i) folder->states[i].store(waiting);
    // Shown names are host paths, the folder's once for all its files.
    if (!dosnames && dos::toHostPath(curdir, folder->hostDir) == 0 && folder->hostDir.back() != '/')
        folder->hostDir += '/';
    current = folder;
    // The walk deals with the first entry now: the threads start after it.
    folder->next = 1;
    folder->states[0].store(walkOwn);
    pool.begin(std::move(folder));
}

ReadAheadFolder::~ReadAheadFolder()
{
    if (!current) return;
    pool.end(current);
    current.reset();
}

bool readAheadFoundNothing(const char* dosName, std::string& shown)
{
    if (!current) return false;
    Folder& folder = *current;
    std::size_t at = folder.walkAt.load(std::memory_order_relaxed);
    while (at < folder.entries.size() && folder.entries[at].dosName != dosName) ++at;
    if (at == folder.entries.size()) return false;
    pool.walkedTo(folder, at + 1);
    int state = waiting;
    if (folder.states[at].compare_exchange_strong(state, walkOwn)) return false;
    // While a thread still reads it, the walk reads one of the files after it
    // itself rather than wait idle.
    std::size_t spare = at + 1;
    while ((state = folder.states[at].load()) == reading) {
        while (spare < folder.entries.size() && folder.states[spare].load() != waiting) ++spare;
        int free = waiting;
        if (spare < folder.entries.size() && spare < at + filesAhead &&
            folder.states[spare].compare_exchange_strong(free, reading)) {
            folder.states[spare].store(judge(folder.dirFd, folder.entries[spare], walkScan()));
            folder.states[spare].notify_all();
            continue;
        }
        folder.states[at].wait(reading);
    }
    if (state != nothing) return false;
    shown = folder.hostDir.empty() ? std::string(mfile.spec)
                                   : shownHostPath(folder.hostDir + folder.entries[at].hostName);
    return true;
}

void stopReadAhead()
{
    pool.stop();
}

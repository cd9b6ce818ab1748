#include "dos/sync_barrier.h"

#include "dos/host_file.h"
#include "fault_state.h"
#include "host_facts.h"
#include "stream_state.h"
#include "sync_plan.h"
#include "workers/pool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>
#include <utility>

namespace dos {

using namespace detail;

namespace {

// A syncfs() that takes longer than this has written much besides the
// barrier's files: one costs about half a millisecond on a virtual disk, and
// a barrier holds a handful of files, so syncing them one by one would have
// taken a few milliseconds. The first such syncfs() of a run has usually
// written what was waiting when the run began (a tree copied or checked out
// just before: syncing its files one by one would not spare that, and every
// syncfs() after it is quick again). A second one means somebody keeps
// writing: that file system is synced file by file for the rest of the run.
constexpr auto slowWholeSync = std::chrono::milliseconds(50);

SlowSyncs& slowSyncs()
{
    static SlowSyncs seen;
    return seen;
}

// syncfs() returns the file system's write-back errors since Linux 5.8;
// before that it returned 0 whatever happened, and only a sync of each file
// can tell a failure.
bool syncfsReportsErrors()
{
    static const bool reports = [] {
        utsname host{};
        int major = 0, minor = 0;
        if (::uname(&host) != 0 || std::sscanf(host.release, "%d.%d", &major, &minor) != 2) return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

// Set when syncfs() is refused as such (not there, or not allowed): from then
// on every file is synced by itself.
bool syncfsRefused = false;

int syncOne(int fd, bool folder)
{
    return (folder ? ::fsync(fd) : ::fdatasync(fd)) == 0 ? 0 : errno;
}

}  // namespace

SyncBarrier::SyncBarrier() = default;

void SyncBarrier::add(File* f)
{
    if (!f) return;
    // Counted as the stream's own fsync was: the faults land where they did.
    if (syncFails()) injectedFault_ = true;
    const int fd = flushedDescriptor(f);
    if (fd < 0) {
        if (error_ == 0) error_ = doserrno() == Error::diskFull ? ENOSPC : EIO;
        return;
    }
    members_.push_back(Member{fd, f, false, openOrderOf(f)});
}

void SyncBarrier::add(const HostFile& f)
{
    if (f.isOpen()) members_.push_back(Member{f.fd_, nullptr, false, f.openOrder_});
}

void SyncBarrier::addFolder(const std::string& hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error_ == 0) error_ = errno;
        return;
    }
    members_.push_back(Member{fd, nullptr, true, nextOpenOrder()});
}

// The host calls of a barrier, planned before they begin: they run on a
// worker thread and touch nothing but their own copies of the descriptors,
// so the program may go on meanwhile.
struct SyncBarrier::Syncing {
    struct Call {
        int fd = -1;  // a copy of the member's descriptor, closed with the call
        bool folder = false;
        std::uint64_t device = 0;  // known when its file system may be synced whole
    };
    std::vector<Call> calls;
    std::vector<SyncGroup> groups;  // their indexes are those of calls
    // The outcome, read once the calls are done.
    int err = 0;
    bool refused = false;               // syncfs() not there, or not allowed
    std::vector<std::uint64_t> slowOn;  // devices whose syncfs() took long
    bool started = false;               // handed to run(), here or on a worker
    std::atomic<bool> done{false};

    void waitForRun()
    {
        if (!started) return;
        while (!done.load(std::memory_order_acquire)) done.wait(false, std::memory_order_acquire);
    }

    // Runs the calls on a worker thread (here when none can be had, or when
    // the caller waits for them anyway). The job keeps them until it has
    // told it is done: the barrier may be gone by the time the telling ends.
    static void begin(const std::shared_ptr<Syncing>& s, bool here)
    {
        s->started = true;
        if (here || !workers::post([s] { s->runAndTell(); })) s->runAndTell();
    }

    // The copies of the descriptors are closed before it tells it is done:
    // once the barrier is waited for, none is left open.
    void runAndTell()
    {
        run();
        closeCalls();
        done.store(true, std::memory_order_release);
        done.notify_all();
    }

    void run()
    {
        for (const SyncGroup& g : groups) {
            bool eachFile = g.way == SyncWay::eachFile;
            if (!eachFile) {
                const auto began = std::chrono::steady_clock::now();
                if (::syncfs(calls[g.through].fd) != 0) {
                    if (errno == ENOSYS || errno == EPERM) {
                        refused = true;
                        eachFile = true;
                    } else if (err == 0) {
                        err = errno;
                    }
                }
                if (std::chrono::steady_clock::now() - began > slowWholeSync)
                    slowOn.push_back(calls[g.through].device);
            }
            if (!eachFile) continue;
            for (const std::size_t i : g.targets)
                if (const int e = syncOne(calls[i].fd, calls[i].folder); e != 0 && err == 0) err = e;
        }
    }
    void closeCalls()
    {
        for (Call& c : calls)
            if (c.fd >= 0) ::close(std::exchange(c.fd, -1));
    }
    ~Syncing() { closeCalls(); }
};

SyncBarrier::~SyncBarrier()
{
    if (syncing_) syncing_->waitForRun();
    syncing_.reset();
    for (const Member& m : members_)
        if (m.folder) ::close(m.fd);
}

void SyncBarrier::start()
{
    begin(false);
}

void SyncBarrier::begin(bool here)
{
    passFaultPoint("barrier.begin");
    syncing_ = std::make_shared<Syncing>();
    Syncing& s = *syncing_;
    const bool whole = syncfsReportsErrors() && !syncfsRefused && !syncEachFileArmed();
    std::vector<SyncTarget> targets;
    for (const Member& m : members_) {
        SyncTarget t;
        // Only a barrier that may sync whole file systems needs to know which
        // file system each file is on.
        if (whole) {
            struct stat st {};
            struct statfs fs {};
            if (::fstat(m.fd, &st) == 0) t.device = static_cast<std::uint64_t>(st.st_dev);
            if (::fstatfs(m.fd, &fs) == 0) t.fsType = static_cast<long>(fs.f_type);
        }
        t.openOrder = m.openOrder;
        targets.push_back(t);
        // A copy of its own: the descriptor shares the open file with the
        // member's (and so its write-back errors) but cannot be closed under the thread.
        const int copy = ::fcntl(m.fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0 && error_ == 0) error_ = errno;
        s.calls.push_back(Syncing::Call{copy, m.folder, t.device});
    }
    s.groups = planSyncs(targets, whole, slowSyncs().devices());
    Syncing::begin(syncing_, here);
}

int SyncBarrier::wait()
{
    int err = error_;
    if (syncing_) {
        syncing_->waitForRun();
        if (err == 0) err = syncing_->err;
        if (syncing_->refused) syncfsRefused = true;
        for (const std::uint64_t device : syncing_->slowOn) slowSyncs().note(device);
        syncing_.reset();
    }
    if (err == 0 && injectedFault_) err = EIO;
    if (err != 0) {
        for (const Member& m : members_)
            if (m.stream) syncFailed(m.stream, err);
        setDoserrno(writeErrorOf(err));
        return -1;
    }
    passFaultPoint("barrier.done");
    return 0;
}

int SyncBarrier::sync()
{
    begin(true);
    return wait();
}

void forgetSlowFileSystems()
{
    slowSyncs() = SlowSyncs();
}

}  // namespace dos

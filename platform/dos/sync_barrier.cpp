#include "dos/sync_barrier.h"

#include "dos/host_file.h"
#include "fault_state.h"
#include "host_facts.h"
#include "stream_state.h"
#include "workers/change_wait.h"
#include "workers/pool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <utility>

namespace dos {

using namespace detail;

namespace {

// Most syncs of one barrier asked of the host at once: a disk takes a few
// requests side by side, and a barrier holds a handful of files; more would
// only take threads the reading ahead could use.
constexpr std::size_t syncsAtOnce = 4;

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
    members_.push_back(Member{fd, f, false});
}

void SyncBarrier::add(const HostFile& f)
{
    if (f.isOpen()) members_.push_back(Member{f.fd_, nullptr, false});
}

void SyncBarrier::addFolder(const std::string& hostPath)
{
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error_ == 0) error_ = errno;
        return;
    }
    members_.push_back(Member{fd, nullptr, true});
}

// The host calls of a barrier, set out before they begin: they run on worker
// threads (a few side by side) and touch nothing but their own copies of the
// descriptors, so the program may go on meanwhile.
struct SyncBarrier::Syncing {
    struct Call {
        int fd = -1;  // a copy of the member's descriptor, closed once synced
        bool folder = false;
    };
    std::vector<Call> calls;
    std::atomic<std::size_t> next{0};  // the first call no syncer has taken
    std::mutex errLock;
    int err = 0;  // the first failure met; under errLock while syncers run
    // The syncers still at work: the last one to end tells the barrier.
    std::atomic<int> syncersLeft{0};
    std::atomic<int> done{0};  // 1 once the last syncer has ended
    bool started = false;      // syncers handed out, here or on workers
    workers::ChangeWait ended;

    void waitForRun()
    {
        if (started) ended.waitWhile(done, 0);
    }

    // Hands the calls to syncers: on workers when the caller goes on, with
    // the caller as one of them when it waits anyway; the caller alone when
    // no thread can be had. Each job keeps the calls until it has told it
    // is done: the barrier may be gone by the time the telling ends.
    static void begin(const std::shared_ptr<Syncing>& s, bool here)
    {
        s->started = true;
        const std::size_t syncers = std::clamp<std::size_t>(s->calls.size(), 1, syncsAtOnce);
        s->syncersLeft.store(static_cast<int>(syncers));
        const std::size_t posted = here ? syncers - 1 : syncers;
        if (posted > 0 && !workers::post([s] { s->syncAndTell(); }, posted)) {
            s->syncersLeft.store(1);
            s->syncAndTell();
            return;
        }
        if (here) s->syncAndTell();
    }

    // One syncer: takes the next call until none is left. Each copy of a
    // descriptor is closed once synced: once the barrier is waited for,
    // none is left open.
    void syncAndTell()
    {
        for (std::size_t i; (i = next.fetch_add(1)) < calls.size();) {
            Call& c = calls[i];
            int e = c.fd < 0 ? EBADF : syncToDisk(c.fd, c.folder ? SyncOf::everything : SyncOf::data);
            if (c.fd >= 0) ::close(std::exchange(c.fd, -1));
            if (e != 0) {
                const std::lock_guard<std::mutex> hold(errLock);
                if (err == 0) err = e;
            }
        }
        if (syncersLeft.fetch_sub(1) != 1) return;
        done.store(1);
        ended.changed();
    }

    ~Syncing()
    {
        for (Call& c : calls)
            if (c.fd >= 0) ::close(c.fd);
    }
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
    for (const Member& m : members_) {
        // A copy of its own: the descriptor shares the open file with the
        // member's (and so its write-back errors) but cannot be closed under the thread.
        const int copy = ::fcntl(m.fd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0 && error_ == 0) error_ = errno;
        s.calls.push_back(Syncing::Call{copy, m.folder});
    }
    Syncing::begin(syncing_, here);
}

int SyncBarrier::wait()
{
    int err = error_;
    if (syncing_) {
        syncing_->waitForRun();
        if (err == 0) err = syncing_->err;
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

}  // namespace dos

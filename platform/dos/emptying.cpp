#include "emptying.h"

#include "dos/emptying.h"
#include "workers/change_wait.h"
#include "workers/pool.h"

#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <vector>

namespace dos::detail {

namespace {

// The cuts handed over, made one after another by one job on the workers at
// a time, in the order given: cuts side by side would only wait for each
// other in the file system, and for the disk that is told of the blocks freed.
struct Cuts {
    std::mutex lock;
    std::deque<std::shared_ptr<CutToNothing>> waiting;  // under lock
    bool cutting = false;                               // a job makes them; under lock
    // The cuts not yet seen done, for endEmptying(): the caller's thread only.
    std::vector<std::shared_ptr<CutToNothing>> underWay;
    pid_t owner = 0;
};

// A child forked while the parent's job cut files (its lock maybe held by a
// thread that is not there) leaves the parent's cuts as they are, never
// freed, and hands its own over afresh.
Cuts& cuts()
{
    static Cuts* c = nullptr;
    if (!c || c->owner != ::getpid()) {
        c = new Cuts;
        c->owner = ::getpid();
    }
    return *c;
}

// The waits for cuts to end: every cut made tells it here, and each waiter
// looks at its own cut again.
workers::ChangeWait& cutsEnded()
{
    static workers::ChangeWait waits;
    return waits;
}

void cut(CutToNothing& job)
{
    int result;
    do result = ::ftruncate(job.fd, 0);
    while (result != 0 && errno == EINTR);
    job.err = result == 0 ? 0 : errno;
    job.state.store(result == 0 ? CutToNothing::done : CutToNothing::failed);
    cutsEnded().changed();
}

// The job: cuts what is waiting until nothing is.
void cutInTurn(Cuts& c)
{
    for (;;) {
        std::shared_ptr<CutToNothing> job;
        {
            const std::lock_guard<std::mutex> hold(c.lock);
            if (c.waiting.empty()) {
                c.cutting = false;
                return;
            }
            job = std::move(c.waiting.front());
            c.waiting.pop_front();
        }
        cut(*job);
    }
}

bool isDone(const std::shared_ptr<CutToNothing>& job)
{
    return job->state.load() != CutToNothing::pending;
}

}  // namespace

std::shared_ptr<CutToNothing> cutLater(int fd)
{
    auto job = std::make_shared<CutToNothing>(fd);
    Cuts& c = cuts();
    bool start = false;
    {
        const std::lock_guard<std::mutex> hold(c.lock);
        c.waiting.push_back(job);
        start = !c.cutting;
        c.cutting = true;
    }
    if (start && !workers::post([&c] { cutInTurn(c); })) cutInTurn(c);
    std::erase_if(c.underWay, isDone);
    c.underWay.push_back(job);
    return job;
}

int waitForCut(CutToNothing& job)
{
    cutsEnded().waitWhile(job.state, CutToNothing::pending);
    return job.state.load() == CutToNothing::done ? 0 : job.err;
}

}  // namespace dos::detail

namespace dos {

void endEmptying()
{
    std::vector<std::shared_ptr<detail::CutToNothing>>& underWay = detail::cuts().underWay;
    for (const auto& job : underWay) detail::waitForCut(*job);
    underWay.clear();
}

}  // namespace dos

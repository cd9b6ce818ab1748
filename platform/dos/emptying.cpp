#include "emptying.h"

#include "dos/stream.h"
#include "workers/pool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace dos::detail {

namespace {

// The cuts handed to the workers and not yet seen done, for endEmptying();
// the caller's thread only. A forked child leaves its parent's alone: they
// are the parent's threads' to make.
struct UnderWay {
    std::vector<std::shared_ptr<CutToNothing>> cuts;
    pid_t owner = 0;
};

UnderWay& underWay()
{
    static UnderWay u;
    if (u.owner != ::getpid()) u = UnderWay{{}, ::getpid()};
    return u;
}

void cut(CutToNothing& job)
{
    int result;
    do result = ::ftruncate(job.fd, 0);
    while (result != 0 && errno == EINTR);
    job.err = result == 0 ? 0 : errno;
    job.state.store(result == 0 ? CutToNothing::done : CutToNothing::failed, std::memory_order_release);
    job.state.notify_all();
}

bool isDone(const std::shared_ptr<CutToNothing>& job)
{
    return job->state.load(std::memory_order_acquire) != CutToNothing::pending;
}

}  // namespace

std::shared_ptr<CutToNothing> cutLater(int fd)
{
    auto job = std::make_shared<CutToNothing>(fd);
    if (!workers::post([job] { cut(*job); })) {
        cut(*job);
        return job;
    }
    std::vector<std::shared_ptr<CutToNothing>>& cuts = underWay().cuts;
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), isDone), cuts.end());
    cuts.push_back(job);
    return job;
}

int waitForCut(CutToNothing& job)
{
    int state;
    while ((state = job.state.load(std::memory_order_acquire)) == CutToNothing::pending)
        job.state.wait(CutToNothing::pending, std::memory_order_acquire);
    return state == CutToNothing::done ? 0 : job.err;
}

}  // namespace dos::detail

namespace dos {

void endEmptying()
{
    std::vector<std::shared_ptr<detail::CutToNothing>>& cuts = detail::underWay().cuts;
    for (const auto& job : cuts) detail::waitForCut(*job);
    cuts.clear();
}

}  // namespace dos

#include "emptying.h"

#include "dos/emptying.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace dos::detail {

namespace {

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<CutToNothing>> queue;
    bool stopping = false;
    pid_t owner = 0;  // the process whose thread this is
    std::thread thread;
};

// The thread of the cuts under way, until endEmptying(). One a forked child
// inherits (its thread is not there) is left as it is, never freed.
Worker* worker = nullptr;

void cut(CutToNothing& job)
{
    int result;
    do result = ::ftruncate(job.fd, 0);
    while (result != 0 && errno == EINTR);
    job.err = result == 0 ? 0 : errno;
    job.state.store(result == 0 ? CutToNothing::done : CutToNothing::failed, std::memory_order_release);
    job.state.notify_all();
}

void work(Worker* w)
{
    std::unique_lock<std::mutex> hold(w->lock);
    for (;;) {
        w->wake.wait(hold, [w] { return !w->queue.empty() || w->stopping; });
        if (w->queue.empty()) return;
        const std::shared_ptr<CutToNothing> job = std::move(w->queue.front());
        w->queue.pop_front();
        hold.unlock();
        cut(*job);
        hold.lock();
    }
}

// The thread of this process: a forked child has none of its parent's
// threads, and starts one of its own.
Worker* running()
{
    if (worker && worker->owner == ::getpid()) return worker;
    auto* w = new Worker;
    w->owner = ::getpid();
    try {
        w->thread = std::thread(work, w);
    } catch (const std::system_error&) {
        delete w;
        return nullptr;
    }
    worker = w;
    return w;
}

}  // namespace

std::shared_ptr<CutToNothing> cutLater(int fd)
{
    auto job = std::make_shared<CutToNothing>(fd);
    Worker* w = running();
    if (!w) {
        cut(*job);
        return job;
    }
    {
        const std::lock_guard<std::mutex> hold(w->lock);
        w->queue.push_back(job);
    }
    w->wake.notify_one();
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
    using detail::worker;
    if (!worker || worker->owner != ::getpid()) return;
    {
        const std::lock_guard<std::mutex> hold(worker->lock);
        worker->stopping = true;
    }
    worker->wake.notify_one();
    worker->thread.join();
    delete worker;
    worker = nullptr;
}

}  // namespace dos

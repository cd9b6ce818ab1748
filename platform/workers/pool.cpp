#include "workers/pool.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace workers {

namespace {

// Most threads the pool runs at once: the reading ahead's few, and room
// beside them for the DOS layer's jobs.
constexpr std::size_t maxThreads = 16;

struct Crew {
    std::mutex lock;
    std::condition_variable queued;  // a job came, or the crew ends
    std::condition_variable quiet;   // the last job running is done
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> threads;
    std::size_t idle = 0;  // threads asleep until a job comes
    std::size_t busy = 0;  // threads running a job
    bool ending = false;

    void work()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            while (jobs.empty() && !ending) {
                ++idle;
                queued.wait(hold);
                --idle;
            }
            if (jobs.empty()) return;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            ++busy;
            hold.unlock();
            job();
            job = nullptr;  // what the job holds goes before the pool may end
            hold.lock();
            --busy;
            if (busy == 0 && jobs.empty()) quiet.notify_all();
        }
    }
};

// Set up by the first post() of the process, on the thread that posts it
// (no worker runs before that); kept for good.
Crew* crew = nullptr;

// A child forked while the parent's threads ran has only the thread that
// forked: the parent's crew (its lock maybe held by a thread that is not
// there) is left as it is, never freed, and the child starts its own.
void leaveParentsCrew()
{
    crew = nullptr;
}

Crew& ours()
{
    static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, leaveParentsCrew) == 0; }();
    (void)registered;
    if (!crew) crew = new Crew;
    return *crew;
}

}  // namespace

bool post(std::function<void()> job, std::size_t copies)
{
    Crew& c = ours();
    std::size_t woken = 0;
    {
        const std::lock_guard<std::mutex> hold(c.lock);
        for (std::size_t i = 1; i < copies; ++i) c.jobs.push_back(job);
        if (copies > 0) c.jobs.push_back(std::move(job));
        // Each job queued has a thread asleep to wake, or one of its own.
        woken = std::min(c.idle, c.jobs.size());
        for (std::size_t more = c.jobs.size() - woken; more > 0 && c.threads.size() < maxThreads; --more) {
            try {
                c.threads.emplace_back([&c] { c.work(); });
            } catch (const std::system_error&) {
                if (!c.threads.empty()) break;
                c.jobs.erase(c.jobs.end() - static_cast<std::ptrdiff_t>(copies), c.jobs.end());
                return false;
            }
        }
    }
    // Woken once the lock is let go, so that none wakes only to wait for it;
    // those asleep are woken with one call, however many jobs came.
    if (woken == 1)
        c.queued.notify_one();
    else if (woken > 1)
        c.queued.notify_all();
    return true;
}

void finish()
{
    if (!crew) return;
    Crew& c = *crew;
    std::vector<std::thread> ending;
    {
        std::unique_lock<std::mutex> hold(c.lock);
        c.quiet.wait(hold, [&c] { return c.busy == 0 && c.jobs.empty(); });
        c.ending = true;
        ending.swap(c.threads);
    }
    c.queued.notify_all();
    for (std::thread& t : ending) t.join();
    const std::lock_guard<std::mutex> hold(c.lock);
    c.ending = false;
}

std::size_t threads()
{
    if (!crew) return 0;
    const std::lock_guard<std::mutex> hold(crew->lock);
    return crew->threads.size();
}

}  // namespace workers

/*
 * submit() queues a job under the mutex and starts the worker on the first call. serve() takes
 * jobs from the front, and each result travels back through the promise paired with the caller's
 * future. The descriptor is only borrowed: it has to stay open until that future is ready.
 */
#include "sync_thread.h"

#include "host_dir.h"

#include <unistd.h>

#include <cerrno>

namespace dos::detail {

int syncToDisk(int fd, bool fails)
{
    if (fails) return EIO;
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

int syncThenRemove(int fd, bool fails, const std::string& thenRemove)
{
    const int err = syncToDisk(fd, fails);
    // The program removes its own work file: the folder's name table follows.
    if (err == 0 && !thenRemove.empty()) unlinkOwn(thenRemove);
    return err;
}

std::future<int> SyncThread::submit(int fd, bool fails, std::string thenRemove)
{
    std::promise<int> promise;
    std::future<int> result = promise.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // serve() blocks on the held mutex until the job is queued; if the start throws, nothing
        // has been queued.
        if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
        jobs_.push_back(Job{fd, fails, std::move(thenRemove), std::move(promise)});
    }
    wake_.notify_one();
    return result;
}

SyncThread::~SyncThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SyncThread::serve()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing is left to do
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Unlocked during the disk work, so submit() need not wait for a sync.
        lock.unlock();
        job.done.set_value(syncThenRemove(job.fd, job.fails, job.thenRemove));
        lock.lock();
    }
}

}  // namespace dos::detail

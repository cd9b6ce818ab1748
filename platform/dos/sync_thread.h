// Putting a stream's data on the disk: the sync itself, and the thread that
// runs the syncs of fsyncbegin one after the other while the caller goes on.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace dos::detail {

// The data and what is needed to read it back (the length); the file's times
// may follow later. 0 or the host's error; fails: the fault armed for syncs.
int syncToDisk(int fd, bool fails);

// The sync of fsyncbegin, and the removal that waits for it (thenRemove, a
// host path, is removed only when the sync succeeded; empty for none).
int syncThenRemove(int fd, bool fails, const std::string& thenRemove);

// The thread that puts streams on the disk for fsyncbegin, one sync after the
// other, started when it is first needed. Its destructor lets the syncs still
// queued finish before the thread ends.
class SyncThread {
public:
    // Queues syncThenRemove(fd, fails, thenRemove); the future gives its
    // result. Throws std::system_error when no thread can be started.
    std::future<int> submit(int fd, bool fails, std::string thenRemove);
    ~SyncThread();

private:
    struct Job {
        int fd;
        bool fails;
        std::string thenRemove;  // host path, or empty
        std::promise<int> done;
    };

    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::thread thread_;
    bool stopping_ = false;
};

}  // namespace dos::detail

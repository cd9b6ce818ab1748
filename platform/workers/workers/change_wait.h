// Waiting, asleep, for a value another thread changes.
//
// The standard atomic wait spins and yields for a while before it sleeps: a
// thread that waits often (the walk for a file a reader still reads, a
// barrier for its syncs) would burn a core doing nothing. A ChangeWait sleeps
// on a condition from the start, and the thread that changes the value takes
// the lock and wakes only when somebody waits, so a change nobody waits for
// costs one atomic load.
//
// The values watched are plain std::atomic<int>s changed with the default
// (sequentially consistent) stores: a waiter's count and the value then stay
// in one order, so that either the changer sees the waiter or the waiter
// sees the change. One ChangeWait may serve many values (every slot of a
// reading ahead): a change wakes everybody waiting on it, and each waiter
// looks at its own value again.
//
// Lock order: its lock is taken on its own, never with another held, and
// nothing is called under it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace workers {

class ChangeWait {
public:
    // Returns once value no longer holds old (at once if it does not now).
    void waitWhile(const std::atomic<int>& value, int old)
    {
        if (value.load() != old) return;
        waiters_.fetch_add(1);
        {
            std::unique_lock<std::mutex> hold(lock_);
            while (value.load() == old) changed_.wait(hold);
        }
        waiters_.fetch_sub(1);
    }

    // To be called after a value somebody may wait on was changed.
    void changed()
    {
        if (waiters_.load() == 0) return;
        // Taken and let go so that a waiter between its look at the value and
        // its sleep is asleep before it is woken.
        {
            const std::lock_guard<std::mutex> hold(lock_);
        }
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::atomic<int> waiters_{0};
};

}  // namespace workers

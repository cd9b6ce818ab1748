#include "workers/pool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Every job runs, the jobs that jobs post among them, and finish() waits for
// the last of them; then no worker thread is left.
TEST(WorkerPool, FinishWaitsForEveryJobAndItsFollowersThenTheThreadsEnd)
{
    std::atomic<int> ran{0};
    // Each chain posts its next link from the worker that runs the one before.
    std::function<void(int)> link = [&](int left) {
        ran.fetch_add(1);
        if (left > 0) {
            ASSERT_TRUE(workers::post([&link, left] { link(left - 1); }));
        }
    };
    for (int chain = 0; chain < 20; ++chain) ASSERT_TRUE(workers::post([&link] { link(49); }));
    workers::finish();
    EXPECT_EQ(ran.load(), 20 * 50);
    EXPECT_EQ(workers::threads(), 0u);
    // The pool starts again with the next job.
    std::atomic<bool> again{false};
    ASSERT_TRUE(workers::post([&again] { again = true; }));
    workers::finish();
    EXPECT_TRUE(again.load());
    EXPECT_EQ(workers::threads(), 0u);
}

// A job that waits for others does not keep them from running: the readers
// ahead of the walk may all be at work while a sync barrier's job comes.
// Should the pool run fewer at once, the jobs below would wait for ever. Half
// of them are posted one by one, half as copies of one job.
TEST(WorkerPool, JobsRunBesideJobsThatWait)
{
    constexpr int together = 10;
    std::latch allThere(together);
    std::mutex lock;
    std::set<std::thread::id> threads;
    const auto job = [&] {
        {
            const std::lock_guard<std::mutex> hold(lock);
            threads.insert(std::this_thread::get_id());
        }
        allThere.arrive_and_wait();
    };
    for (int i = 0; i < together / 2; ++i) ASSERT_TRUE(workers::post(job));
    ASSERT_TRUE(workers::post(job, together / 2));
    workers::finish();
    EXPECT_EQ(threads.size(), static_cast<std::size_t>(together));
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// A child forked while the parent's workers run (one of them in the middle of
// a job, the pool's lock maybe held) has none of them: its jobs run on a pool
// of its own, and the parent's go on as they were.
TEST(WorkerPool, AForkedChildRunsItsJobsOnAPoolOfItsOwn)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer cannot start threads in a child forked with threads";
#endif
    std::latch release(1);
    std::atomic<bool> parentsRan{false};
    ASSERT_TRUE(workers::post([&] {
        release.wait();
        parentsRan = true;
    }));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> ran{false};
        const bool posted = workers::post([&ran] { ran = true; });
        workers::finish();
        ::_exit(posted && ran && workers::threads() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(parentsRan.load());
    release.count_down();
    workers::finish();
    EXPECT_TRUE(parentsRan.load());
}

}  // namespace

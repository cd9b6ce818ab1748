// A ChangeWait returns once the value it watches has changed, whichever
// comes first, the change or the wait, and one may serve many values.
#include "workers/change_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ChangeWait, ReturnsAtOnceWhenTheValueHasAlreadyChanged)
{
    workers::ChangeWait waits;
    std::atomic<int> value{2};
    waits.waitWhile(value, 1);  // would never return if it slept
    EXPECT_EQ(value.load(), 2);
}

// Waiters on values of their own share one ChangeWait: each returns only
// once its own value changed, however the changes and wakes interleave.
TEST(ChangeWait, EveryWaiterWakesForItsOwnValue)
{
    for (const int waiters : {1, 2, 8}) {
        SCOPED_TRACE(waiters);
        workers::ChangeWait waits;
        std::vector<std::atomic<int>> values(static_cast<std::size_t>(waiters));
        std::vector<int> seen(values.size(), -1);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < values.size(); ++i)
            threads.emplace_back([&, i] {
                waits.waitWhile(values[i], 0);
                seen[i] = values[i].load();
            });
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i].store(static_cast<int>(i) + 1);
            waits.changed();
        }
        for (std::thread& t : threads) t.join();
        for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i) + 1) << i;
    }
}

// Many changes, each waited for by the other thread in turn: a wake lost
// between a waiter's look at the value and its sleep would hang the test.
TEST(ChangeWait, NoWakeIsLostBetweenTheLookAndTheSleep)
{
    workers::ChangeWait waits;
    std::atomic<int> turn{0};
    constexpr int rounds = 20000;
    std::thread other([&] {
        for (int i = 1; i < rounds; i += 2) {
            waits.waitWhile(turn, i - 1);
            turn.store(i + 1);
            waits.changed();
        }
    });
    for (int i = 0; i < rounds; i += 2) {
        turn.store(i + 1);
        waits.changed();
        waits.waitWhile(turn, i + 1);
    }
    other.join();
    EXPECT_EQ(turn.load(), rounds);
}

}  // namespace

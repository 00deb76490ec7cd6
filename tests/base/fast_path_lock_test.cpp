#include "base/fast_path_lock.h"
#include "base/listener_list.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

/// Each side adds to a plain counter under its way of locking; a lost update shows an overlap.
int64_t counted_under_both_sides(int threads_of_each_side)
{
    constexpr int rounds = 100'000;
    ZelFastPathLock lock;
    int64_t counter = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < threads_of_each_side; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                const ZelFastPathLock::FastPass pass(lock);
                ++counter;
            }
        });
        threads.emplace_back([&] {
            for (int round = 0; round < rounds / 100; ++round) {
                const std::scoped_lock held(lock);
                counter += 100;
            }
        });
    }
    threads.clear();
    return counter;
}

} // namespace

TEST(FastPathLock, KeepsBothSidesApart)
{
    // One busy thread, as on a frame's way, and several, which meet in the slow way.
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(counted_under_both_sides(threads), int64_t(threads) * 2 * 100'000);
    }
}

TEST(FastPathLock, LetsThePassingThreadLockAgainWhileAnotherWaits)
{
    ZelFastPathLock lock;
    std::atomic<bool> other_waits = false;
    std::jthread other;
    {
        const ZelFastPathLock::FastPass pass(lock);
        other = std::jthread([&] {
            other_waits = true;
            const std::scoped_lock held(lock);
        });
        while (!other_waits)
            std::this_thread::yield();
        const ZelFastPathLock::FastPass nested(lock);
        const std::scoped_lock held(lock);
    }
    other.join();
}

TEST(ListenerList, LetsAListenerRemoveItselfWhileAnotherThreadRemovesOne)
{
    struct Counter {
        int calls = 0;
    };
    ZelListenerList<Counter> list;
    Counter first, second;
    list.add(&first);
    list.add(&second);
    std::atomic<bool> other_waits = false;
    std::jthread other;
    list.for_each([&](Counter& counter) {
        ++counter.calls;
        if (&counter != &first)
            return;
        other = std::jthread([&] {
            other_waits = true;
            list.remove(&second);
        });
        while (!other_waits)
            std::this_thread::yield();
        list.remove(&first);
    });
    other.join();
    list.for_each([](Counter& counter) { ++counter.calls; });
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

#include "base/fast_path_lock.h"
#include "base/listener_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

/// A thread that passes without a break, as at a bus's full rate, in each of the ways that a frame's way nests its
/// passes and locks; other threads lock now and then and must not wait for more than about one pass each time.
TEST(FastPathLock, LetsAWaitingLockInWithinAboutOnePass)
{
    using Clock = std::chrono::steady_clock;
    // Generous for a loaded machine: a pass takes well under a microsecond.
    constexpr auto bound = std::chrono::milliseconds(100);
    constexpr int locks = 40;
    constexpr int most_slow = 2; ///< of the locks, that may wait longer than the bound
    ZelFastPathLock lock, other_lock;
    int64_t counter = 0;
    // A pass that takes a while beside the short way between passes leaves a waiter the least chance.
    const auto count = [&] {
        ++counter;
        for (int i = 0; i < 20; ++i)
            std::this_thread::yield();
    };
    const struct {
        const char* shape;
        std::function<void()> pass;
    } shapes[] = {
        {"alone",
         [&] {
             const ZelFastPathLock::FastPass pass(lock);
             count();
         }},
        {"within a pass of its own",
         [&] {
             const ZelFastPathLock::FastPass outer(lock);
             const ZelFastPathLock::FastPass inner(lock);
             count();
         }},
        {"within a pass of another lock",
         [&] {
             const ZelFastPathLock::FastPass outer(other_lock);
             const ZelFastPathLock::FastPass inner(lock);
             count();
         }},
        {"around a pass of another lock",
         [&] {
             const ZelFastPathLock::FastPass outer(lock);
             const ZelFastPathLock::FastPass inner(other_lock);
             count();
         }},
        {"locking within the pass",
         [&] {
             const ZelFastPathLock::FastPass pass(lock);
             const std::scoped_lock held(lock);
             count();
         }},
        // A thread that locks is one of those that take turns at the mutex, and hands over on its passes only.
        {"every other time within the lock held",
         [&, held = false]() mutable {
             std::unique_lock<ZelFastPathLock> lock_held(lock, std::defer_lock);
             if ((held = !held))
                 lock_held.lock();
             const ZelFastPathLock::FastPass pass(lock);
             count();
         }},
    };
    for (const auto& shape : shapes) {
        for (const int waiters : {1, 2}) {
            SCOPED_TRACE(testing::Message() << shape.shape << ", " << waiters << " waiting");
            std::atomic<int64_t> passes = 0;
            std::jthread frames([&](const std::stop_token& stop) {
                while (!stop.stop_requested()) {
                    shape.pass();
                    passes.fetch_add(1, std::memory_order_relaxed);
                }
            });
            // A loaded machine may hold up a waiter on its own now and then; a lock that keeps it out would in most
            // rounds.
            std::vector<Clock::duration> longest(waiters, Clock::duration::zero());
            std::vector<int> slow(waiters, 0);
            std::vector<int> overlaps(waiters, 0);
            std::vector<std::jthread> others;
            for (int waiter = 0; waiter < waiters; ++waiter) {
                others.emplace_back([&, waiter] {
                    for (int round = 0; round < locks && slow[waiter] <= most_slow; ++round) {
                        // Only once the frames flow, so that the lock meets them.
                        for (const int64_t from = passes; passes < from + 10;)
                            std::this_thread::yield();
                        const auto asked = Clock::now();
                        const std::scoped_lock held(lock);
                        const Clock::duration waited = Clock::now() - asked;
                        longest[waiter] = std::max(longest[waiter], waited);
                        slow[waiter] += waited > bound;
                        const int64_t seen = counter;
                        std::this_thread::yield();
                        overlaps[waiter] += counter != seen;
                    }
                });
            }
            others.clear();
            frames = {};
            for (int waiter = 0; waiter < waiters; ++waiter) {
                EXPECT_LE(slow[waiter], most_slow)
                    << "longest wait " << std::chrono::duration_cast<std::chrono::milliseconds>(longest[waiter]).count()
                    << " ms";
                EXPECT_EQ(overlaps[waiter], 0);
            }
        }
    }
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

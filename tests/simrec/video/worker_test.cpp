#include "simrec/video/worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(VideoWorker, ACallerTakesItsResultBeforeIdleStepsWithoutAWaitGoOn)
{
    // Steps of idle work that follow one another without a wait, as while playing is late, until the caller is back
    // or a limit far beyond what a handover takes is reached.
    constexpr int limit = 100'000'000;
    std::atomic<int> steps = 0;
    std::atomic<bool> caller_back = false;
    ZelVideoWorker worker;
    worker.start([&](std::unique_lock<std::mutex>& lock) {
        if (caller_back || steps >= limit)
            worker.wait(lock);
        else
            ++steps;
    });

    EXPECT_EQ(worker.run([] { return 7; }), 7);
    caller_back = true;
    EXPECT_LT(steps, limit);
    worker.finish();
}

// Callers that hand over tasks while the worker ends and starts again each get their task run once, on the worker or,
// while it is ended, on their own thread, and none waits for ever. Under the thread checker this also shows that
// asking whether the worker runs does not race with its end and start.
TEST(VideoWorker, EveryCallerDuringAnEndOrStartHasItsTaskRunOnce)
{
    constexpr int callers = 4;
    constexpr int tasks_each = 2000;
    ZelVideoWorker worker;
    const auto idle = [&worker](std::unique_lock<std::mutex>& lock) { worker.wait(lock); };
    worker.start(idle);
    std::atomic<int> done = 0;
    std::atomic<int> callers_left = callers;
    std::vector<std::thread> threads;
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&] {
            for (int task = 0; task < tasks_each; ++task)
                worker.run([&] { return ++done; });
            --callers_left;
        });
    }
    while (callers_left > 0) {
        worker.finish();
        worker.start(idle);
    }
    for (std::thread& thread : threads)
        thread.join();
    worker.finish();
    EXPECT_EQ(done, callers * tasks_each);
}

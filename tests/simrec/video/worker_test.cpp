#include "simrec/video/worker.h"

#include <gtest/gtest.h>

#include <atomic>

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

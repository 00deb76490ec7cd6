#pragma once

#include <atomic>

/// What the engine reports of the running stream. The pipelines write, any thread reads.
struct ZelVideoCounters {
    std::atomic<double> media_time = 0.0; ///< seconds
    std::atomic<int> frames = 0;          ///< delivered by a live source since the start
    std::atomic<int> dropped = 0;         ///< frames of a live source that could not be kept

    void clear()
    {
        media_time = 0.0;
        frames = 0;
        dropped = 0;
    }
};

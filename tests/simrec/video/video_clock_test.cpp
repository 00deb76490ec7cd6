#include "simrec/video/video_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace {

// A frame due in `seconds` is waited for as long, or, where that is no time or more than a wait can hold, as at a rate
// near 0, for no time or for a while: never for a time that wrapped around.
TEST(VideoClock, WaitsAreNeverNegativeNorBeyondWhatTheyCanHold)
{
    using std::chrono::nanoseconds;
    const auto clock = ZelVideoClock::system();
    EXPECT_EQ(clock->wait_for(0.04), std::chrono::milliseconds(40));
    for (const double none : {0.0, -1.0, -1e300, std::nan("")})
        EXPECT_EQ(clock->wait_for(none), nanoseconds(0)) << none;
    for (const double far : {1e10, 1e300, std::numeric_limits<double>::infinity()}) {
        const nanoseconds wait = clock->wait_for(far);
        EXPECT_GE(wait, std::chrono::minutes(1)) << far;
        EXPECT_LE(wait, std::chrono::hours(24)) << far;
    }
}

} // namespace

#include "simrec/video/video_clock.h"

#include <algorithm>

namespace {

class SystemClock final : public ZelVideoClock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::chrono::nanoseconds wait_for(double seconds) const override
    {
        // The worker looks again when it wakes: a frame due later than that, as at a rate near 0, is waited for in
        // turns, and a time that is no wait at all is none.
        constexpr double longest = 3600.0;
        if (!(seconds > 0.0))
            return std::chrono::nanoseconds(0);
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(std::min(seconds, longest)));
    }
};

} // namespace

std::shared_ptr<ZelVideoClock> ZelVideoClock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

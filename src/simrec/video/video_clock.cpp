#include "simrec/video/video_clock.h"

namespace {

class SystemClock final : public ZelVideoClock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::chrono::nanoseconds wait_for(double seconds) const override
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    }
};

} // namespace

std::shared_ptr<ZelVideoClock> ZelVideoClock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

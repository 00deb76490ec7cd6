#include "base/time_base.h"

#include "platform/clock.h"

#include <atomic>

namespace {

std::atomic<TimeSource> replacement{nullptr};

int64_t ns_since_first_use()
{
    static const int64_t origin = platform::monotonic_ns();
    return platform::monotonic_ns() - origin;
}

} // namespace

ZelTimestamp current_time()
{
    const TimeSource source = replacement.load();
    return ZelTimestamp::from_microseconds((source ? source() : ns_since_first_use()) / 1000);
}

void set_time_source(TimeSource source)
{
    replacement = source;
}

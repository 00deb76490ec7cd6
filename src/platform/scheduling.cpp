#include "platform/scheduling.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

uint32_t mask_of(const cpu_set_t& processors)
{
    uint32_t mask = 0;
    for (int processor = 0; processor < std::numeric_limits<uint32_t>::digits; ++processor) {
        if (CPU_ISSET(processor, &processors))
            mask |= 1U << processor;
    }
    return mask;
}

} // namespace

int process_priority()
{
    return getpriority(PRIO_PROCESS, 0);
}

bool set_process_priority(int priority)
{
    return setpriority(PRIO_PROCESS, 0, priority) == 0;
}

bool lock_current_memory()
{
    return mlockall(MCL_CURRENT) == 0;
}

void unlock_memory()
{
    munlockall();
}

int set_thread_realtime(bool on)
{
    sched_param parameters{};
    parameters.sched_priority = on ? realtime_thread_priority : 0;
    // Programs that the thread starts must not inherit its priority.
    const int policy = (on ? SCHED_FIFO : SCHED_OTHER) | SCHED_RESET_ON_FORK;
    return sched_setscheduler(0, policy, &parameters) == 0 ? 0 : errno;
}

void minimise_timer_slack()
{
    constexpr unsigned long least_slack_ns = 1;
    prctl(PR_SET_TIMERSLACK, least_slack_ns);
}

AffinityMasks affinity_masks()
{
    AffinityMasks masks;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        masks.process = mask_of(allowed);
    const long online = std::clamp<long>(sysconf(_SC_NPROCESSORS_ONLN), 1, std::numeric_limits<uint32_t>::digits);
    masks.system = static_cast<uint32_t>((uint64_t{1} << online) - 1);
    return masks;
}

namespace {

std::optional<AffinityChange> pin_thread_to_one(bool last)
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) == 0)
        return std::nullopt;

    int chosen = last ? CPU_SETSIZE - 1 : 0;
    while (!CPU_ISSET(chosen, &allowed))
        chosen += last ? -1 : 1;

    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    CPU_SET(chosen, &pinned);
    if (sched_setaffinity(0, sizeof pinned, &pinned) != 0)
        return std::nullopt;
    return AffinityChange{mask_of(pinned), mask_of(allowed)};
}

} // namespace

std::optional<AffinityChange> pin_thread_to_first_processor()
{
    return pin_thread_to_one(false);
}

std::optional<AffinityChange> pin_thread_to_last_processor()
{
    return pin_thread_to_one(true);
}

void pause_processor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace platform

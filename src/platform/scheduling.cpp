#include "platform/scheduling.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

/// The system's scheduling attributes, as far as the version that brought the slice request
struct SchedulingAttributes {
    uint32_t size = sizeof(SchedulingAttributes);
    uint32_t policy = 0;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime_ns = 0; ///< for a thread of normal policy, the slice that it asks for
    uint64_t deadline_ns = 0;
    uint64_t period_ns = 0;
    uint32_t least_utilisation = 0;
    uint32_t most_utilisation = 0;
};

/// The shortest slice that the system grants; a thread's work on waking takes tens of microseconds.
constexpr uint64_t short_slice_ns = 100'000;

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

bool request_short_slices()
{
    SchedulingAttributes attributes;
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0)
        return false;
    if (attributes.policy != SCHED_OTHER && attributes.policy != SCHED_BATCH)
        return false;
    attributes.size = sizeof attributes;
    attributes.runtime_ns = short_slice_ns;
    if (syscall(SYS_sched_setattr, 0, &attributes, 0) != 0)
        return false;
    // A system older than the slice request takes the field and ignores it; only the slice read back tells.
    SchedulingAttributes granted;
    return syscall(SYS_sched_getattr, 0, &granted, sizeof granted, 0) == 0 && granted.runtime_ns == short_slice_ns;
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

bool move_thread_to_another_processor()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return false;
    const int current = sched_getcpu();
    if (current < 0 || current >= CPU_SETSIZE || !CPU_ISSET(current, &allowed))
        return false;
    cpu_set_t others = allowed;
    CPU_CLR(current, &others);
    // The system moves the thread before the first call returns; the second one moves it nowhere.
    const bool moved = sched_setaffinity(0, sizeof others, &others) == 0;
    sched_setaffinity(0, sizeof allowed, &allowed);
    return moved;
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

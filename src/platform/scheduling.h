#pragma once

#include <cstdint>
#include <optional>

namespace platform {

/// Nice values; threads started afterwards inherit the one of the thread that starts them.
constexpr int realtime_process_priority = -20;
constexpr int above_normal_process_priority = -5;

int process_priority();
/// False when the system refuses, as it does when an ordinary user asks for a higher one.
bool set_process_priority(int priority);

/// Keeps the pages that are mapped now, but no later ones, from being paged out.
bool lock_current_memory();
void unlock_memory();

/// Above every ordinary thread, and below the kernel's interrupt threads, on which the devices depend.
constexpr int realtime_thread_priority = 15;

/// Moves the calling thread to or from real-time scheduling. Answers 0, or the system's error number.
int set_thread_realtime(bool on);

/// Asks the system not to delay the calling thread's time-outs in order to save wake-ups.
void minimise_timer_slack();

/// Asks the scheduler to give the calling thread, if it is of normal policy, short slices: on waking it then takes the
/// processor from a thread that has been running, instead of waiting for that one's slice to end. Its policy, nice
/// value and share of the processor stay as they are. False where the system knows no such request.
bool request_short_slices();

/// Sets of processors, as masks of the first 32.
struct AffinityChange {
    uint32_t mask = 0;
    uint32_t former_mask = 0;
};

/// The processors that this process may use, and those that the system has.
struct AffinityMasks {
    uint32_t process = 0; ///< 0 when the system does not tell
    uint32_t system = 0;
};

AffinityMasks affinity_masks();

/// Confines the calling thread to the first processor that it may use.
std::optional<AffinityChange> pin_thread_to_first_processor();
/// Confines the calling thread to the last processor that it may use. The first one often serves more interrupts.
std::optional<AffinityChange> pin_thread_to_last_processor();

/// Moves the calling thread to another of the processors that it may use, and leaves it free to use them all
/// afterwards. False when it may use only one, or the system refuses.
bool move_thread_to_another_processor();

/// Tells the processor that the calling thread is spinning.
void pause_processor();

} // namespace platform

#include "platform/termination.h"

#include "platform/event.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace platform {
namespace {

// What the handler touches: written before any handler is installed, and lock-free.
std::atomic<Handle> request_handle = no_handle;
std::atomic<bool> repeat_ends_process = false;
std::atomic<bool> request_came = false;

static_assert(std::atomic<Handle>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void take_request(int signal_number)
{
    const int saved_errno = errno;
    if (request_came.exchange(true) && repeat_ends_process) {
        // The signal stays blocked until the handler returns, and then takes its default course.
        std::signal(signal_number, SIG_DFL);
        std::raise(signal_number);
    } else {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(request_handle, &one, sizeof one);
    }
    errno = saved_errno;
}

Handle catch_requests(std::span<const int> requests, bool respect_ignored)
{
    static ZelEvent requested;
    request_handle = requested.handle();
    for (const int signal_number : requests) {
        struct sigaction action {};
        if (respect_ignored && sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = take_request;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int other : requests)
            sigaddset(&action.sa_mask, other);
        sigaction(signal_number, &action, nullptr);
    }
    return requested.handle();
}

} // namespace

Handle catch_termination_request()
{
    return catch_requests(std::array{SIGTERM}, false);
}

Handle catch_session_end_requests()
{
    repeat_ends_process = true;
    return catch_requests(std::array{SIGTERM, SIGHUP, SIGINT}, true);
}

} // namespace platform

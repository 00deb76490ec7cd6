#pragma once

#include <span>
#include <utility>

namespace platform {

/// Something that can be waited for: a file descriptor.
using Handle = int;
constexpr Handle no_handle = -1;

/// Owns a handle and closes it.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(Handle handle) : handle_(handle) {}
    Descriptor(Descriptor&& other) noexcept : handle_(std::exchange(other.handle_, no_handle)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { close(); }

    Handle handle() const { return handle_; }
    explicit operator bool() const { return handle_ != no_handle; }

    /// False when the system reports that written data was lost.
    bool close();

private:
    Handle handle_ = no_handle;
};

constexpr int wait_forever = -1;
constexpr int wait_timed_out = -1;
constexpr int wait_failed = -2;
constexpr std::size_t max_wait_handles = 64;

/// Waits until one of the handles is readable or hung up and returns the index of the first such one, else
/// `wait_timed_out` or `wait_failed`. Reads nothing from it. Entries that are `no_handle` are passed over.
int wait_for_any(std::span<const Handle> handles, int timeout_ms);

} // namespace platform

#pragma once

#include "platform/descriptor.h"

#include <mutex>

/// Wakes a waiting thread. However often it was set, one `reset` or `wait` takes the signal away again.
class ZelEvent {
public:
    /// Throws std::system_error when the process is out of descriptors.
    ZelEvent();

    void set();
    /// Takes the signal away and tells whether it was set.
    bool reset();
    /// Waits for the signal and takes it away: 0, or -1 after the time-out.
    int wait(int timeout_ms = platform::wait_forever);

    /// For `platform::wait_for_any`, which leaves the signal set.
    platform::Handle handle() const { return descriptor_.handle(); }

private:
    platform::Descriptor descriptor_;
};

using ZelMutex = std::recursive_mutex;

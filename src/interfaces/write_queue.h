#pragma once

#include "base/signal_value.h"

#include <functional>
#include <mutex>
#include <vector>

class ZelSignalRegistration;

/// The signal values that wait to be written out by a real-time thread. It never drops a write, but a signal keeps only
/// its latest value: one that is written twice in a row goes out twice with the newer value.
class ZelWriteQueue {
public:
    using Writer = std::function<void(ZelSignalRegistration&, const ZelSignalValue&)>;

    ZelWriteQueue();

    /// Any thread.
    void push(ZelSignalRegistration& registration, const ZelSignalValue& value);
    /// Hands the waiting writes to `write` in order, outside the lock. For the real-time thread alone.
    void drain(const Writer& write);
    void clear();

private:
    ZelSignalValue latest_value(const ZelSignalRegistration& registration);

    std::mutex mutex_;
    std::vector<ZelSignalRegistration*> waiting_;
    std::vector<ZelSignalRegistration*> draining_; ///< swapped with `waiting_`, so both keep their memory
};

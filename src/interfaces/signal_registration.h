#pragma once

#include "base/signal_value.h"

#include <atomic>
#include <memory>
#include <vector>

class ZelSignal;

/// Receives the values of one signal. It is registered anew for every measurement and must live until its stop.
class ZelSignalConsumer {
public:
    virtual ~ZelSignalConsumer() = default;

    /// Called on whichever thread produces the value, which need not always be the same one.
    virtual void process_value(const ZelSignalValue& value) = 0;
    virtual ZelSignal* signal() const = 0;
};

/// The consumers of one signal during one measurement. The signal points to it for as long as it lives.
///
/// Consumers are only ever added, by the GUI thread, so any thread can walk them without a lock.
class ZelSignalRegistration {
public:
    explicit ZelSignalRegistration(ZelSignal& signal);
    ~ZelSignalRegistration();

    /// Null once the signal has been deleted, which happens only between measurements.
    ZelSignal* signal() const { return signal_; }

    /// Ignores a consumer that it has already. The pointer keeps the consumer alive if it owns it.
    void add_consumer(std::shared_ptr<ZelSignalConsumer> consumer);
    /// Calls every consumer in the order of registration, on the caller's thread.
    void notify_consumers(const ZelSignalValue& value) const;

private:
    friend class ZelSignal;
    friend class ZelWriteQueue;

    struct Link {
        std::shared_ptr<ZelSignalConsumer> consumer;
        std::atomic<Link*> next = nullptr;
    };

    ZelSignal* signal_;
    std::atomic<Link*> first_ = nullptr;
    std::vector<std::unique_ptr<Link>> links_;
    ZelSignalValue written_value_; ///< guarded by the write queue's lock
};

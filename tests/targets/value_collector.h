#pragma once

#include "interfaces/signal_registration.h"

#include "base/signal_value.h"

#include <mutex>
#include <vector>

namespace test_support {

/// Keeps the values that reach a signal, from whatever thread.
class ValueCollector : public ZelSignalConsumer {
public:
    explicit ValueCollector(ZelSignal* signal) : signal_(signal) {}

    void process_value(const ZelSignalValue& value) override
    {
        const std::scoped_lock lock(mutex_);
        values_.push_back(value.to_double());
    }
    ZelSignal* signal() const override { return signal_; }

    std::vector<double> values() const
    {
        const std::scoped_lock lock(mutex_);
        return values_;
    }
    std::size_t count() const { return values().size(); }
    /// -1 before the first.
    double last() const
    {
        const auto all = values();
        return all.empty() ? -1 : all.back();
    }

private:
    ZelSignal* signal_;
    mutable std::mutex mutex_;
    std::vector<double> values_;
};

} // namespace test_support

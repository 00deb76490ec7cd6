#pragma once

#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registration.h"
#include "interfaces/startup_options.h"
#include "support/fake_host.h"

#include <mutex>
#include <utility>

namespace test_support {

/// The least that makes an interface: it is active, runs its script, and has the signals that a test gives it.
class FakeInterface : public ZelSignalIf {
public:
    explicit FakeInterface(FakeHost& host, const QString& type_name = "Fake", int level = 0)
        : ZelSignalIf(type_name, &host, &host.notification), level_(level)
    {
        set_active(true);
    }

    /// A defined input and output signal whose values arrive as events.
    ZelSignal& add_signal(const QString& name, ZelSignalType type = ZelSignalType::real)
    {
        auto signal = create_signal(name, ZelSignal::predefined);
        signal->set_owner(this);
        signal->set_flags(ZelSignal::defined);
        signal->set_value_type(type);
        signal->set_direction(ZelSignalDirection::input_output);
        signal->set_characteristic(ZelSignalCharacteristic::continuous);
        signal->set_mode(ZelSignalMode::event);
        return *signal_list().at(signal_list().add(std::move(signal)));
    }

    /// Compiles a script file and answers the result.
    int load_script(const QString& path)
    {
        set_script_file(path);
        return reload_script();
    }

    int start_order() const override { return level_; }
    int add_script_definitions() override { return 0; }
    int bind_hooks(std::string_view /*hook_name*/, ZelSignalIfCompiler* /*compiler*/) override { return -1; }
    int write_configuration(PnxConfig& config) override
    {
        write_common_configuration(config);
        return 0;
    }

private:
    int level_;
};

/// Keeps the values of one signal, from whichever thread they come.
class RecordingConsumer : public ZelSignalConsumer {
public:
    explicit RecordingConsumer(ZelSignal* signal) : signal_(signal) {}

    std::vector<ZelSignalValue> values() const
    {
        const std::lock_guard lock(mutex_);
        return values_;
    }

    ZelSignal* signal() const override { return signal_; }
    void process_value(const ZelSignalValue& value) override
    {
        const std::lock_guard lock(mutex_);
        values_.push_back(value);
    }

private:
    ZelSignal* signal_;
    mutable std::mutex mutex_;
    std::vector<ZelSignalValue> values_;
};

/// Sets the start-up options while it lives. By default measurements leave the priorities alone, so that a test run
/// with the right to raise them cannot starve the machine.
class ScopedStartupOptions {
public:
    explicit ScopedStartupOptions(ZelStartupOptions options = {.no_realtime = true})
        : former_(std::exchange(startup_options(), options))
    {
    }
    ~ScopedStartupOptions() { startup_options() = former_; }
    ScopedStartupOptions(const ScopedStartupOptions&) = delete;
    ScopedStartupOptions& operator=(const ScopedStartupOptions&) = delete;

private:
    ZelStartupOptions former_;
};

} // namespace test_support

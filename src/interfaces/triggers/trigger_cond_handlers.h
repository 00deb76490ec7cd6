#pragma once

#include <memory>
#include <vector>

class KeyTriggerCondHandler;
class SignalTriggerCondHandler;
class TimerTriggerCondHandler;
class ZelTimerWheel;
class ZelTriggerCondList;

/// Watches the key, signal and timer conditions during one measurement. All of it is called on the GUI thread while
/// no real-time thread runs.
class ZelTriggerCondHandlers {
public:
    explicit ZelTriggerCondHandlers(const ZelTriggerCondList& conditions);
    ~ZelTriggerCondHandlers();

    void start_key_conditions();
    void start_signal_conditions();
    void start_timer_conditions(ZelTimerWheel& wheel);

    void stop_key_conditions();
    /// Only after the interfaces have released their registrations.
    void stop_signal_conditions();
    void stop_timer_conditions();

private:
    const ZelTriggerCondList& conditions_;
    std::vector<std::unique_ptr<KeyTriggerCondHandler>> key_handlers_;
    std::vector<std::unique_ptr<SignalTriggerCondHandler>> signal_handlers_;
    std::vector<std::unique_ptr<TimerTriggerCondHandler>> timer_handlers_;
};

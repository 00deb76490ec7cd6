#pragma once

#include "base/timer_wheel.h"
#include "interfaces/scripting/script_trigger.h"

/// The wheel entry of a script's timer: its expiry queues the timer's hook.
class ZelScriptTimer final : public ZelTimerEntry {
public:
    explicit ZelScriptTimer(ScriptTrigger& trigger) : trigger_(trigger) {}

    void expired(uint32_t /*now*/, uint32_t /*target*/) override { trigger_.queue(); }

private:
    ScriptTrigger& trigger_;
};

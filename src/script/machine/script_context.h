#pragma once

#include <chrono>
#include <string_view>

/// What a host hands to a run, and through it to every native. Hosts derive from it.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;

    /// Takes what the script prints. The base writes it to standard output.
    virtual void output(std::string_view text);
    /// Lets the time pass. A host that cuts it short answers false, and the run ends there. The base never does.
    virtual bool sleep(std::chrono::milliseconds time);
};

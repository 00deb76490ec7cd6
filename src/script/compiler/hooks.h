#pragma once

#include <cstdint>
#include <string_view>

class ScriptCompiler;

namespace script {

class Emitter;

/// Tells the host of hooks and signals, and closes the code of each hook.
class Hooks {
public:
    Hooks(ScriptCompiler& host, Emitter& emitter) : host_(host), emitter_(emitter) {}

    void begin_variables();
    bool in_variables() const { return in_variables_; }
    /// `on name`
    void begin_on(std::string_view name);
    /// A hook that is a keyword of its own, such as `init`.
    void begin(std::string_view name);
    void begin_input(std::string_view signal_name);
    /// `keywords` is how the handler was written: "output" or "on signal".
    void begin_output(std::string_view keywords, std::string_view signal_name);
    void end();

    /// The rate is in milliseconds unless the unit is "us" or "s".
    void set_attributes(int32_t rate, std::string_view unit, std::string_view type, std::string_view mode);
    void declare_signal(std::string_view name);

private:
    ScriptCompiler& host_;
    Emitter& emitter_;
    bool in_variables_ = false;
};

} // namespace script

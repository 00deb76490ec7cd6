#pragma once

#include "interfaces/signal.h"
#include "script/compiler/compiler.h"

#include <QCoreApplication>

class ScriptHost;
class ScriptTrigger;
class ZelScriptRuntime;

/// Compiles the script of an interface: its hooks become triggers, its declarations signals and environment variables.
///
/// An interface type serves a hook of its own in `bind_hooks`:
///
///     compiler->add_hook(script_trigger_kind::record, "UsbPacket", 0);
///     compiler->define_this("this_usb_packet");
class ZelSignalIfCompiler final : public ScriptCompiler {
    Q_DECLARE_TR_FUNCTIONS(ZelSignalIfCompiler)

public:
    /// Attaches the runtime's program and symbols, with array checks and short encodings.
    explicit ZelSignalIfCompiler(ZelScriptRuntime& runtime);

    /// Creates the trigger that runs the hook whose block follows.
    ScriptTrigger& add_hook(uint32_t kind, std::string_view name, uint32_t address);
    /// Makes `this` in that block another name for a global variable, seen as `struct_type` if that is given.
    /// False when there is no such variable.
    bool define_this(std::string_view variable, const ScriptStruct* struct_type = nullptr);
    /// Reports a compile error and answers -1.
    int refuse(const QString& text);

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    int hook_detected(std::string_view name) override;
    int set_range(double minimum, double maximum) override;
    int set_attributes(int rate_ms, std::string_view type, std::string_view mode) override;
    int declare_io(std::string_view name, bool is_input, bool is_output, bool has_block) override;
    int declare_envvar(int type_token, std::string_view name, bool is_extern) override;

private:
    /// The header of the signal declaration that is being compiled.
    struct SignalAttributes {
        ZelSignalCharacteristic characteristic = ZelSignalCharacteristic::continuous;
        ZelSignalMode mode = ZelSignalMode::polling;
        int rate_ms = 0;
        double minimum = 0;
        double maximum = 0;
    };

    int action_hook();
    int key_hook();
    int env_var_hook();
    int timer_hook();
    std::string read_key_text();

    void define_signal(ZelSignal& signal, bool is_input, bool is_output) const;
    int define_signal_id(const ZelSignal& signal, std::string_view name);

    ZelSignalIf& owner_;
    ScriptHost& host_;
    SignalAttributes attributes_;
};

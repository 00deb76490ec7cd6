#pragma once

#include "can/can_frame.h"
#include "can/can_settings.h"
#include "can/key_slots.h"

#include <QCoreApplication>

#include <array>
#include <optional>
#include <string>
#include <vector>

class ScriptCall;
class ScriptTrigger;
class ZelCanIf;
class ZelSignalIfCompiler;

/// What the script of a CAN or LIN interface sees of its bus: the message structs, the constants, the functions and
/// the hooks.
class CanScriptBinding {
    Q_DECLARE_TR_FUNCTIONS(CanScriptBinding)

public:
    enum class Verdict { passed, consumed };

    explicit CanScriptBinding(ZelCanIf& owner) : owner_(owner) {}

    // While compiling
    int add_definitions();
    /// 0, or -1 for a hook that is none of these buses, or malformed.
    int bind_hook(std::string_view name, ZelSignalIfCompiler& compiler);
    void release();

    // On the receiving thread
    /// Runs the hook for the frame's identifier or kind, and then the one for all frames.
    Verdict run_frame_hooks(const CanFrame& frame, CanBusKind source);
    void run_bus_off_hook();
    /// Before a measurement: the hooks of the identifiers are found again as they come, in the databases of then.
    void forget_resolved_hooks();

private:
    void send_message(ScriptCall& call);

    int bind_message_hook(CanBusKind bus, ZelSignalIfCompiler& compiler);
    void add_hook(std::string_view name, uint32_t key, ZelSignalIfCompiler& compiler);
    const ScriptTrigger* find_hook(uint32_t key) const;
    const ScriptTrigger* find_hook_by_protocol(const CanFrame& frame) const;
    const ScriptTrigger* own_hook(const CanFrame& frame, CanBusKind source);
    const ScriptTrigger* hook_for_all(CanBusKind source);
    Verdict run_hook(const ScriptTrigger* hook, const CanFrame& frame);

    ZelCanIf& owner_;
    uint32_t this_message_ = 0;
    bool has_hooks_ = false;
    /// The hook that the data frames of each key run, found when the key first came; sized before a measurement, so
    /// that frames allocate nothing.
    CanKeySlots resolved_keys_;
    std::vector<const ScriptTrigger*> resolved_hooks_;                   ///< by slot
    std::array<std::optional<const ScriptTrigger*>, 2> hooks_for_all_{}; ///< by bus
};

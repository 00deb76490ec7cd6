#pragma once

#include "flexray/flexray_driver.h"

#include <QCoreApplication>

#include <optional>
#include <string_view>

class CANdbClusterList;
class ScriptCall;
class ScriptTrigger;
class ZelFrIf;
class ZelSignalIfCompiler;

/// Reads a slot id as hooks and trigger conditions write it: decimal, or hexadecimal with a trailing "h".
/// Trailing letters among h, w and s are passed over. Nothing for a text without a leading digit.
std::optional<uint32_t> parse_fr_id_text(std::string_view text);
/// The id of the database message of that name, else the number that the text gives.
std::optional<uint32_t> resolve_message_id(const CANdbClusterList& databases, std::string_view text);

/// What the script of a FlexRay interface sees of its bus: `FrMessage`, the message structs, the constants, the
/// functions and the hooks.
class FrScriptBinding {
    Q_DECLARE_TR_FUNCTIONS(FrScriptBinding)

public:
    enum class Verdict { passed, consumed };

    explicit FrScriptBinding(ZelFrIf& owner) : owner_(owner) {}

    // While compiling
    int add_definitions();
    /// 0 when handled or not of this kind, -1 for a malformed hook.
    int bind_hook(std::string_view name, ZelSignalIfCompiler& compiler);
    void release() { has_hooks_ = false; }

    /// On the receiving thread: the hook of the frame's slot, then the one for all frames.
    Verdict run_frame_hooks(const FrFrame& frame);

    /// The hook key of all frames, which no slot has.
    static constexpr uint32_t any_frame_key = 0x7fff0000;

private:
    void send_message(ScriptCall& call);
    Verdict run_hook(const ScriptTrigger* hook, const FrFrame& frame);

    ZelFrIf& owner_;
    uint32_t this_message_ = 0;
    bool has_hooks_ = false;
};

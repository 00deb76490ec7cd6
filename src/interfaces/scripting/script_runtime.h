#pragma once

#include "script/compiler/symbol_table.h"
#include "script/machine/pcode.h"
#include "script/machine/script_context.h"

#include <atomic>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class ZelSignalIf;
class ZelTrigger;

/// The machine of an interface's script. It prints to the interface's log, and a run-time error stops the measurement.
class ZelScriptProgram final : public PCode, public ScriptContext {
public:
    explicit ZelScriptProgram(ZelSignalIf& owner) : owner_(owner) {}

    void report_error(const std::string& text) override;
    void output(std::string_view text) override;
    /// The request to stop the measurement ends the wait, except in the hooks that this request itself runs.
    bool sleep(std::chrono::milliseconds time) override;

    void set_serving_stop_request(bool serving) { serving_stop_request_ = serving; }

    /// True while the owner's thread has outlasted the wait for its end. Any thread.
    bool is_stop_overdue() const { return stop_overdue_; }
    void set_stop_overdue(bool overdue) { stop_overdue_ = overdue; }

private:
    ZelSignalIf& owner_;
    bool serving_stop_request_ = false;
    std::atomic<bool> stop_overdue_ = false;
};

/// Everything that one compile of an interface's script builds. An interface type adds to it in
/// `add_script_definitions`:
///
///     return script_host().runtime().add_definitions("int frBusOn ();", {
///         {"frBusOn", [this](ScriptCall& call) { call.return_int(bus_on()); }},
///     });
///
/// Struct types and constants can also go straight into `symbols()`, host attributes into `program()`.
class ZelScriptRuntime {
public:
    /// The data addresses of the variables through which hooks get their values.
    struct HookValues {
        uint32_t integer = 0;
        uint32_t real = 0;
        uint32_t control_item_info = 0;
    };

    explicit ZelScriptRuntime(ZelSignalIf& owner);

    ZelSignalIf& owner() const { return owner_; }
    ZelScriptProgram& program() { return program_; }
    ScriptSymbolTable& symbols() { return symbols_; }

    /// Compiles declarations as an internal header, whose "__pragma_internal;" may be left out, and binds the natives
    /// whose names are declared, even after a failure. Answers the compiler's result.
    int add_definitions(std::string_view declarations, std::span<const ScriptNativeBinding> natives);
    int add_definitions(std::string_view declarations, std::initializer_list<ScriptNativeBinding> natives = {});

    /// The data address of a global variable.
    std::optional<uint32_t> address_of(std::string_view variable) const;

    /// Keeps an object alive for as long as the program.
    void adopt(std::shared_ptr<void> object) { adopted_.push_back(std::move(object)); }

    HookValues hook_values;
    /// The named trigger behind each variable of the type `trigger`, by data address.
    std::map<uint32_t, ZelTrigger*> trigger_map;

private:
    ZelSignalIf& owner_;
    std::vector<std::shared_ptr<void>> adopted_;
    ScriptSymbolTable symbols_;
    ZelScriptProgram program_;
};

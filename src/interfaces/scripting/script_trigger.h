#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class DataSegment;
class ScriptHost;
class ZelGlobalAccelItem;
class ZelScriptTimer;

/// What makes a trigger fire. The kinds are bits, so that a mask selects several of them.
namespace script_trigger_kind {

constexpr uint32_t key = 0x1;
constexpr uint32_t timer = 0x2;
constexpr uint32_t message = 0x4;
constexpr uint32_t event = 0x8;
constexpr uint32_t action = 0x10;
constexpr uint32_t record = 0x20;
constexpr uint32_t env_var = 0x40;
/// The kinds that run a hook of the script; all others are the interface's own.
constexpr uint32_t script_hooks = 0xffff;

constexpr uint32_t interface_action = 0x10000;
constexpr uint32_t interface_env_var = 0x20000;
constexpr uint32_t variable_changed = 0x40000;
constexpr uint32_t show_window = 0x80000;

/// The kinds that a panel item can fire by name.
constexpr uint32_t panel_actions = action | interface_action | show_window;
constexpr uint32_t all = 0xffffffff;

} // namespace script_trigger_kind

/// Something that any thread can ask an interface's real-time thread to run: a hook of the script or a callback of
/// the interface. Triggers are created and owned by a `ScriptHost`.
class ScriptTrigger {
public:
    using Callback = std::function<void(int32_t argument)>;

    /// A key trigger listens to the key code in `address`; a timer trigger gets a timer.
    ScriptTrigger(ScriptHost& host, uint32_t kind, std::string name, uint32_t address);
    ~ScriptTrigger();
    ScriptTrigger(const ScriptTrigger&) = delete;
    ScriptTrigger& operator=(const ScriptTrigger&) = delete;

    ScriptHost& host() const { return host_; }
    uint32_t kind() const { return kind_; }
    const std::string& name() const { return name_; }
    /// The key code, the timer variable's data address, the action number, the variable's id or a key of the
    /// interface's choice.
    uint32_t address() const { return address_; }

    /// The code position of the hook; 0 for none.
    int function() const { return function_; }
    void set_function(int code_position) { function_ = code_position; }

    /// What a trigger of one of the interface's own kinds runs. Set it while idle or with the script mutex held.
    void set_callback(Callback callback) { callback_ = std::move(callback); }
    void call_back() const;

    /// The value that the hook sees as `this`.
    int32_t argument() const { return argument_; }
    void set_argument(int32_t argument) { argument_ = argument; }

    /// Stores the argument and queues the trigger. Any thread.
    void activated(uint32_t argument);
    /// Queues the trigger with the argument it has; a trigger that waits already runs once. Any thread.
    void queue();

    /// Queues the trigger with a record that is copied to a data address just before the hook runs, in place of the
    /// argument. Of several records that wait, the hook sees the last. Any thread.
    void queue_with_record(uint32_t data_address, std::span<const uint8_t> record);
    /// Copies that record into the script's memory; false when the trigger has none.
    bool deliver_record(DataSegment& memory) const;

    /// Null unless this is a timer trigger.
    ZelScriptTimer* timer() const { return timer_.get(); }

private:
    ScriptHost& host_;
    const uint32_t kind_;
    const std::string name_;
    const uint32_t address_;
    int function_ = 0;
    Callback callback_;
    std::atomic<int32_t> argument_ = 0;

    mutable std::mutex record_mutex_;
    std::vector<uint8_t> record_;
    uint32_t record_address_ = 0;

    std::unique_ptr<ZelGlobalAccelItem> key_item_;
    std::unique_ptr<ZelScriptTimer> timer_;
};

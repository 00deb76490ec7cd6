#include "can/script/script_binding.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/utf8.h"
#include "can/can_if.h"
#include "can/frame_keys.h"
#include "can/script/message_record.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/compiler/input.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
CanMessage this_message;

int canSendMessage (CanMessage msg);
int linSelectScheduleTable (char name[]);
)";

struct Constant {
    std::string_view name;
    uint32_t value;
};

constexpr auto constants = std::to_array<Constant>({
    {"CANMSG_FLAG_REMOTE", CANMSG_FLAG_REMOTE},
    {"CANMSG_FLAG_FILTER", CANMSG_FLAG_FILTER},
    {"CANMSG_FLAG_EXT_ID", CANMSG_FLAG_EXT_ID},
    {"CANMSG_FLAG_WAKEUP", CANMSG_FLAG_WAKEUP},
    {"CANMSG_FLAG_NERR", CANMSG_FLAG_NERR},
    {"CANMSG_FLAG_ERROR", CANMSG_FLAG_ERROR},
    {"CANMSG_FLAG_TXACK", CANMSG_FLAG_TXACK},
    {"CANMSG_FLAG_TXRQ", CANMSG_FLAG_TXRQ},
    {"CANMSG_FLAG_ONE_SHOT", CANMSG_FLAG_ONE_SHOT},
    {"CANMSG_FLAG_HW_OVERRUN", CANMSG_FLAG_HW_OVERRUN},
    {"CANMSG_FLAG_SW_OVERRUN", CANMSG_FLAG_SW_OVERRUN},
    {"CANMSG_FLAG_LIN_HEADER", CANMSG_FLAG_LIN_HEADER},
    {"CANMSG_FLAG_LIN_CHECKSUM", CANMSG_FLAG_LIN_CHECKSUM},
    {"CANMSG_FLAG_FDF", CANMSG_FLAG_FDF},
    {"CANMSG_FLAG_BRS", CANMSG_FLAG_BRS},
    {"CANMSG_FLAG_ESI", CANMSG_FLAG_ESI},
});

// A hook's key is a `selection_key` or one of these, which no frame has, plus `lin_hook` for the frames of a LIN bus.
constexpr uint32_t lin_hook = 0x20000000;
constexpr uint32_t any_frame_key = 0x10000;
constexpr uint32_t bus_off_key = 0x10001;
constexpr uint32_t synch_error_key = 0x10002;
constexpr uint32_t wakeup_key = 0x10003;

constexpr auto event_hooks = std::to_array<Constant>({
    {"busOff", bus_off_key},
    {"LinSynchError", synch_error_key | lin_hook},
    {"LinWakeup", wakeup_key | lin_hook},
});

uint32_t on_bus(uint32_t key, CanBusKind bus)
{
    return bus == CanBusKind::lin ? key | lin_hook : key;
}

uint32_t hook_key_of(const CanFrame& frame, CanBusKind bus)
{
    if (bus == CanBusKind::lin && frame.has_flag(CANMSG_FLAG_ERROR | CANMSG_FLAG_WAKEUP))
        return on_bus(frame.has_flag(CANMSG_FLAG_ERROR) ? synch_error_key : wakeup_key, bus);
    return on_bus(selection_key(frame), bus);
}

/// Reads a selector that starts with a digit letter by letter: "1e0h" or "7dfh" is no token of the language.
std::string read_numeric_selector(ScriptInput& input)
{
    int c = input.get_char();
    while (c == ' ' || c == '\t')
        c = input.get_char();

    std::string text;
    const auto belongs = [&text](int next) {
        return text.empty() ? is_digit(next) : is_letter_or_digit(next) || next == '+';
    };
    for (; belongs(c); c = input.get_char())
        text += char(c);
    input.unget_char(c);
    return text;
}

// selector: identifier_text | message_name | "*"
std::string read_selector(ZelSignalIfCompiler& compiler)
{
    if (std::string text = read_numeric_selector(*compiler.input); !text.empty())
        return text;
    ScriptParseValue value;
    switch (compiler.next_token(value)) {
    case T_IDENT: return std::string(value.text);
    case T_INT_CONST: return std::to_string(value.number);
    case '*': return "*";
    default: return {};
    }
}

/// Stricter than `CanFrame::parse_id_text`, which takes any text that starts with a digit. "0x7df" is read too.
std::optional<CanFrame> parse_selector(std::string text)
{
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")) && hex_digit_value(text[2]) >= 0)
        text = text.substr(2) + 'h';

    CanFrame frame;
    if (frame.parse_id_text(text) != 0)
        return std::nullopt;
    if (frame.has_flag(CANMSG_FLAG_ERROR))
        return frame;

    const std::string digits = text.substr(0, text.find_last_not_of("rRhHxXwWsSlL+") + 1);
    const int base = text.find_first_of("hH") == std::string::npos ? 10 : 16;
    const uint32_t highest = frame.has_flag(CANMSG_FLAG_EXT_ID) ? CAN_MAX_EXT_ID : CAN_MAX_STD_ID;
    return parse_number<uint32_t>(digits, base) && frame.id <= highest ? std::optional(frame) : std::nullopt;
}

} // namespace

int CanScriptBinding::add_definitions()
{
    ZelScriptRuntime& runtime = owner_.script_host().runtime();
    define_message_structs(runtime, can_message_record::layout(), owner_.databases());
    for (const auto& [name, value] : constants)
        runtime.symbols().insert(std::make_unique<ScriptConstant>(name, int32_t(value)));

    const int result = runtime.add_definitions(
        declarations, {
                          {"canSendMessage", [this](ScriptCall& call) { send_message(call); }},
                          {"linSelectScheduleTable",
                           [this](ScriptCall& call) { call.return_int(owner_.select_schedule_table(call.text(0))); }},
                      });
    this_message_ = runtime.address_of("this_message").value_or(0);
    return result;
}

void CanScriptBinding::release()
{
    has_hooks_ = false;
    forget_resolved_hooks();
}

void CanScriptBinding::send_message(ScriptCall& call)
{
    const std::span<const uint8_t> record = call.record(0, can_message_record::size);
    if (record.empty()) {
        call.return_int(-1);
        return;
    }
    CanFrame frame = can_message_record::load(record);
    frame.flags |= CANMSG_FLAG_TXACK;
    call.return_int(owner_.send_message(frame, true));
}

int CanScriptBinding::bind_hook(std::string_view name, ZelSignalIfCompiler& compiler)
{
    if (name == "CanMessage")
        return bind_message_hook(CanBusKind::can, compiler);
    if (name == "LinMessage")
        return bind_message_hook(CanBusKind::lin, compiler);
    if (name == "message")
        return bind_message_hook(owner_.bus(), compiler);

    const auto* event = std::ranges::find(event_hooks, name, &Constant::name);
    if (event == event_hooks.end())
        return -1;
    add_hook(name, event->value, compiler);
    return compiler.define_this("this_message") ? 0 : -1;
}

int CanScriptBinding::bind_message_hook(CanBusKind bus, ZelSignalIfCompiler& compiler)
{
    const std::string selector = read_selector(compiler);
    if (selector.empty())
        return compiler.refuse(tr("Expected a message name, an identifier or '*' after a message hook"));

    uint32_t key = any_frame_key;
    const ScriptStruct* type = nullptr;
    if (const CANdbMessage* message = owner_.databases().find_message_by_name(selector)) {
        key = message->key();
        type = find_message_struct(owner_.script_host().runtime(), can_message_record::name, *message);
        // A database describes the interface's own bus, whichever name the hook goes by.
        bus = message->cluster()->lin ? CanBusKind::lin : owner_.bus();
    } else if (const std::optional<CanFrame> frame = parse_selector(selector)) {
        key = selection_key(*frame);
    } else if (selector != "*") {
        return compiler.refuse(
            tr("'%1' is neither a database message nor a valid identifier").arg(from_utf8(selector)));
    }

    add_hook(selector, on_bus(key, bus), compiler);
    return compiler.define_this("this_message", type) ? 0 : -1;
}

void CanScriptBinding::add_hook(std::string_view name, uint32_t key, ZelSignalIfCompiler& compiler)
{
    if (find_hook(key))
        compiler.warning(tr("The hook for '%1' replaces an earlier one").arg(from_utf8(name)).toStdString());
    compiler.add_hook(script_trigger_kind::message, name, key);
    has_hooks_ = true;
}

void CanScriptBinding::forget_resolved_hooks()
{
    // Keys beyond these find their hook each time.
    constexpr std::size_t other_keys = 4096;
    resolved_keys_.reset(other_keys);
    resolved_hooks_.assign(resolved_keys_.capacity(), nullptr);
    hooks_for_all_ = {};
}

const ScriptTrigger* CanScriptBinding::find_hook(uint32_t key) const
{
    return owner_.script_host().find_script_trigger(key, script_trigger_kind::message);
}

const ScriptTrigger* CanScriptBinding::find_hook_by_protocol(const CanFrame& frame) const
{
    const CANdbMessage* message = has_valid_data(frame) ? owner_.find_message_by_protocol(frame) : nullptr;
    const ScriptTrigger* hook = message ? find_hook(message->key()) : nullptr;
    // A hook that gives a number means just that identifier.
    return hook && hook->name() == message->name() ? hook : nullptr;
}

CanScriptBinding::Verdict CanScriptBinding::run_frame_hooks(const CanFrame& frame, CanBusKind source)
{
    if (!has_hooks_)
        return Verdict::passed;

    const std::scoped_lock lock(owner_.script_host().mutex());
    const Verdict own = run_hook(own_hook(frame, source), frame);
    const Verdict general = run_hook(hook_for_all(source), frame);
    return own == Verdict::consumed ? own : general;
}

const ScriptTrigger* CanScriptBinding::own_hook(const CanFrame& frame, CanBusKind source)
{
    const uint32_t key = hook_key_of(frame, source);
    const auto find = [&] {
        const ScriptTrigger* hook = find_hook(key);
        return hook ? hook : find_hook_by_protocol(frame);
    };
    // The events of a LIN bus and frames without data are found each time.
    const bool is_event = key != on_bus(selection_key(frame), source);
    if (is_event || !has_valid_data(frame))
        return find();
    const CanKeySlots::Found found = resolved_keys_.find_or_add(key);
    if (found.slot == CanKeySlots::no_slot)
        return find();
    if (found.is_new)
        resolved_hooks_[found.slot] = find();
    return resolved_hooks_[found.slot];
}

const ScriptTrigger* CanScriptBinding::hook_for_all(CanBusKind source)
{
    auto& hook = hooks_for_all_[source == CanBusKind::lin ? 1 : 0];
    if (!hook)
        hook = find_hook(on_bus(any_frame_key, source));
    return *hook;
}

void CanScriptBinding::run_bus_off_hook()
{
    const std::scoped_lock lock(owner_.script_host().mutex());
    run_hook(find_hook(bus_off_key), {});
}

CanScriptBinding::Verdict CanScriptBinding::run_hook(const ScriptTrigger* hook, const CanFrame& frame)
{
    ScriptHost& host = owner_.script_host();
    if (!hook || !host.has_program())
        return Verdict::passed;
    // The frame goes straight into the script's record, and the verdict comes straight from it. The run may move
    // the script's memory, so the record is looked up again after it.
    ZelScriptProgram& program = host.runtime().program();
    const std::span<uint8_t> record = program.data_bytes(this_message_, can_message_record::size);
    if (record.empty())
        return Verdict::passed;
    can_message_record::store(frame, record);
    host.run_mutex_held(hook->function());
    const std::span<const uint8_t> after = program.data_bytes(this_message_, can_message_record::size);
    const bool filtered = !after.empty() && (can_message_record::load_flags(after) & CANMSG_FLAG_FILTER) != 0;
    return filtered ? Verdict::consumed : Verdict::passed;
}

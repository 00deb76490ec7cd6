#include "flexray/fr_script_binding.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "flexray/fr_if.h"
#include "flexray/fr_message_record.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/compiler/token.h"
#include "script/machine/script_call.h"

namespace {

constexpr std::string_view declarations = R"(
__pragma_internal;

FrMessage this_message;

const FRMSG_FLAG_FILTER                  =  0x0001;
const FRMSG_FLAG_TXACK                   =  0x0002;
const FRMSG_FLAG_STARTUP                 =  0x0010;
const FRMSG_FLAG_SYNC                    =  0x0020;
const FRMSG_FLAG_NULL_FRAME              =  0x0040;
const FRMSG_FLAG_PAYLOAD_PREAMBLE        =  0x0080;
const FRMSG_FLAG_VALID_FRAME             =  0x0100;
const FRMSG_FLAG_SYNTAX_ERROR            =  0x0200;
const FRMSG_FLAG_CONTENT_ERROR           =  0x0400;
const FRMSG_FLAG_SLOT_BOUNDARY_VIOLATION =  0x0800;
const FRMSG_FLAG_TIMESTAMP               =  0x1000;

const frSTATUS_BUS_OFF            = 4;
const frSTATUS_BUS_ERROR_PASSIVE  = 3;
const frSTATUS_BUS_ERROR_WARNING  = 2;
const frSTATUS_BUS_ON             = 1;

int frSendMessage (FrMessage msg);

int frBusOff ();
int frBusOn ();

)";

constexpr uint32_t hook_kind = script_trigger_kind::message;

// selector: identifier | number [identifier] | "*"
std::string read_selector(ZelSignalIfCompiler& compiler, bool& malformed)
{
    ScriptParseValue value;
    switch (compiler.next_token(value)) {
    case T_IDENT: return std::string(value.text);
    case '*': return "*";
    case T_INT_CONST: {
        std::string text = std::to_string(value.number);
        ScriptParseValue next;
        const int token = compiler.next_token(next);
        if (token == T_IDENT)
            return text + std::string(next.text);
        if (token == '{') {
            compiler.unget_token(next, token);
            return text;
        }
        malformed = true;
        return {};
    }
    default: return {};
    }
}

} // namespace

std::optional<uint32_t> parse_fr_id_text(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t end = text.size();
    int base = 10;
    while (end > 0 && std::string_view("hHwWsS").find(text[end - 1]) != std::string_view::npos) {
        if (text[end - 1] == 'h' || text[end - 1] == 'H')
            base = 16;
        --end;
    }
    uint64_t id = 0;
    std::size_t digits = 0;
    for (; digits < end; ++digits) {
        const int digit = hex_digit_value(text[digits]);
        if (digit < 0 || digit >= base)
            break;
        id = std::min<uint64_t>(id * uint64_t(base) + uint64_t(digit), UINT32_MAX);
    }
    return digits > 0 ? std::optional(uint32_t(id)) : std::nullopt;
}

std::optional<uint32_t> resolve_message_id(const CANdbClusterList& databases, std::string_view text)
{
    if (const CANdbMessage* message = databases.find_message_by_name(text))
        return message->id;
    return parse_fr_id_text(text);
}

int FrScriptBinding::add_definitions()
{
    ZelScriptRuntime& runtime = owner_.script_host().runtime();
    define_message_structs(runtime, fr_message_record::layout(), owner_.databases());
    const int result = runtime.add_definitions(
        declarations, {
                          {"frSendMessage", [this](ScriptCall& call) { send_message(call); }},
                          {"frBusOff", [this](ScriptCall& call) { call.return_int(owner_.bus_off()); }},
                          {"frBusOn", [this](ScriptCall& call) { call.return_int(owner_.bus_on()); }},
                      });
    if (result != 0)
        owner_.log_error(QString("ZelFrIf:: r=%1").arg(result));
    this_message_ = runtime.address_of("this_message").value_or(0);
    return result;
}

void FrScriptBinding::send_message(ScriptCall& call)
{
    const std::span<const uint8_t> record = call.record(0, fr_message_record::size);
    if (record.empty()) {
        call.return_int(-1);
        return;
    }
    FrFrame frame = fr_message_record::load(record);
    frame.flags |= FRMSG_FLAG_TXACK;
    call.return_int(owner_.send_message(frame));
}

int FrScriptBinding::bind_hook(std::string_view name, ZelSignalIfCompiler& compiler)
{
    if (name != fr_message_record::name)
        return 0;

    bool malformed = false;
    const std::string selector = read_selector(compiler, malformed);
    if (malformed)
        return compiler.refuse(tr("Expected flags or '{' after a numeric FrMessage hook"));
    if (selector.empty())
        return compiler.refuse(tr("Expected a message name, a slot id or '*' after FrMessage"));

    uint32_t key = any_frame_key;
    const ScriptStruct* type = nullptr;
    if (const CANdbMessage* message = owner_.databases().find_message_by_name(selector)) {
        key = message->id;
        type = find_message_struct(owner_.script_host().runtime(), fr_message_record::name, *message);
    } else if (selector != "*") {
        const std::optional<uint32_t> id = parse_fr_id_text(selector);
        if (!id || *id >= FR_SLOT_COUNT)
            return compiler.refuse(tr("'%1' is neither a database message nor a slot id").arg(from_utf8(selector)));
        key = *id;
    }

    if (owner_.script_host().find_script_trigger(key, hook_kind))
        compiler.warning(tr("The hook for '%1' replaces an earlier one").arg(from_utf8(selector)).toStdString());
    compiler.add_hook(hook_kind, selector, key);
    has_hooks_ = true;
    return compiler.define_this("this_message", type) ? 0 : -1;
}

FrScriptBinding::Verdict FrScriptBinding::run_frame_hooks(const FrFrame& frame)
{
    if (!has_hooks_)
        return Verdict::passed;
    const ScriptHost& host = owner_.script_host();
    const ScriptTrigger* own = host.find_script_trigger(frame.id, hook_kind);
    const ScriptTrigger* any = host.find_script_trigger(any_frame_key, hook_kind);
    if (!own && !any)
        return Verdict::passed;

    Verdict verdict = Verdict::passed;
    for (const ScriptTrigger* hook : {own, any}) {
        if (hook)
            verdict = run_hook(hook, frame);
    }
    return verdict;
}

FrScriptBinding::Verdict FrScriptBinding::run_hook(const ScriptTrigger* hook, const FrFrame& frame)
{
    ScriptHost& host = owner_.script_host();
    std::array<uint8_t, fr_message_record::size> record{};
    {
        const std::scoped_lock lock(host.mutex());
        // The reserved bytes keep what the script left in them.
        const std::span<const uint8_t> current = host.runtime().program().data_bytes(this_message_, record.size());
        if (current.size() == record.size())
            std::ranges::copy(current, record.begin());
        fr_message_record::store(frame, record);
        host.run_with(hook->function(), this_message_, record);
    }
    return (fr_message_record::load_flags(record) & FRMSG_FLAG_FILTER) != 0 ? Verdict::consumed : Verdict::passed;
}

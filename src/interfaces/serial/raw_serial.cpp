#include "interfaces/serial/raw_serial.h"

#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/machine/script_call.h"

#include <QDeadlineTimer>

namespace {

using platform::SerialPort;

constexpr std::string_view declarations = R"(
int serialSendByte (int ch);
int serialSendString (char str[], int len);
int serialReceiveByte (int timeout);
int serialLineControl (int value);
)";

struct Hook {
    std::string_view name;
    std::string_view trigger_name;
    SerialEvent event;
};

constexpr Hook hooks[] = {
    {"SerialChar", "SerialChar", SerialEvent::character}, {"SerialBreak", "SerialBreak", SerialEvent::line_break},
    {"SerialCts", "SerialCTS", SerialEvent::cts},         {"SerialDsr", "SerialDSR", SerialEvent::dsr},
    {"SerialRing", "SerialRING", SerialEvent::ring},
};

constexpr int queue_full = 255;
constexpr int level_bit = 0x1;
constexpr int dtr_bit = 0x2;

ScriptTrigger* hook_for(const ScriptHost& host, SerialEvent event)
{
    return host.find_script_trigger(uint32_t(event), script_trigger_kind::event);
}

} // namespace

ZelRawSerial::ZelRawSerial(ZelRuntimeHost* host, ZelSignalIfNotification* notification,
                           std::unique_ptr<SerialPort> port)
    : ZelSerialIf(type_key, std::nullopt, host, notification),
      io_(std::move(port), {.line_event = [this](SerialEvent event, bool level) { queue_line_event(event, level); },
                            .hung_up = [this] { log_serial_error(tr("The device has hung up")); }})
{
}

int ZelRawSerial::add_script_definitions()
{
    const ScriptNativeBinding natives[] = {
        {"serialSendByte", [this](ScriptCall& call) { call.return_int(send(std::array{uint8_t(call.get_int(0))})); }},
        {"serialSendString", [this](ScriptCall& call) { call.return_int(send(call.bytes(0, call.get_int(1)))); }},
        {"serialReceiveByte", [this](ScriptCall& call) { call.return_int(receive_byte(call.get_int(0))); }},
        {"serialLineControl", [this](ScriptCall& call) { call.return_int(control_line(call.get_int(0))); }},
    };
    return add_definitions("ZelRawSerial", declarations, natives);
}

int ZelRawSerial::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    const auto* hook = std::ranges::find(hooks, hook_name, &Hook::name);
    if (hook != std::end(hooks)) {
        compiler->add_hook(script_trigger_kind::event, hook->trigger_name, uint32_t(hook->event));
        compiler->define_this("this_value_i");
    }
    return 0;
}

int ZelRawSerial::start_measurement()
{
    ZelSignalIf::start_measurement();
    const platform::SerialSettings line = settings().line;
    log_opening(platform::serial_device_path(line.port));
    if (const QString failure = io_.start(line); !failure.isEmpty()) {
        log_serial_error(failure);
        return -1;
    }
    add_notification_handle(io_.receive_event().handle());
    return 0;
}

int ZelRawSerial::stop()
{
    if (ZelSignalIf::stop() != 0)
        return -1;
    io_.stop();
    return 0;
}

int ZelRawSerial::rt_receive()
{
    io_.receive_event().reset();
    const ScriptTrigger* hook = hook_for(script_host(), SerialEvent::character);
    // Only the bytes that are there now, so that a device which never pauses leaves room for timers and the stop.
    uint8_t byte = 0;
    for (std::size_t left = io_.received_count(); left > 0 && !is_stopping() && io_.take_received(byte); --left) {
        int32_t value = byte;
        if (hook)
            script_host().run_with(hook->function(), value);
    }
    return 0;
}

int ZelRawSerial::send(std::span<const uint8_t> bytes)
{
    return std::ranges::all_of(bytes, [this](uint8_t byte) { return io_.queue_transmit(byte); }) ? 0 : queue_full;
}

int ZelRawSerial::receive_byte(int timeout_ms)
{
    const QDeadlineTimer deadline(std::max(timeout_ms, 0), Qt::PreciseTimer);
    const std::array handles{stop_handle(), io_.receive_event().handle()};
    uint8_t byte = 0;
    while (!io_.take_received(byte)) {
        if (!io_.is_running() || platform::wait_for_any(handles, int(deadline.remainingTime())) <= 0)
            return -1;
        io_.receive_event().reset();
    }
    // The bytes behind this one still need their wake-up.
    if (io_.received_count() > 0)
        io_.receive_event().set();
    return byte;
}

int ZelRawSerial::control_line(int value)
{
    const auto line = value & dtr_bit ? SerialPort::OutputLine::dtr : SerialPort::OutputLine::rts;
    return io_.port().set_line(line, value & level_bit) ? 0 : -1;
}

void ZelRawSerial::queue_line_event(SerialEvent event, bool level) const
{
    if (ScriptTrigger* hook = hook_for(script_host(), event))
        hook->activated(level);
}

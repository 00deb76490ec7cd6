#include "targets/psceth_if.h"

#include "base/byte_order.h"
#include "base/time_base.h"
#include "config/config.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_list.h"
#include "script/machine/script_call.h"
#include "targets/ip_address.h"
#include "targets/target_settings.h"
#include "targets/targets_log.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::string_view declarations = R"(
struct PscEthPacket { int sequence_number; int timestamp_s; int timestamp_us; int timestamp_ms;
                      double measured_output_voltage; double measured_output_current; double measured_output_power; };
PscEthPacket this_psceth_packet;
int pscethSendData (byte data[], int len);
int pscethSetVoltage (double voltage);
int pscethSetCurrent (double current);
int pscethSetOutput (int state);
int pscethSetUserOutput (int pin, int state);
int pscethGetUserInput ();
)";

constexpr const char* packet_name = "PscEthPacket";
constexpr const char* packet_variable = "this_psceth_packet";
constexpr std::size_t packet_size = 40;
constexpr int user_output_count = 6;
constexpr double largest_setpoint = 100.0;
constexpr int reads_per_wake_up = 16;

/// The order in which the requests are served: at most one command a receive step.
constexpr std::array<const char*, 10> commands{
    "*IDN?\n",
    "SOURCE:VOLTAGE",
    "SOURCE:CURRENT",
    "OUTPUT",
    "UOUTPUT",
    "SOURCE:VOLTAGE:MAXIMUM?\n",
    "SOURCE:CURRENT:MAXIMUM?\n",
    "UINPUT:CONDITION?\n",
    "MEASURE:VOLTAGE?\n",
    "MEASURE:CURRENT?\n",
};

// Devices commonly sign their numbers ("+1.2345E+01"), which `from_chars` alone does not take.
std::string_view unsigned_part(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    return text;
}

double number_of(std::string_view text)
{
    text = unsigned_part(text);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

int integer_of(std::string_view text)
{
    text = unsigned_part(text);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0;
}

/// Between 0 and the device's maximum, which is 0 until the device has told it.
double limited_setpoint(double value, double maximum)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, std::max(maximum, 0.0)) : 0.0;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == text.npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

void ZelPscEthSignal::set_unit(const QString& unit)
{
    if (unit != unit_) {
        unit_ = unit;
        set_flags(changed);
    }
}

// A new interface has its signals at once, not only one that a configuration made.
ZelPscEthIf::ZelPscEthIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification)
{
    create_device_signals();
}

ZelPscEthIf::~ZelPscEthIf() = default;

PscEthSettings ZelPscEthIf::settings() const
{
    return target_settings(*this, connection_);
}

bool ZelPscEthIf::apply_settings(const PscEthSettings& settings)
{
    return apply_target_settings(*this, connection_, settings);
}

void ZelPscEthIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    connection_.remote_address = group.read_string("remote_ip_address", "255.255.255.255");
    connection_.remote_port = group.read_int("remote_port_number", 8462);
    connection_.local_address = group.read_string("local_ip_address", "0.0.0.0");
    connection_.local_port = group.read_int("local_port_number", 8462);
    connection_.local_port_valid = group.read_bool("local_port_valid", false);
    connection_.remote_port_changed = group.read_bool("remote_port_changed", false);
    create_device_signals();
    const QString path = group.read_string("script_file");
    if (path.isEmpty())
        log_info(tr("Reading script file '%1' ...").arg(path));
    load_script(path);
}

int ZelPscEthIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    write_connection_keys(group, connection_);
    group.write_bool("remote_port_changed", connection_.remote_port_changed);
    group.write_string("script_file", script_file());
    return 0;
}

int ZelPscEthIf::add_script_definitions()
{
    ZelScriptRuntime& runtime = script_host().runtime();
    const auto set_voltage = [this](ScriptCall& call) {
        voltage_setpoint_ = limited_setpoint(call.get_double(0), maximum_voltage_);
        requested_[Request::set_voltage] = true;
    };
    const auto set_current = [this](ScriptCall& call) {
        current_setpoint_ = limited_setpoint(call.get_double(0), maximum_current_);
        requested_[Request::set_current] = true;
    };
    const auto set_output = [this](ScriptCall& call) {
        const int state = call.get_int(0);
        output_state_ = state > 0 ? 1 : state;
        qCDebug(targets_log, "PscEth, SetOutput, on=%d", output_state_);
        requested_[Request::set_output] = true;
    };
    const auto get_user_input = [this](ScriptCall& call) {
        qCDebug(targets_log, "PscEth, GetUserInput");
        requested_[Request::user_input] = true;
        call.return_int(user_input_);
    };
    const int result = runtime.add_definitions(
        declarations,
        {
            {"pscethSendData", [this](ScriptCall& call) { call.return_int(send_data(call)); }},
            {"pscethSetVoltage", set_voltage},
            {"pscethSetCurrent", set_current},
            {"pscethSetOutput", set_output},
            {"pscethSetUserOutput",
             [this](ScriptCall& call) { call.return_int(set_user_output(call.get_int(0), call.get_int(1))); }},
            {"pscethGetUserInput", get_user_input},
        });
    if (result != 0)
        log_error(QString("ZelPscEthIf:: r=%1").arg(result));
    packet_address_ = runtime.address_of(packet_variable);
    return result;
}

int ZelPscEthIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    return bind_record_hook(*this, hook_name, compiler, packet_name, packet_variable);
}

void ZelPscEthIf::create_device_signals()
{
    discard_signal_selection();
    for (ZelSignal* signal : signal_list()) {
        if (signal->has_flag(ZelSignal::predefined))
            signal->clear_flags(ZelSignal::defined);
    }
    for (DeviceSignal& device : device_signals_) {
        const QString name = QString("DEVICE.") + device.name;
        auto* signal = dynamic_cast<ZelPscEthSignal*>(signal_list().find(name));
        const bool reused = signal != nullptr;
        if (!signal) {
            if (ZelSignal* other = signal_list().find(name))
                signal_list().remove(other);
            auto made = std::make_unique<ZelPscEthSignal>(name);
            made->set_owner(this);
            made->set_flags(ZelSignal::created);
            signal = made.get();
            signal_list().add(std::move(made));
        }
        if (signal->has_flag(ZelSignal::from_script))
            log_warning_printf("Signal [%s] is pre-defined\n", qUtf8Printable(name));
        signal->set_unit(device.unit);
        signal->set_flags(ZelSignal::defined | ZelSignal::predefined | ZelSignal::from_device);
        signal->clear_flags(ZelSignal::placeholder);
        signal->set_direction(ZelSignalDirection::input);
        signal->set_value_type(ZelSignalType::real);
        signal->set_characteristic(ZelSignalCharacteristic::continuous);
        signal->set_mode(ZelSignalMode::event);
        signal->set_min(0.0);
        signal->set_max(30.0);
        device.signal = signal;
        if (reused && signal->use_count() > 0 && notification())
            notification()->notify_signal_changed(this->name(), name);
    }
}

void ZelPscEthIf::reset_dialogue()
{
    voltage_setpoint_ = current_setpoint_ = 0;
    output_state_ = user_outputs_ = user_input_ = 0;
    maximum_voltage_ = maximum_current_ = measured_voltage_ = measured_current_ = 0;
    requested_ = {};
    for (const Request request :
         {identification, measure_voltage, measure_current, user_input, maximum_voltage, maximum_current})
        requested_[request] = true;
    waiting_for_poll_ = false;
    first_sample_pending_ = true;
    sequence_ = 0;
    pending_.reset();
    countdown_ = 0;
    answer_length_ = 0;
}

int ZelPscEthIf::start_measurement()
{
    reset_dialogue();
    ZelSignalIf::start_measurement();
    for (DeviceSignal& device : device_signals_)
        device.signal = dynamic_cast<ZelPscEthSignal*>(signal_list().find(QString("DEVICE.") + device.name));

    const platform::Ipv4Endpoint peer{parse_ip_address(connection_.remote_address), uint16_t(connection_.remote_port)};
    log_info(QString("ZelPscEthIf: Connected to %1:%2.").arg(ip_address_text(peer.address)).arg(peer.port));
    switch (socket_.connect(peer, connect_timeout_ms)) {
    case platform::TcpConnection::Connect::no_socket:
    case platform::TcpConnection::Connect::buffer_refused:
        log_warning(tr("Unable to open TCP socket to PSC-ETH"));
        return -1;
    case platform::TcpConnection::Connect::failed: log_error(tr("Unable to connect TCP socket to PSC-ETH")); return -2;
    case platform::TcpConnection::Connect::connected: break;
    }
    if (!add_notification_handle(socket_.handle())) {
        log_error(tr("WSAEventSelect(): r=%1").arg(-1));
        socket_.close();
        return -4;
    }
    set_wait_timeout(std::max(poll_interval, std::chrono::milliseconds(10)));
    return 0;
}

int ZelPscEthIf::stop()
{
    if (ZelSignalIf::stop() != 0)
        return -1;
    remove_notification_handle(socket_.handle());
    socket_.close();
    return 0;
}

int ZelPscEthIf::run_start_hooks()
{
    last_poll_ = current_time();
    return ZelSignalIf::run_start_hooks();
}

int ZelPscEthIf::rt_receive()
{
    // The socket stays readable until it is read, so it is read on every wake-up.
    read_available();
    if (!socket_.is_open())
        return 0;

    const ZelTimestamp now = current_time();
    if (waiting_for_poll_) {
        if ((now - last_poll_).to_milliseconds() < poll_interval.count())
            return 0;
        last_poll_ = now;
        requested_[measure_voltage] = requested_[measure_current] = true;
    }
    waiting_for_poll_ = false;

    if (pending_) {
        if (const auto answer = take_answer()) {
            handle_answer(*pending_, *answer);
            pending_.reset();
        } else if (--countdown_ <= 0) {
            qCDebug(targets_log, "NO RESPONSE FROM PSC-ETH");
            pending_.reset();
        }
    }

    const bool sample_complete = !requested_[measure_voltage] && !requested_[measure_current];
    if (sample_complete)
        waiting_for_poll_ = true;
    if (!waiting_for_poll_ && !pending_)
        send_next_command();
    if (sample_complete)
        deliver_sample(now);
    return 0;
}

void ZelPscEthIf::read_available()
{
    // A device that never stops talking still leaves the thread its other work.
    for (int reads = 0; reads < reads_per_wake_up && socket_.is_open(); ++reads) {
        // A device that talks without a line end never fills more than the buffer.
        if (answer_length_ == answer_.size())
            answer_length_ = 0;
        const auto read =
            socket_.read(std::span(reinterpret_cast<uint8_t*>(answer_.data()), answer_.size()).subspan(answer_length_));
        if (read.state == platform::TcpConnection::Read::nothing_yet)
            return;
        if (read.state == platform::TcpConnection::Read::closed) {
            connection_lost();
            return;
        }
        answer_length_ += read.length;
    }
}

void ZelPscEthIf::connection_lost()
{
    log_error(tr("The PSC-ETH has closed the connection; no further values are measured."));
    remove_notification_handle(socket_.handle());
    socket_.close();
    pending_.reset();
}

std::optional<std::string_view> ZelPscEthIf::take_answer()
{
    const std::string_view received(answer_.data(), answer_length_);
    const auto end = received.find('\n');
    if (end == received.npos)
        return std::nullopt;
    // The answer stays valid until the next read; what follows it was not asked for.
    answer_length_ = 0;
    return trimmed(received.substr(0, end));
}

void ZelPscEthIf::handle_answer(Request query, std::string_view answer)
{
    switch (query) {
    case maximum_current:
        maximum_current_ = number_of(answer);
        log_info(tr("MAX CURRENT=%1").arg(maximum_current_, 0, 'f', 3));
        break;
    case maximum_voltage:
        maximum_voltage_ = number_of(answer);
        log_info(tr("MAX VOLTAGE=%1").arg(maximum_voltage_, 0, 'f', 3));
        break;
    case identification:
        log_info(tr("Connected to PSC-ETH, ID='%1'").arg(QString::fromUtf8(answer.data(), qsizetype(answer.size()))));
        break;
    case measure_voltage: measured_voltage_ = number_of(answer); break;
    case measure_current: measured_current_ = number_of(answer); break;
    case user_input: user_input_ = integer_of(answer); break;
    default: return;
    }
    requested_[query] = false;
}

void ZelPscEthIf::send_next_command()
{
    const auto* next = std::ranges::find(requested_, true);
    if (next == requested_.end())
        return;
    const auto request = Request(next - requested_.begin());
    const std::string_view name = commands[std::size_t(request)];

    char* const begin = command_.data();
    char* const end = begin + command_.size() - 1;
    char* out = std::ranges::copy(name, begin).out;
    const auto append_integer = [&](int64_t value) { out = std::to_chars(out, end, value).ptr; };
    const auto append_setpoint = [&](double value) {
        const double limited = std::isfinite(value) ? std::clamp(value, 0.0, largest_setpoint) : 0.0;
        const int64_t thousandths = std::llround(limited * 1000.0);
        *out++ = ' ';
        append_integer(thousandths / 1000);
        *out++ = '.';
        for (int64_t digit = 100; digit > 0; digit /= 10)
            *out++ = char('0' + thousandths / digit % 10);
        *out++ = '\n';
    };
    switch (request) {
    case set_voltage: append_setpoint(voltage_setpoint_); break;
    case set_current: append_setpoint(current_setpoint_); break;
    case set_output:
    case set_user_outputs:
        *out++ = ' ';
        append_integer(request == set_output ? output_state_ : user_outputs_);
        *out++ = '\n';
        break;
    default:
        pending_ = request;
        countdown_ = answer_steps;
        break;
    }
    if (!pending_)
        requested_[request] = false;
    // Bytes that came without being asked for would be taken for the answer.
    answer_length_ = 0;
    send_command({begin, std::size_t(out - begin)});
}

void ZelPscEthIf::send_command(std::string_view command)
{
    socket_.send(std::span(reinterpret_cast<const uint8_t*>(command.data()), command.size()));
}

void ZelPscEthIf::deliver_sample(ZelTimestamp now)
{
    if (first_sample_pending_) {
        time_origin_ = now;
        first_sample_pending_ = false;
    }
    const ZelTimestamp time = now - time_origin_;
    ScriptHost& script = script_host();
    {
        const std::scoped_lock lock(script.mutex());
        const ScriptTrigger* hook = script.find_script_trigger(record_hook_address, script_trigger_kind::record);
        std::array<uint8_t, packet_size> packet{};
        store_le<int32_t>(&packet[0], int32_t(sequence_++));
        store_le<int32_t>(&packet[4], time.seconds);
        store_le<int32_t>(&packet[8], time.microseconds);
        store_le<double>(&packet[16], measured_voltage_);
        store_le<double>(&packet[24], measured_current_);
        if (hook && packet_address_)
            script.run_with(hook->function(), *packet_address_, std::span(packet).first(32));
    }
    const double values[] = {measured_voltage_, measured_current_};
    for (std::size_t i = 0; i < device_signals_.size(); ++i) {
        if (device_signals_[i].signal)
            device_signals_[i].signal->notify_consumers(ZelSignalValue(values[i], time));
    }
}

int ZelPscEthIf::send_data(ScriptCall& call)
{
    const auto data = array_argument(call, 0, call.get_int(1));
    if (!data || !socket_.is_open())
        return -1;
    return socket_.send(*data);
}

int ZelPscEthIf::set_user_output(int pin, int state)
{
    pin = std::clamp(pin, 1, user_output_count);
    state = state > 0 ? 1 : state;
    qCDebug(targets_log, "PscEth, SetUserOutput, pin=%d on=%d", pin, state);
    if (state != 0)
        user_outputs_ |= 1 << (pin - 1);
    else
        user_outputs_ &= ~(1 << (pin - 1));
    requested_[set_user_outputs] = true;
    return 0;
}

/*
 * Connects one USB channel to scripts, the packet trace and the frame subscribers.
 * `start_measurement()` creates the event, registers it and opens the channel; `rt_receive()` then
 * drains the device and passes each packet to `deliver_packet()`. `link_state_` gates both
 * directions: packets are read and sent only while it is open. Removal or a read error ends that
 * until `reconnect()` or a new measurement opens the channel again, whereas `data_event_` lasts
 * from the start of a measurement to its stop.
 */
#include "targets/usb_if.h"

#include "base/byte_order.h"
#include "base/time_base.h"
#include "config/config.h"
#include "interfaces/measurement_time.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/scripting/signal_if_compiler.h"
#include "script/machine/script_call.h"
#include "targets/target_settings.h"
#include "targets/targets_log.h"

namespace {

// The packet structure of the scripts, ints little-endian and back to back:
//
//    0 endpoint   4 length   8 reserved_0 .. reserved_3   24 data[1024]
constexpr std::string_view declarations = R"(
struct UsbPacket { int endpoint; int length; int reserved_0; int reserved_1; int reserved_2; int reserved_3;
                   byte data[1024]; };
UsbPacket this_usb_packet;
int usbSendData (byte data[], int len);
int usbReconnect ();
)";
// These offsets must follow the declaration above: one int of 4 bytes precedes the length, six
// ints make 24 bytes before the data, and the whole packet takes 24 + 1024 = 1048 bytes.
constexpr std::size_t length_offset = 4;
constexpr std::size_t data_offset = 24;
constexpr std::size_t packet_size = data_offset + ZelUsbIf::max_packet;
constexpr const char* packet_name = "UsbPacket";
constexpr const char* packet_variable = "this_usb_packet";
constexpr uint32_t packet_endpoint = 0;

enum Column { number_column, data_column };

const ZelPacketFormat& packet_format()
{
    static const ZelPacketFormat format = [] {
        using Type = ZelPacketFormat::Type;
        ZelPacketFormat columns(2);
        columns.define_column(number_column, "Number", "Number of the Packet", Type::unsigned_integer);
        columns.define_column(data_column, "Data", "Contents of the Packet", Type::bytes, 8192);
        return columns;
    }();
    return format;
}

} // namespace

// The device may log through `*this` while it is being constructed, which works because the
// ZelSignalIf base is complete by then. If the library cannot be loaded, `device_` is still set,
// and opening reports `no_library`.
ZelUsbIf::ZelUsbIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification, const QString& library)
    : ZelSignalIf(type_key, host, notification), device_(std::make_unique<BulkUsbDevice>(*this, library)),
      trace_("Received USB-Packets", packet_format())
{
}

ZelUsbIf::~ZelUsbIf() = default;

UsbSettings ZelUsbIf::settings() const
{
    // Only the device name is taken from `connection_`; the activation and the script file come
    // from the interface, which holds their current values.
    return target_settings(*this, connection_);
}

bool ZelUsbIf::apply_settings(const UsbSettings& settings)
{
    return apply_target_settings(*this, connection_, settings);
}

int ZelUsbIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("device_name", connection_.device_name);
    group.write_string("script_file", script_file());
    return 0;
}

void ZelUsbIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    connection_.device_name = group.read_string("device_name");
    load_stored_script(group);
}

QStringList ZelUsbIf::device_names() const
{
    return device_ ? device_->enumerate() : QStringList();
}

int ZelUsbIf::add_script_definitions()
{
    ZelScriptRuntime& runtime = script_host().runtime();
    const int result = runtime.add_definitions(
        declarations, {
                          {"usbSendData", [this](ScriptCall& call) { call.return_int(send_script_data(call)); }},
                          {"usbReconnect", [this](ScriptCall& call) { call.return_int(reconnect()); }},
                      });
    if (result != 0)
        log_error(QString("ZelUsbIf:: r=%1").arg(result));
    // The variable exists only once the definitions have been added, so its address is looked up
    // afterwards. Without an address `deliver_packet()` skips the hook.
    packet_address_ = runtime.address_of(packet_variable);
    return result;
}

int ZelUsbIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    // "Disconnect" has to be picked out here, since `bind_record_hook` accepts names other than
    // the packet structure's without filing a hook for them.
    if (hook_name != "Disconnect")
        return bind_record_hook(*this, hook_name, compiler, packet_name, packet_variable);
    compiler->add_hook(script_trigger_kind::event, "Disconnect", disconnect_address);
    compiler->define_this("this_value_i");
    return 0;
}

ZelPacketSource* ZelUsbIf::packet_channel(int /*index*/)
{
    return trace_.source();
}

int ZelUsbIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    trace_.restart();
    if (!device_) {
        link_state_ = LinkState::no_device;
        return 0;
    }
    // The event must exist and be registered before the channel is opened, because
    // `open_channel()` hands its descriptor to the library.
    data_event_.emplace();
    if (!add_notification_handle(data_event_->handle())) {
        log_error(tr("The USB channel's event cannot be waited for."));
        return -1;
    }
    return open_channel("Open command failed (%d), device_name='%s'.\n");
}

int ZelUsbIf::open_channel(const char* failure)
{
    link_state_ = LinkState::closed;
    if (const int result = device_->open(connection_.device_name); result != UsbDevice::ok) {
        log_error_printf(failure, result, qUtf8Printable(connection_.device_name));
        link_state_ = LinkState::failed;
        return -1;
    }
    if (const int result = device_->set_notification_event(data_event_->handle()); result != UsbDevice::ok) {
        log_error_printf("Notify command failed (%d).\n", result);
        link_state_ = LinkState::failed;
        return -1;
    }
    // Set only after both steps succeeded, so an open link implies that the library also has the
    // event to signal.
    link_state_ = LinkState::open;
    return 0;
}

int ZelUsbIf::stop()
{
    // If the base refuses to stop, the channel and the event are left as they are. Otherwise the
    // channel is closed before the event is destroyed, as the library signals its descriptor while
    // the channel is open.
    if (ZelSignalIf::stop() != 0)
        return -1;
    if (device_)
        device_->close();
    link_state_ = LinkState::closed;
    data_event_.reset();
    return 0;
}

int ZelUsbIf::rt_receive()
{
    if (!device_ || link_state_ != LinkState::open)
        return 0;
    // The arrow clears the event's signal, while `data_event_.reset()` in `stop()` destroys the
    // event. Clearing comes before reading: a packet that arrives during the loop signals again,
    // whereas clearing afterwards could swallow the signal of a packet that came after the last
    // read.
    data_event_->reset();
    int received = 0;
    // Starting with `ok` means that a stop before the first read touches neither branch below. The
    // usual end of the loop is `no_more_data`, which leaves the link open.
    int result = UsbDevice::ok;
    while (!is_stopping() && (result = device_->read(receive_buffer_, received)) == UsbDevice::ok)
        deliver_packet(std::span(receive_buffer_).first(std::size_t(received)));
    if (result == UsbDevice::removed) {
        // Set before the hook is looked up, so that a reconnect from the hook can set the link to
        // open without being overwritten here. Later calls return at the top, so one removal
        // activates the hook once.
        link_state_ = LinkState::closed;
        qCDebug(targets_log, "UsbIfDisconnected");
        ScriptHost& script = script_host();
        if (ScriptTrigger* hook = script.find_script_trigger(disconnect_address, script_trigger_kind::event)) {
            hook->activated(0);
        }
    } else if (result != UsbDevice::no_more_data && result != UsbDevice::ok) {
        link_state_ = LinkState::failed;
    }
    return 0;
}

void ZelUsbIf::deliver_packet(std::span<const uint8_t> data)
{
    {
        ScriptHost& script = script_host();
        // The lock covers only the script's part; the block ends before the trace and the
        // subscribers are served, so they don't run under the script's mutex.
        const std::scoped_lock lock(script.mutex());
        const ScriptTrigger* hook = script.find_script_trigger(packet_endpoint, script_trigger_kind::record);
        if (hook && packet_address_ && script.has_program()) {
            const std::span<uint8_t> packet = script.runtime().program().data_bytes(*packet_address_, packet_size);
            // If the program's memory has no room for the packet, just the hook is left out; the
            // trace row and the dispatch still follow.
            if (!packet.empty()) {
                store_le<int32_t>(&packet[0], int32_t(packet_endpoint));
                store_le<int32_t>(&packet[length_offset], int32_t(data.size()));
                // At most 1024 bytes arrive from the receive buffer, so the copy fits the array.
                // Bytes beyond the length are not written: after a packet of 3 bytes, a script may
                // rely on `data[0]` to `data[2]` only.
                std::ranges::copy(data, packet.begin() + data_offset);
                script.run(hook->function());
            }
        }
    }
    // Taken once, so that the trace row and the dispatched frame carry the same time, counted from
    // the start of the measurement.
    const ZelTimestamp time = current_time() - measurement_start_time();
    trace_.add_row(time, [&](ZelPacket& row) { row.set_blob(data_column, data); });
    dispatch_frame(data, time, {}, packet_frame_key);
}

int ZelUsbIf::send_packet(std::span<const uint8_t> data)
{
    if (!device_ || link_state_ != LinkState::open)
        return -1;
    // The row is added before writing, so a packet whose write fails appears in the trace too.
    trace_.add_row(current_time() - measurement_start_time(), [&](ZelPacket& row) { row.set_blob(data_column, data); });
    return device_->write(data) == UsbDevice::ok ? 0 : -1;
}

// A length that is negative or reaches beyond the array sends nothing.
int ZelUsbIf::send_script_data(ScriptCall& call)
{
    const auto data = array_argument(call, 0, call.get_int(1));
    return data ? send_packet(*data) : -1;
}

int ZelUsbIf::reconnect()
{
    // The event exists only during a measurement, so a call outside one gives -1. The same event
    // is used again, which keeps its registration from the start valid.
    if (!device_ || !data_event_)
        return -1;
    device_->close();
    return open_channel("Reopen command failed (%d), device_name='%s'.\n");
}

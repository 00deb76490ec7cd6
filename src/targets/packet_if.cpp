/*
 * Exchanges UDP datagrams between a socket, the measurement and its scripts. A received datagram
 * goes from `rt_receive` to `deliver`, which runs the script's record hook, adds a trace row and
 * dispatches the data as a frame. Outgoing data, from script functions or from `send_packet`,
 * passes through `send_to`, which checks the size and adds the row if asked. Opening and closing
 * hold the socket mutex exclusively while sends share it. The hook depends on
 * `add_script_definitions` having found the address of the packet variable.
 */
#include "targets/packet_if.h"

#include "base/byte_order.h"
#include "base/time_base.h"
#include "config/config.h"
#include "interfaces/measurement_time.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "script/machine/script_call.h"
#include "targets/ip_address.h"
#include "targets/target_settings.h"
#include "targets/targets_log.h"

#include <charconv>

namespace {

using platform::Ipv4Endpoint;

// The packet structure of the scripts, ints little-endian and back to back:
//
//    0 source_ip    4 source_port   8 dest_ip   12 dest_port   16 reserved_1 .. reserved_3   28 length   32 data
constexpr std::size_t source_ip_offset = 0;
constexpr std::size_t source_port_offset = 4;
constexpr std::size_t dest_ip_offset = 8;
constexpr std::size_t dest_port_offset = 12;
constexpr std::size_t length_offset = 28;
// Eight ints of four bytes come before the data. These offsets must follow the struct text in
// `declarations`, because packets are read and written as raw bytes.
constexpr std::size_t data_offset = 32;
constexpr std::size_t packet_size = data_offset + ZelPacketIf::max_datagram;

// Must be the variable name that `declarations` emits, since its address is looked up by this
// name.
constexpr const char* packet_variable = "this_udp_packet";

// The values are the column positions in the packet format, used both to define the columns and to
// fill the rows.
enum Column { number_column, source_ip_column, source_port_column, dest_ip_column, dest_port_column, data_column };

/// "a.b.c.d" without allocating.
class AddressText {
public:
    explicit AddressText(uint32_t address)
    {
        char* end = text_.data();
        for (int shift = 24; shift >= 0; shift -= 8) {
            end = std::to_chars(end, text_.data() + text_.size(), (address >> shift) & 0xff).ptr;
            if (shift > 0)
                *end++ = '.';
        }
        length_ = std::size_t(end - text_.data());
    }
    // Points into this object and is valid only as long as it lives; a temporary lasts to the end
    // of the full expression, which is enough for an argument.
    std::string_view view() const { return {text_.data(), length_}; }

private:
    std::array<char, 16> text_{};
    std::size_t length_ = 0;
};

// Each `arg` replaces the lowest-numbered placeholder left, so the text needs five of them: the
// four octets from the highest down, then the port.
QString octets_and_port(const QString& text, Ipv4Endpoint endpoint)
{
    return text.arg(endpoint.address >> 24)
        .arg((endpoint.address >> 16) & 0xff)
        .arg((endpoint.address >> 8) & 0xff)
        .arg(endpoint.address & 0xff)
        .arg(endpoint.port);
}

constexpr std::string_view declarations_after_struct = R"(
int udpSendData (byte data[], int len);
int udpSendPacket (%1 &packet);
)";

// The one `arg` call fills both places of "%1" in the first text, the struct's own name and the
// type of the variable.
QString declarations(const char* struct_name)
{
    return QString("struct %1 { int source_ip; int source_port; int dest_ip; int dest_port; int reserved_1; "
                   "int reserved_2; int reserved_3; int length; byte data[8192]; };\n%1 this_udp_packet;\n")
               .arg(struct_name) +
           QString::fromLatin1(declarations_after_struct.data(), qsizetype(declarations_after_struct.size()))
               .arg(struct_name);
}

ZelTimestamp since_start()
{
    return current_time() - measurement_start_time();
}

} // namespace

const ZelPacketFormat& datagram_packet_format()
{
    // Built on the first call and kept, so that the interfaces can share one format by reference.
    static const ZelPacketFormat format = [] {
        using Type = ZelPacketFormat::Type;
        ZelPacketFormat columns(6);
        columns.define_column(number_column, "Number", "Number of the Packet", Type::unsigned_integer);
        columns.define_column(source_ip_column, "Source IP", "Sender IP Address", Type::text, 16);
        columns.define_column(source_port_column, "Source Port", "Sender Port", Type::unsigned_integer);
        columns.define_column(dest_ip_column, "Destination IP", "Destination IP Address", Type::text, 16);
        columns.define_column(dest_port_column, "Destination Port", "Destination Port", Type::unsigned_integer);
        columns.define_column(data_column, "Data", "Contents of the Packet", Type::bytes, ZelPacketIf::max_datagram);
        return columns;
    }();
    return format;
}

ZelPacketIf::ZelPacketIf(const Variant& variant, ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(variant.type_name, host, notification), variant_(variant),
      trace_("Received UDP-Packets", datagram_packet_format())
{
}

ZelPacketIf::~ZelPacketIf() = default;

PacketIfSettings ZelPacketIf::settings() const
{
    return target_settings(*this, connection_);
}

bool ZelPacketIf::apply_settings(const PacketIfSettings& settings, bool announce)
{
    return apply_target_settings(*this, connection_, settings, announce);
}

void ZelPacketIf::read_configuration(const PnxConfigGroup& group, bool always_log_script)
{
    read_common_configuration(group);
    const PacketIfSettings defaults;
    // This key only supplies defaults for the two flags below. With `listen_mode` true and neither
    // flag stored, the local port is valid and the remote one is not; with false it is the
    // reverse. A stored flag takes precedence.
    const bool listen_mode = group.read_bool("listen_mode", false);
    connection_ = {.remote_address = group.read_string("remote_ip_address", defaults.remote_address),
                   .local_address = group.read_string("local_ip_address", defaults.local_address),
                   .remote_port = group.read_int("remote_port_number", 9000),
                   .local_port = group.read_int("local_port_number", 9000),
                   .local_port_valid = group.read_bool("local_port_valid", listen_mode),
                   .remote_port_valid = group.read_bool("remote_port_valid", !listen_mode)};
    const QString path = group.read_string("script_file");
    if (always_log_script && path.isEmpty())
        log_info(tr("Reading script file '%1' ...").arg(path));
    load_script(path);
}

// Returns the group so that a caller can add further keys to it.
PnxConfigGroup& ZelPacketIf::write_packet_configuration(PnxConfig& config) const
{
    PnxConfigGroup& group = write_common_configuration(config);
    write_connection_keys(group, connection_);
    group.write_bool("remote_port_valid", connection_.remote_port_valid);
    group.write_string("script_file", script_file());
    return group;
}

int ZelPacketIf::write_configuration(PnxConfig& config)
{
    write_packet_configuration(config);
    return 0;
}

int ZelPacketIf::add_script_definitions()
{
    ZelScriptRuntime& runtime = script_host().runtime();
    // The functions capture `this`, so the interface must exist for as long as a script can call
    // them.
    const int result = runtime.add_definitions(
        declarations(variant_.struct_name).toStdString(),
        {
            {"udpSendData", [this](ScriptCall& call) { call.return_int(send_script_data(call)); }},
            {"udpSendPacket", [this](ScriptCall& call) { call.return_int(send_script_packet(call)); }},
        });
    if (result != 0)
        log_error(QString("%1:: r=%2").arg(variant_.class_name).arg(result));
    // The lookup has to follow the definitions, which declare the variable. Without an address
    // `run_hook` leaves the script alone.
    packet_address_ = runtime.address_of(packet_variable);
    return result;
}

int ZelPacketIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    return bind_record_hook(*this, hook_name, compiler, variant_.struct_name, packet_variable);
}

ZelPacketSource* ZelPacketIf::packet_channel(int /*index*/)
{
    return trace_.source();
}

int ZelPacketIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    // Restarted before the socket opens, so that the restart comes ahead of the first datagram
    // received in this run.
    trace_.restart();
    return open_socket();
}

// Every step runs, so that the log tells all that is wrong at once.
int ZelPacketIf::open_socket()
{
    // Exclusive, so that no `send_to` uses the socket while it is being opened and bound.
    const std::unique_lock lock(socket_mutex_);
    int result = 0;
    const bool opened = socket_.open();
    remote_ = {parse_ip_address(connection_.remote_address), uint16_t(connection_.remote_port)};
    // Each start returns the script's target to the configured remote end; `udpSendPacket` may
    // move it afterwards.
    script_target_ = remote_;
    // The flag governs only the log line here: `remote_` is set either way and remains the default
    // destination.
    if (connection_.remote_port_valid)
        log_info(octets_and_port(variant_.connected, remote_));

    if (connection_.local_port_valid) {
        local_ = {parse_ip_address(connection_.local_address), uint16_t(connection_.local_port)};
        if (!opened || !socket_.bind(local_)) {
            const QString line = variant_.listen_bind_failed.arg(-1);
            // The variant chooses the severity of the message only; the start reports -1 in both
            // cases.
            variant_.listen_bind_failure_is_info ? log_info(line) : log_error(line);
            result = -1;
        } else {
            log_info(octets_and_port(variant_.listening, local_));
        }
    } else {
        local_ = {};
        // An empty endpoint leaves the choice of the port to the system, so the result has to be
        // asked back below. `local_` then serves as the own end in trace rows and in the script's
        // packet.
        if (!opened || !socket_.bind({})) {
            log_error(variant_.bind_failed.arg(-1));
            result = -1;
        }
        if (const auto bound = socket_.local_endpoint()) {
            local_ = *bound;
            log_info(octets_and_port(variant_.local_address, local_));
        } else {
            log_error(tr("getsockname() failed (r=%1).").arg(-1));
            result = -1;
        }
    }

    // Sockets refuse to send to the broadcast address until this option is set.
    if (remote_.address == platform::ipv4_broadcast) {
        if (socket_.enable_broadcast()) {
            log_info(tr("Broadcast enabled"));
        } else {
            log_error(tr("setsockopt(): r=%1.").arg(-1));
            result = -1;
        }
    }
    // Depends on the opening alone, so a socket whose bind failed is registered as well.
    if (!opened || !add_notification_handle(socket_.handle())) {
        log_error(variant_.event_failed.arg(-1));
        result = -1;
    }
    return result;
}

int ZelPacketIf::stop()
{
    // When the base class cannot stop, the socket stays open and registered.
    if (ZelSignalIf::stop() != 0)
        return -1;
    close_socket();
    return 0;
}

void ZelPacketIf::close_socket()
{
    // The handle is deregistered while it is still valid; after the close, its number could belong
    // to something else. The exclusive lock then waits for sends in progress, and later ones find
    // the socket closed and return -1.
    remove_notification_handle(socket_.handle());
    const std::unique_lock lock(socket_mutex_);
    socket_.close();
}

int ZelPacketIf::rt_receive()
{
    // The limit keeps a steady stream of datagrams from holding the thread in this loop, and the
    // stop request is checked before each read.
    for (int count = 0; count < datagrams_per_wake_up && !is_stopping(); ++count) {
        // Every read reuses the same buffer, so the data handed to `deliver` is good only until
        // the next pass.
        const auto datagram = socket_.receive(receive_buffer_);
        // An empty datagram ends this wake-up's reading; the socket stays readable for the ones behind it.
        if (!datagram || datagram->length == 0)
            break;
        // The system cuts a datagram that is too long to the buffer; it is dropped whole.
        if (datagram->fits(receive_buffer_))
            deliver(std::span(receive_buffer_).first(datagram->length), datagram->sender);
    }
    return 0;
}

void ZelPacketIf::deliver(std::span<const uint8_t> data, Ipv4Endpoint sender)
{
    // The hook comes first and the time is taken after it; the row and the frame share that time.
    // Rows for packets the script sends from within the hook therefore precede the row of the
    // packet that triggered it.
    run_hook(data, sender);
    const ZelTimestamp time = since_start();
    add_row(sender, local_, data, time);
    dispatch_frame(data, time, {.sender_address = sender.address, .sender_port = sender.port}, packet_frame_key);
}

void ZelPacketIf::run_hook(std::span<const uint8_t> data, Ipv4Endpoint sender)
{
    ScriptHost& script = script_host();
    // Held from the lookup until the hook has run, so that other users of this mutex can neither
    // change the script nor touch the packet variable in between.
    const std::scoped_lock lock(script.mutex());
    const ScriptTrigger* hook = script.find_script_trigger(record_hook_address, script_trigger_kind::record);
    if (!hook || !packet_address_ || !script.has_program())
        return;
    // Gives direct access to the variable in the script's memory; an empty span means that the
    // whole packet is not available there, and the hook is skipped.
    const std::span<uint8_t> packet = script.runtime().program().data_bytes(*packet_address_, packet_size);
    if (packet.empty())
        return;
    // Addresses pass through `script_ip` to get the scripts' form, and `send_script_packet`
    // converts them back with `from_script_ip`. The reserved fields are not written.
    store_le<int32_t>(&packet[source_ip_offset], script_ip(sender.address));
    store_le<int32_t>(&packet[source_port_offset], sender.port);
    store_le<int32_t>(&packet[dest_ip_offset], script_ip(local_.address));
    store_le<int32_t>(&packet[dest_port_offset], local_.port);
    store_le<int32_t>(&packet[length_offset], int32_t(data.size()));
    // Overwrites only as many bytes as arrived. After 100 bytes and then 5, positions 5 to 99
    // still hold the earlier packet, so a script must go by `length`.
    std::ranges::copy(data, packet.begin() + data_offset);
    script.run(hook->function());
}

// The caller sets the direction: received packets have `local_` as destination, sent ones have it
// as source.
void ZelPacketIf::add_row(Ipv4Endpoint from, Ipv4Endpoint to, std::span<const uint8_t> data, ZelTimestamp time)
{
    trace_.add_row(time, [&](ZelPacket& row) {
        row.set_string(source_ip_column, AddressText(from.address).view());
        row.set_uint(source_port_column, from.port);
        row.set_string(dest_ip_column, AddressText(to.address).view());
        row.set_uint(dest_port_column, to.port);
        row.set_blob(data_column, data);
    });
}

// Packets sent this way are traced whichever target is chosen.
int ZelPacketIf::send_packet(std::span<const uint8_t> data, bool to_script_target)
{
    return send_to(data, to_script_target ? script_target_ : remote_, true);
}

int ZelPacketIf::send_to(std::span<const uint8_t> data, Ipv4Endpoint destination, bool traced)
{
    // An oversized packet is refused before the trace, so it leaves no row.
    if (data.size() > max_datagram)
        return -1;
    // The row is written before the attempt and outside the socket lock, so a packet whose send
    // fails or finds the socket closed is still in the trace.
    if (traced)
        add_row(local_, destination, data, since_start());
    // A shared lock lets several threads send at once while holding off opening and closing.
    const std::shared_lock lock(socket_mutex_);
    return socket_.is_open() ? socket_.send_to(data, destination) : -1;
}

// A length that is negative, too long or reaches beyond the array sends nothing: the bytes behind it are not the
// script's to give away.
int ZelPacketIf::send_script_data(ScriptCall& call)
{
    const auto data = array_argument(call, 0, call.get_int(1));
    // Goes to the configured remote end, even after `udpSendPacket` has chosen another
    // destination.
    return data ? send_packet(*data, false) : -1;
}

int ZelPacketIf::send_script_packet(ScriptCall& call)
{
    // Asks for the full structure, so the fixed offsets below stay within the span.
    const std::span<uint8_t> packet = call.record(0, packet_size);
    if (packet.empty())
        return -1;
    // The length comes from the script and is checked before it sizes the span below; 0 is
    // accepted and gives an empty datagram.
    const int32_t length = load_le<int32_t>(&packet[length_offset]);
    if (length < 0 || std::size_t(length) > max_datagram)
        return -1;
    const int32_t ip = load_le<int32_t>(&packet[dest_ip_offset]);
    const int32_t port = load_le<int32_t>(&packet[dest_port_offset]);
    // A zero address and a zero port fall back separately: address 0 with port 5000 means the
    // remote address at port 5000. The result is kept, even if the send fails, for later calls of
    // `send_packet` that ask for the script's target.
    script_target_ = {ip != 0 ? from_script_ip(ip) : remote_.address, port != 0 ? uint16_t(port) : remote_.port};
    // The source fields the script filled in are not used, and the variant decides whether these
    // packets get a trace row.
    const int result =
        send_to(packet.subspan(data_offset, std::size_t(length)), script_target_, variant_.trace_script_packets);
    qCDebug(targets_log, "sendto() -> %d, socket=%d", result, socket_.handle());
    return result;
}

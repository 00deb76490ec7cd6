#pragma once

#include "interfaces/signal_if.h"
#include "platform/ip_socket.h"
#include "targets/packet_trace.h"

#include <array>
#include <mutex>
#include <optional>
#include <shared_mutex>

class ScriptCall;

/// What the settings dialogs of the datagram interfaces edit.
struct PacketIfSettings {
    bool active = false;
    QString script_file;
    QString remote_address = "255.255.255.255";
    QString local_address = "0.0.0.0";
    int remote_port = 9000;
    int local_port = 0;
    bool local_port_valid = false;  ///< listen on the local address and port, else on a port of the system's choice
    bool remote_port_valid = false; ///< only says that the remote address is meant to be used

    bool operator==(const PacketIfSettings&) const = default;
};

/// The rows of the datagram interfaces: number, sender and destination, and the bytes.
const ZelPacketFormat& datagram_packet_format();

/// An interface that exchanges datagrams with its peer on one UDP socket. Every datagram that arrives runs the
/// script's packet hook, becomes a row of the packet trace and goes to the frame subscribers under
/// `packet_frame_key`, with the sender's address in the frame record. Every datagram sent becomes a row too.
class ZelPacketIf : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelPacketIf)

public:
    /// The most bytes of one datagram.
    static constexpr std::size_t max_datagram = 8192;
    /// The datagrams that one wake-up of the thread takes, so that a flood leaves room for timers and the stop.
    static constexpr int datagrams_per_wake_up = 256;

    /// The texts and the small differences of the two types.
    struct Variant {
        const char* type_name;
        const char* class_name;    ///< in the line for a failed compile
        const char* struct_name;   ///< the hook's name too
        bool trace_script_packets; ///< `udpSendPacket` makes a trace row
        QString connected;
        QString listen_bind_failed;
        bool listen_bind_failure_is_info;
        QString listening;
        QString bind_failed;
        QString local_address;
        QString event_failed;
    };

    ~ZelPacketIf() override;

    PacketIfSettings settings() const;
    /// Takes the settings over, compiling a script file that differs; true when anything changed. Announces a change
    /// unless `announce` is false.
    bool apply_settings(const PacketIfSettings& settings, bool announce = true);

    int write_configuration(PnxConfig& config) override;

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    /// One channel, "Received UDP-Packets", with the rows of both directions.
    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int index) override;

    /// -1 when the socket cannot be set up.
    int start_measurement() override;
    int stop() override;

    /// Makes a trace row and sends the bytes to the remote address, or to the last destination that the script chose.
    /// The number of bytes sent, or -1; more than `max_datagram` bytes are refused. Any thread, also while a frame
    /// subscriber is called; the script's destination only on the interface's own thread, which sets it.
    int send_packet(std::span<const uint8_t> data, bool to_script_target);

    /// The address that the socket is bound to while the measurement runs.
    platform::Ipv4Endpoint local_endpoint() const { return local_; }

protected:
    ZelPacketIf(const Variant& variant, ZelRuntimeHost* host, ZelSignalIfNotification* notification);

    /// Reads the common keys, the keys of the connection and the script file, and compiles it.
    void read_configuration(const PnxConfigGroup& group, bool always_log_script);
    /// Writes all keys but what a type adds at the end, and answers the group.
    PnxConfigGroup& write_packet_configuration(PnxConfig& config) const;

    int rt_receive() override;

private:
    int send_script_data(ScriptCall& call);
    int send_script_packet(ScriptCall& call);
    int send_to(std::span<const uint8_t> data, platform::Ipv4Endpoint destination, bool traced);
    void deliver(std::span<const uint8_t> data, platform::Ipv4Endpoint sender);
    void run_hook(std::span<const uint8_t> data, platform::Ipv4Endpoint sender);
    void add_row(platform::Ipv4Endpoint from, platform::Ipv4Endpoint to, std::span<const uint8_t> data,
                 ZelTimestamp time);
    int open_socket();
    void close_socket();

    const Variant& variant_;
    PacketIfSettings connection_;
    platform::Ipv4Endpoint remote_;
    platform::Ipv4Endpoint script_target_;
    platform::Ipv4Endpoint local_;
    std::optional<uint32_t> packet_address_;

    /// Held for sending, and alone for opening and closing.
    std::shared_mutex socket_mutex_;
    platform::UdpSocket socket_;
    std::array<uint8_t, max_datagram> receive_buffer_{};

    PacketTrace trace_;
};

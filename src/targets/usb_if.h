#pragma once

#include "interfaces/signal_if.h"
#include "platform/event.h"
#include "targets/packet_trace.h"
#include "targets/usb_device.h"

#include <array>
#include <atomic>
#include <optional>

class ScriptCall;

/// What the settings dialog of the USB interface edits.
struct UsbSettings {
    bool active = false;
    QString script_file;
    QString device_name; ///< the channel as the library lists it; empty for the first one

    bool operator==(const UsbSettings&) const = default;
};

/// The interface "Usb": one channel of a USB bulk device. Every packet that the device delivers runs the script's
/// "UsbPacket" hook, becomes a row of the packet trace and goes to the frame subscribers; a removed device runs the
/// "Disconnect" hook. The script sends with `usbSendData` and reopens the channel with `usbReconnect`.
class ZelUsbIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelUsbIf)

public:
    static constexpr auto type_key = "Usb";
    static constexpr std::size_t max_packet = 1024;
    /// Where the "Disconnect" hook is filed.
    static constexpr uint32_t disconnect_address = 1001;

    enum class LinkState { open = 0, closed = 1, failed = 2, no_device = 3 };

    /// `library` is the name or the path of the device library.
    ZelUsbIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification, const QString& library = "bulkusb");
    ~ZelUsbIf() override;

    UsbSettings settings() const;
    /// Takes the settings over, compiling a script file that differs; true when anything changed, which is announced.
    bool apply_settings(const UsbSettings& settings);
    int write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group);
    /// The channels that the device lists; empty without a device.
    QStringList device_names() const;

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int index) override;

    /// -1 when the channel cannot be opened or does not notify.
    int start_measurement() override;
    int stop() override;

    /// Makes a trace row and writes the bytes; -1 when the channel is not open or the write fails. Real-time thread.
    int send_packet(std::span<const uint8_t> data);
    /// Closes and opens the channel again; 0, or -1. Real-time thread.
    int reconnect();
    LinkState link_state() const { return link_state_; }

protected:
    int rt_receive() override;

private:
    int open_channel(const char* failure);
    void deliver_packet(std::span<const uint8_t> data);
    int send_script_data(ScriptCall& call);

    UsbSettings connection_;
    std::unique_ptr<UsbDevice> device_;
    std::atomic<LinkState> link_state_ = LinkState::closed;
    std::optional<ZelEvent> data_event_;
    std::optional<uint32_t> packet_address_;
    std::array<uint8_t, max_packet> receive_buffer_{};
    PacketTrace trace_;
};

#pragma once

#include "interfaces/signal_if.h"
#include "targets/channel_record.h"
#include "targets/channel_signals.h"
#include "targets/msx_session.h"
#include "targets/packet_trace.h"

#include <array>

class ScriptTrigger;

/// What the settings dialog of the MSX-E3011 interface edits. Each input's first mode is its gain (0 for the 10 V
/// range, 1 for 5 V), the second its polarity (0 unipolar, 1 bipolar). The local address and both ports are only
/// kept: the module is always reached on its own ports.
struct MsxSettings {
    bool active = false;
    QString script_file;
    QString remote_address = "255.255.255.255";
    QString local_address = "0.0.0.0";
    int remote_port = 9000;
    int local_port = 0;
    int sample_interval_us = 1000;
    DeviceChannels channels = default_device_channels();

    bool operator==(const MsxSettings&) const = default;
};

/// The interface "MSXE3011": up to 16 analog inputs of a measuring module on the network. At the start it has the
/// module run an acquisition sequence; the module then streams a record a sample, whose values become the inputs'
/// signals "DEVICE.<name>" and, for a script with the hook "MsxRecord", the record that the hook sees.
class ZelMsxIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelMsxIf)

public:
    static constexpr auto type_key = "MSXE3011";
    static constexpr ChannelRecordNames record_names{"MsxRecord", "MSX_GLOBAL_RECORD_STRUCT"};
    static constexpr ChannelModeKeys mode_keys{"gain", "polarity"};
    /// Bytes taken by one read of the data connection: many records at a time.
    static constexpr std::size_t receive_size = 4096;

    ZelMsxIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelMsxIf() override;

    MsxSettings settings() const;
    /// Takes the settings over, compiling a script file that differs and rebuilding the signals of changed inputs;
    /// true when anything changed, which is announced.
    bool apply_settings(const MsxSettings& settings);
    int write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group);

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;
    std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags) override;

    /// One channel, "Received UDP-Packets", which no packet reaches: the records become signals.
    int packet_channel_count() const override { return 1; }
    ZelPacketSource* packet_channel(int /*index*/) override { return trace_.source(); }

    /// -1 when the module does not run the sequence.
    int start_measurement() override;
    int stop() override;

    /// The signals of the active inputs follow the inputs; see `update_channel_signals` of the inputs.
    void update_channel_signals(bool notify);
    const ChannelRecordLayout& record_layout() const { return layout_; }

protected:
    int rt_receive() override;

private:
    void deliver_records();
    void deliver(const uint8_t* record);

    MsxSettings connection_;
    ChannelSignals channel_signals_{};
    ChannelRecordLayout layout_;
    MsxSession session_{this};
    PacketTrace trace_;

    // Set at the start for the real-time thread.
    std::array<int, device_channel_count> active_inputs_{};
    int record_length_ = MsxSession::record_head_length;
    ScriptTrigger* record_trigger_ = nullptr;
    bool first_record_ = true;
    bool reading_ = false;
    ZelTimestamp base_time_;
    std::array<uint8_t, receive_size> buffer_{};
    std::size_t buffered_ = 0;
};

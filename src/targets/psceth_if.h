#pragma once

#include "interfaces/signal.h"
#include "interfaces/signal_if.h"
#include "platform/ip_socket.h"

#include <array>
#include <chrono>

class ScriptCall;

/// What the settings dialog of the PSC-ETH interface edits. The local address and port are only kept.
struct PscEthSettings {
    bool active = false;
    QString script_file;
    QString remote_address = "192.168.0.100";
    QString local_address = "0.0.0.0";
    int remote_port = 8462;
    int local_port = 0;
    bool local_port_valid = false;
    bool remote_port_changed = false; ///< lets the dialog edit the remote port

    bool operator==(const PscEthSettings&) const = default;
};

/// A device signal with a unit.
class ZelPscEthSignal final : public ZelSignal {
public:
    using ZelSignal::ZelSignal;

    QString unit() const override { return unit_; }
    void set_unit(const QString& unit);

private:
    QString unit_;
};

/// The interface "PSC-ETH": a laboratory power supply's controller, spoken to in SCPI lines over TCP. While the
/// measurement runs it asks for the output voltage and current every 100 ms and offers them as the signals
/// "DEVICE.Measured Voltage" and "DEVICE.Measured Current" and to the script's "PscEthPacket" hook; it sends the
/// setpoints, the output state and the user outputs that the script sets.
class ZelPscEthIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelPscEthIf)

public:
    static constexpr auto type_key = "PSC-ETH";
    static constexpr std::chrono::milliseconds poll_interval{100};
    /// Receive steps to wait for an answer before the query is sent again.
    static constexpr int answer_steps = 1000;
    static constexpr int connect_timeout_ms = 5000;

    ZelPscEthIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelPscEthIf() override;

    PscEthSettings settings() const;
    /// Takes the settings over, compiling a script file that differs; true when anything changed, which is announced.
    bool apply_settings(const PscEthSettings& settings);
    int write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group);

    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;

    /// Makes the two device signals, or defines them again.
    void create_device_signals();

    /// -2 when the device cannot be reached, -4 when the thread cannot wait for it.
    int start_measurement() override;
    int stop() override;

protected:
    int run_start_hooks() override;
    int rt_receive() override;

private:
    enum Request {
        identification,
        set_voltage,
        set_current,
        set_output,
        set_user_outputs,
        maximum_voltage,
        maximum_current,
        user_input,
        measure_voltage,
        measure_current,
        request_count
    };

    struct DeviceSignal {
        const char* name;
        const char* unit;
        ZelPscEthSignal* signal = nullptr;
    };

    void reset_dialogue();
    void read_available();
    void connection_lost();
    std::optional<std::string_view> take_answer();
    void handle_answer(Request query, std::string_view answer);
    void send_next_command();
    void send_command(std::string_view command);
    void deliver_sample(ZelTimestamp now);

    int send_data(ScriptCall& call);
    int set_user_output(int pin, int state);

    PscEthSettings connection_;
    platform::TcpConnection socket_;

    std::array<bool, request_count> requested_{};
    bool waiting_for_poll_ = false;
    std::optional<Request> pending_;
    int countdown_ = 0;
    std::array<char, 1024> answer_{};
    std::size_t answer_length_ = 0;
    std::array<char, 64> command_{};
    bool first_sample_pending_ = true;
    ZelTimestamp time_origin_;
    ZelTimestamp last_poll_;
    uint32_t sequence_ = 0;

    int output_state_ = 0;
    int user_outputs_ = 0;
    int user_input_ = 0;
    double voltage_setpoint_ = 0;
    double current_setpoint_ = 0;
    double maximum_voltage_ = 0;
    double maximum_current_ = 0;
    double measured_voltage_ = 0;
    double measured_current_ = 0;

    std::optional<uint32_t> packet_address_;
    std::array<DeviceSignal, 2> device_signals_{{{"Measured Voltage", "Volts"}, {"Measured Current", "Amps"}}};
};

#pragma once

#include "base/timestamp.h"
#include "interfaces/signal_if.h"
#include "targets/channel_record.h"
#include "targets/channel_signals.h"

#include <QCoreApplication>

class HwUserNames;
class LjDriver;
class ScriptCall;

/// What the settings dialog edits.
struct LjSettings {
    bool active = false;
    QString script_file;
    QString device_name = "U3"; ///< "U3-" and the serial number
    QString device_user_name;
    uint32_t sample_rate_us = 1000;
    DeviceChannels channels = default_device_channels();

    bool operator==(const LjSettings&) const = default;
};

/// The interface "LABJACK-U3": the analog inputs of a U3 module, read at a fixed period on the interface's thread,
/// as signals "DEVICE.<name>" and in the record of the script's `LjRecord` hook; the script drives the module's I2C
/// bus, timers and PWM outputs.
///
/// The inputs' mode columns are the line's use (0 analog, 1 digital out, 2 digital in) and the input's range
/// (0 single-ended from zero, then ranges below zero).
class ZelLjIf final : public ZelSignalIf {
    Q_DECLARE_TR_FUNCTIONS(ZelLjIf)

public:
    static constexpr auto type_key = "LABJACK-U3";
    static constexpr const char* record_hook = "LjRecord";
    static constexpr int analog_input = 0;

    ZelLjIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification);
    ~ZelLjIf() override;

    static int initialize();
    static int cleanup();
    static void list_hardware(HwUserNames& hardware);

    LjSettings settings() const;
    /// Takes the settings over, compiling a script file that differs and rebuilding the input signals when an input
    /// changed; true when anything changed, which is announced unless `announce` is false.
    bool apply_settings(const LjSettings& settings, bool announce = true);

    /// Takes over a stored group; `make_interface` calls it for a new interface.
    void read_configuration(const PnxConfigGroup& group);
    int write_configuration(PnxConfig& config) override;
    int add_script_definitions() override;
    int bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler) override;
    std::unique_ptr<ZelSignal> create_signal(const QString& name, uint32_t flags) override;
    int run_init_hooks() override;
    /// Chooses the device; a missing driver is logged and the measurement still starts.
    int start_measurement() override;

    /// What `OpenLabJack` is given.
    const QString& device_address() const { return device_address_; }
    bool opens_first_found() const { return open_first_found_ != 0; }

protected:
    /// Opens and configures the device before the script's start hooks, on the interface's thread.
    int run_start_hooks() override;
    /// The poll step.
    int rt_receive() override;

private:
    void open_device();
    void set_up_requests();
    /// Delivers the results of the last exchange; false when there were none.
    bool deliver_results(ZelTimestamp now);
    void run_record_hook();
    int32_t add_request(int32_t io_type, int32_t channel, double value, intptr_t x1 = 0);
    int32_t go_one();
    bool is_open() const { return driver_ && handle_ != 0; }

    int i2c_setup(ScriptCall& call);
    int i2c_write_read(ScriptCall& call);
    int timer_setup_clock(int32_t base_clock, int32_t divider);
    int timer_setup_pin_offset(int32_t pin_offset, int32_t pin_count);
    int pwm_setup(int32_t timer, int32_t pwm_type, int32_t duty);
    int pwm_set_duty_cycle(int32_t timer, int32_t duty);

    LjDriver* driver_ = nullptr;
    QString device_name_ = "U3";
    QString device_user_name_;
    QString device_address_ = "1";
    int32_t open_first_found_ = 1;
    int32_t handle_ = 0;
    uint32_t sample_rate_us_ = 1000;
    DeviceChannels channels_ = default_device_channels();
    ChannelSignals signals_{};
    ChannelRecordLayout record_;

    // The thread's own
    int active_count_ = 0;
    uint32_t sequence_ = 0;
    bool first_sample_ = true;
    bool setup_pending_ = true;
    ZelTimestamp time_origin_;
    ZelTimestamp last_poll_;
    int requests_queued_ = 0;  ///< since the last exchange
    int requests_in_list_ = 0; ///< of the list that the next exchange repeats
    bool list_done_ = true;    ///< the next request starts a new list

    /// The driver reads and writes I2C bytes here, never in the script's memory.
    static constexpr std::size_t i2c_capacity = 256;
    std::array<uint8_t, i2c_capacity> i2c_write_{};
    std::array<uint8_t, i2c_capacity> i2c_read_{};
};

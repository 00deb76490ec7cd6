/*
 * Polls a LabJack U3 through its driver's request list and turns the results into signal values
 * and a script record, while script natives change the module's I2C, timer and PWM setup through
 * the same driver handle. start_measurement picks the address, run_start_hooks opens the device,
 * and rt_receive then reads the results of the previous exchange, starts the next one and runs the
 * record hook. add_request and go_one keep the count of the list. The natives set setup_pending_,
 * so that the next due poll queues the input requests again. The settings in channels_ shape the
 * signals, the requests and the record alike.
 */
#include "targets/lj_if.h"

#include "base/time_base.h"
#include "config/config.h"
#include "interfaces/hw_user_names.h"
#include "interfaces/measurement_time.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/native_arguments.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_registration.h"
#include "script/machine/script_call.h"
#include "targets/lj_driver.h"
#include "targets/targets_log.h"

namespace {

constexpr ChannelModeKeys mode_keys{"opmode", "ainmode"};

// The script's view of the natives. The function names must match the table in
// add_script_definitions, and the field order of LjI2cSetupData must match the offsets in
// i2c_settings. The pin, clock and PWM constants reach the driver as the plain numbers given here,
// without a translation in between.
constexpr std::string_view declarations = R"(
__pragma_internal;
const int LJ_PIN_FIO00 = 0; const int LJ_PIN_FIO01 = 1; const int LJ_PIN_FIO02 = 2; const int LJ_PIN_FIO03 = 3;
const int LJ_PIN_FIO04 = 4; const int LJ_PIN_FIO05 = 5; const int LJ_PIN_FIO06 = 6; const int LJ_PIN_FIO07 = 7;
const int LJ_PIN_EIO00 = 8; const int LJ_PIN_EIO01 = 9; const int LJ_PIN_EIO02 = 10; const int LJ_PIN_EIO03 = 11;
const int LJ_PIN_EIO04 = 12; const int LJ_PIN_EIO05 = 13; const int LJ_PIN_EIO06 = 14; const int LJ_PIN_EIO07 = 15;
const int LJ_PIN_CIO00 = 16; const int LJ_PIN_CIO01 = 17; const int LJ_PIN_CIO02 = 18; const int LJ_PIN_CIO03 = 19;
const int LJ_TIMER_CLOCK_4MHZ = 20;
const int LJ_TIMER_CLOCK_12MHZ = 21;
const int LJ_TIMER_CLOCK_48MHZ = 22;
const int LJ_TIMER_CLOCK_1MHZ_DIV = 23;
const int LJ_TIMER_CLOCK_4MHZ_DIV = 24;
const int LJ_TIMER_CLOCK_12MHZ_DIV = 25;
const int LJ_TIMER_CLOCK_48MHZ_DIV = 26;
const int LJ_PWM_TYPE8 = 1;
const int LJ_PWM_TYPE16 = 0;
struct LjI2cSetupData { byte address; byte pin_scl; byte pin_sda; byte speed; byte options; };
int ljI2cSetup (LjI2cSetupData &packet);
int ljI2cWriteRead (byte wrdata[], int wrlen, byte rddata[], int rdlen);
int ljTimerSetupClock (int timer_base_clock, int divider);
int ljTimerSetupPinOffset (int pin_offset, int pin_count);
int ljPwmOutSetup (int timer_index, int pwm_type, int duty_cycle_1000);
int ljPwmOutSetDutyCycle (int timer_index, int duty_cycle_1000);
)";

// The five bytes of `LjI2cSetupData`, and the configuration channel that each goes to, in the order of the requests.
struct I2cSetting {
    // Position of the byte in the script's struct, which is not the position in the request order:
    // the options byte at 4 is sent before the speed byte at 3.
    std::size_t offset;
    int32_t channel;
    // Used only in the log line of a refused request.
    const char* name;
};
constexpr std::array i2c_settings{
    I2cSetting{0, LJ_chI2C_ADDRESS_BYTE, "LJ_chI2C_ADDRESS_BYTE"},
    I2cSetting{1, LJ_chI2C_SCL_PIN_NUM, "LJ_chI2C_SCL_PIN_NUM"},
    I2cSetting{2, LJ_chI2C_SDA_PIN_NUM, "LJ_chI2C_SDA_PIN_NUM"},
    I2cSetting{4, LJ_chI2C_OPTIONS, "LJ_chI2C_OPTIONS"},
    I2cSetting{3, LJ_chI2C_SPEED_ADJUST, "LJ_chI2C_SPEED_ADJUST"},
};
// Must stay one more than the largest offset above, since i2c_setup checks the script's record
// against it before indexing.
constexpr std::size_t i2c_setup_size = 5;

/// The timer value of a duty cycle in per mille, which is clamped to 0 to 1000.
uint32_t timer_value(int32_t duty)
{
    // Clamping comes before the cast and the subtraction, as a negative duty or one above 1000
    // would otherwise wrap around in unsigned arithmetic.
    const auto clamped = uint32_t(std::clamp(duty, 0, 1000));
    // The scale is inverted: duty 0 gives 65535, 250 gives 750 * 65535 / 1000 = 49151, and 1000
    // gives 0. The largest product, 65535000, fits 32 bits.
    return (1000 - clamped) * 65535 / 1000;
}

/// "U3-" followed by digits only.
std::optional<QString> serial_of_device_name(const QString& name)
{
    // The bare prefix is refused here because all_of is true for an empty range and would yield an
    // empty serial number.
    if (!name.startsWith("U3-") || name.size() == 3)
        return std::nullopt;
    const QString digits = name.mid(3);
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })
               ? std::optional<QString>(digits)
               : std::nullopt;
}

} // namespace

ZelLjIf::ZelLjIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), driver_(LjDriver::get())
{
}

ZelLjIf::~ZelLjIf() = default;

int ZelLjIf::initialize()
{
    qCDebug(targets_log, "ZelLjIf::initialize ()");
    LjDriver::get();
    return 0;
}

int ZelLjIf::cleanup()
{
    qCDebug(targets_log, "ZelLjIf::cleanup ()");
    LjDriver::unload();
    return 0;
}

void ZelLjIf::list_hardware(HwUserNames& hardware)
{
    if (const LjDriver* driver = LjDriver::get())
        for (const int32_t serial : driver->serial_numbers())
            hardware.add_channel(lj_names::type, lj_names::card, HwUserNames::serial_text(uint32_t(serial)), 1);
}

LjSettings ZelLjIf::settings() const
{
    return {.active = is_active(),
            .script_file = script_file(),
            .device_name = device_name_,
            .device_user_name = device_user_name_,
            .sample_rate_us = sample_rate_us_,
            .channels = channels_};
}

// Compares with a snapshot taken first, because the fields are overwritten on the way. The
// channels are stored and their signals rebuilt before the script is compiled, since bind_hooks
// hands channels_ to the record's layout.
bool ZelLjIf::apply_settings(const LjSettings& settings, bool announce)
{
    const LjSettings before = this->settings();
    if (settings == before)
        return false;
    device_name_ = settings.device_name;
    device_user_name_ = settings.device_user_name;
    sample_rate_us_ = settings.sample_rate_us;
    set_active(settings.active);
    if (settings.channels != before.channels) {
        channels_ = settings.channels;
        update_channel_signals(*this, channels_, ZelSignalDirection::input, signals_, true);
    }
    // The record follows the inputs, so the script is compiled again when they change.
    if (settings.script_file != script_file() || settings.channels != before.channels)
        load_script(settings.script_file);
    if (announce && notification())
        notification()->emit_interface_configuration_changed(name());
    return true;
}

// The channels are read before the stored script is loaded, as compiling it binds the record to
// them. A missing sample rate becomes 1000 microseconds.
void ZelLjIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    device_name_ = group.read_string("device_name");
    device_user_name_ = group.read_string("device_user_name");
    sample_rate_us_ = uint32_t(group.read_int("sample_rate_usec", 1000));
    read_device_channels(group, channels_, mode_keys);
    update_channel_signals(*this, channels_, ZelSignalDirection::input, signals_, false);
    load_stored_script(group);
}

int ZelLjIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("device_name", device_name_);
    group.write_string("device_user_name", device_user_name_);
    group.write_int("sample_rate_usec", int(sample_rate_us_));
    group.write_string("script_file", script_file());
    write_device_channels(group, channels_, mode_keys);
    return 0;
}

// Signals flagged from_device belong to the inputs and are made by the channel helper; others take
// the base class's way.
std::unique_ptr<ZelSignal> ZelLjIf::create_signal(const QString& name, uint32_t flags)
{
    if (flags & ZelSignal::from_device)
        return create_channel_signal(name, flags);
    return ZelSignalIf::create_signal(name, flags);
}

// Clears the record's layout first, so that a script without the record hook does not leave
// deliver_results writing to the addresses of the previous program. bind_hooks passes the empty
// layout on to be filled.
int ZelLjIf::add_script_definitions()
{
    record_ = {};
    const int result = script_host().runtime().add_definitions(
        declarations,
        {
            {"ljI2cSetup", [this](ScriptCall& call) { call.return_int(i2c_setup(call)); }},
            {"ljI2cWriteRead", [this](ScriptCall& call) { call.return_int(i2c_write_read(call)); }},
            {"ljTimerSetupClock",
             [this](ScriptCall& call) { call.return_int(timer_setup_clock(call.get_int(0), call.get_int(1))); }},
            {"ljTimerSetupPinOffset",
             [this](ScriptCall& call) { call.return_int(timer_setup_pin_offset(call.get_int(0), call.get_int(1))); }},
            {"ljPwmOutSetup",
             [this](ScriptCall& call) {
                 call.return_int(pwm_setup(call.get_int(0), call.get_int(1), call.get_int(2)));
             }},
            {"ljPwmOutSetDutyCycle",
             [this](ScriptCall& call) { call.return_int(pwm_set_duty_cycle(call.get_int(0), call.get_int(1))); }},
        });
    if (result != 0)
        log_error(QString("ZelLjIf:: r=%1").arg(result));
    return result;
}

int ZelLjIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    return bind_channel_record_hook(*this, hook_name, compiler, {record_hook, "LJ_GLOBAL_RECORD_STRUCT"}, channels_,
                                    record_);
}

// Whatever the init hooks did to the request list, the next due poll builds it anew.
int ZelLjIf::run_init_hooks()
{
    ZelSignalIf::run_init_hooks();
    setup_pending_ = true;
    return 0;
}

// Tries three sources for the address in turn: the serial number stored for the user name, the
// digits of a name such as "U3-320012345", then the rest of a longer name. Only the first two turn
// off opening the first module found; "U3" alone keeps address "1" with that option on.
int ZelLjIf::start_measurement()
{
    setup_pending_ = true;
    device_address_ = "1";
    open_first_found_ = 1;
    if (!driver_) {
        log_error(tr("Labjack Driver not loaded !"));
    } else {
        qCDebug(targets_log, "LabJack::Driver Version = %.3f", driver_->driver_version());
        const int32_t serial = device_user_name_.isEmpty() ? 0 : lj_names::serial_of_user_name(device_user_name_);
        if (serial != 0) {
            qCDebug(targets_log, "LabJack: Found S/N #%u for user_name '%s'", uint32_t(serial),
                    qUtf8Printable(device_user_name_));
            device_address_ = QString::number(uint32_t(serial));
            open_first_found_ = 0;
        } else if (const auto named = serial_of_device_name(device_name_)) {
            device_address_ = *named;
            open_first_found_ = 0;
        } else if (device_name_.size() > 3) {
            // Drops the three-character prefix, so "U3-LAB" gives "LAB", and keeps at most 99
            // characters.
            device_address_ = device_name_.mid(3).left(99);
        }
        qCDebug(targets_log, "LabJack::open_first_found=%d, device_address='%s'", open_first_found_,
                qUtf8Printable(device_address_));
    }
    ZelSignalIf::start_measurement();
    sequence_ = 0;
    first_sample_ = true;
    return 0;
}

// The device is opened before the base class runs the script's start hooks, so natives called
// there already find a handle.
int ZelLjIf::run_start_hooks()
{
    last_poll_ = current_time();
    open_device();
    // Whole milliseconds only: 2500 microseconds give 2. The wait is at least 10 ms, so a rate of
    // 1000 microseconds still waits up to 10 ms when nothing else wakes the thread.
    const auto period = std::chrono::milliseconds(sample_rate_us_ / 1000);
    set_wait_timeout(std::max(period, std::chrono::milliseconds(10)));
    return ZelSignalIf::run_start_hooks();
}

void ZelLjIf::open_device()
{
    setup_pending_ = true;
    if (!driver_)
        return;
    // One bit for each active analog input: inputs 0 and 3 give binary 1001, which is 9. Digital
    // lines keep a zero bit.
    uint32_t mask = 0;
    for (int i = 0; i < device_channel_count; ++i)
        if (channels_[i].active && channels_[i].modes[0] == analog_input)
            mask |= 1u << i;
    int32_t handle = 0;
    const int32_t opened =
        driver_->open(LJ_dtU3, LJ_ctUSB, device_address_.toUtf8().constData(), open_first_found_, &handle);
    qCDebug(targets_log, "LabJack::OpenLabJack() -> %d, lj_handle=%08x", opened, unsigned(handle));
    if (opened != 0) {
        log_error(tr("OpenLabJack () -> %1").arg(opened));
        // A zero handle makes is_open false, so polls and natives return early for the rest of the
        // measurement.
        handle_ = 0;
        return;
    }
    handle_ = handle;
    // Forgets the bookkeeping of an earlier measurement, so the first request starts a new list
    // with a count of zero.
    list_done_ = true;
    requests_queued_ = requests_in_list_ = 0;
    // The reset must come before the analog mask, which it would otherwise undo.
    const int32_t reset = driver_->put(handle_, LJ_ioPIN_CONFIGURATION_RESET, 0, 0.0, 0);
    qCDebug(targets_log, "LabJack::ePut(LJ_ioPIN_CONFIGURATION_RESET() -> %d", reset);
    const int32_t enabled = driver_->put(handle_, LJ_ioPUT_ANALOG_ENABLE_PORT, 0, double(mask), 16);
    qCDebug(targets_log, "LabJack::ePut(LJ_ioPUT_ANALOG_ENABLE_PORT(%08x) -> %d", mask, enabled);
    set_up_requests();
    // Repeats the list that set_up_requests has just exchanged; the count of its requests stays as
    // it is.
    const int32_t exchanged = go_one();
    qCDebug(targets_log, "LabJack::GoOne() -> %d, sample_rate=%u", exchanged, sample_rate_us_ / 1000);
}

// The first request after an exchange starts a new list and restarts the count; later ones join
// it. Refused requests are not counted, so the count matches what the driver holds.
int32_t ZelLjIf::add_request(int32_t io_type, int32_t channel, double value, intptr_t x1)
{
    if (list_done_) {
        list_done_ = false;
        requests_queued_ = 0;
    }
    const int32_t result = driver_->add_request(handle_, io_type, channel, value, x1, 0.0);
    if (result == 0)
        ++requests_queued_;
    return result;
}

// Takes over the count only when requests were added since the last exchange. With two analog
// inputs the list has 1 + 2 * 2 = 5 requests; later calls without new requests repeat it and the
// count stays 5.
int32_t ZelLjIf::go_one()
{
    if (!list_done_)
        requests_in_list_ = requests_queued_;
    list_done_ = true;
    return driver_->go_one(handle_);
}

// Adds the input requests to whatever list is open. After timer_setup_clock, its two requests
// therefore come first and are exchanged, and later repeated, together with those of the inputs.
void ZelLjIf::set_up_requests()
{
    const int32_t cleared = add_request(LJ_ioCLEAR_STREAM_CHANNELS, 0, 0.0);
    qCDebug(targets_log, "LabJack::AddRequest(LJ_ioCLEAR_STREAM_CHANNELS,%d) -> %d", 0, cleared);
    active_count_ = 0;
    for (int i = 0; i < device_channel_count; ++i) {
        if (!channels_[i].active)
            continue;
        // Counts digital lines too, because the number goes into the head of the record; only
        // analog inputs get requests below.
        ++active_count_;
        if (channels_[i].modes[0] != analog_input)
            continue;
        const int32_t read = add_request(LJ_ioGET_AIN, i, 0.0);
        qCDebug(targets_log, "LabJack::AddRequest(LJ_ioGET_AIN,%d) -> %d", i, read);
        const int32_t streamed = add_request(LJ_ioADD_STREAM_CHANNEL, i, 0.0);
        qCDebug(targets_log, "LabJack::AddRequest(LJ_ioADD_STREAM_CHANNEL,%d) -> %d", i, streamed);
    }
    go_one();
    setup_pending_ = false;
}

int ZelLjIf::rt_receive()
{
    const ZelTimestamp now = current_time();
    // Compares whole milliseconds, like the wait in run_start_hooks, and returns early when the
    // thread was woken before the period was over.
    if (uint64_t((now - last_poll_).to_milliseconds()) < sample_rate_us_ / 1000)
        return 0;
    // The next period counts from this poll, so a late poll is not followed by a burst to catch
    // up.
    last_poll_ = now;
    if (!is_open())
        return 0;
    // A script function changed the list: it is built again, and its first results are read at once.
    if (setup_pending_)
        set_up_requests();
    // Results must be read before go_one replaces them with those of the next exchange. The hook
    // runs last: requests that it queues open a new list, which the next due poll completes with
    // the input requests.
    const bool delivered = deliver_results(now);
    go_one();
    if (delivered)
        run_record_hook();
    return 0;
}

// Only results that succeeded are values, and no more are read than the list had requests.
bool ZelLjIf::deliver_results(ZelTimestamp now)
{
    int32_t io_type = 0;
    int32_t channel = 0;
    double value = 0;
    int32_t code = driver_->first_result(handle_, &io_type, &channel, &value, nullptr, nullptr);
    // Without a usable first result the sample is dropped whole: neither the sequence number nor
    // the time origin moves.
    if (code != 0)
        return false;
    if (first_sample_) {
        // Signal times count from the first delivered sample, which therefore has time 0.
        time_origin_ = now;
        first_sample_ = false;
    }
    const ZelTimestamp sample_time = now - time_origin_;
    ScriptHost& script = script_host();
    // Held while the record in the script's memory is written and released on return, so that
    // run_record_hook can take it again.
    const std::scoped_lock lock(script.mutex());
    // Signals are delivered even if the script has no record hook or no program is loaded.
    const bool has_record = record_.address && script.has_program();
    if (has_record)
        write_channel_record_head(*this, record_, sequence_, sample_time.seconds, sample_time.microseconds,
                                  active_count_);
    ++sequence_;
    // An error code below LJ_FIRST_NO_RESULT concerns one request, so its value is skipped and
    // reading goes on; a code from there on ends the loop.
    for (int read = 0; read < requests_in_list_ && code < LJ_FIRST_NO_RESULT; ++read) {
        // The list also answers for the stream and timer requests, whose values are no input
        // readings.
        if (code == 0 && io_type == LJ_ioGET_AIN && channel >= 0 && channel < device_channel_count) {
            const DeviceChannel& input = channels_[channel];
            const double scaled = input.scaled(value);
            // The signals are packed, one for each active input in order. With inputs 0, 2 and 5
            // active, channel 5 has two active ones before it and uses index 2.
            int signal_index = 0;
            for (int i = 0; i < channel; ++i)
                signal_index += channels_[i].active ? 1 : 0;
            if (input.active && signals_[signal_index])
                if (const ZelSignalRegistration* registration = signals_[signal_index]->registration())
                    registration->notify_consumers(ZelSignalValue(scaled, sample_time));
            // Record members are indexed by channel number, not by the packed signal index.
            if (has_record)
                write_channel_value(*this, record_.member_addresses[channel], scaled);
        }
        code = driver_->next_result(handle_, &io_type, &channel, &value, nullptr, nullptr);
    }
    return true;
}

// Looks the hook up under the lock for each sample and runs it directly on the calling thread, so
// the next poll waits until it is done.
void ZelLjIf::run_record_hook()
{
    ScriptHost& script = script_host();
    const std::scoped_lock lock(script.mutex());
    if (const ScriptTrigger* hook = script.find_script_trigger(0, script_trigger_kind::record);
        hook && script.has_program())
        script.run(hook->function());
}

// Natives. Each makes the next poll step build the channel requests again, whatever it answers.

int ZelLjIf::i2c_setup(ScriptCall& call)
{
    setup_pending_ = true;
    const std::span<uint8_t> setup = call.record(0, i2c_setup_size);
    if (!is_open() || setup.size() < i2c_setup_size)
        return -1;
    qCDebug(targets_log, "I2C, Setup: address=%02x scl=%d sda=%d speed=%d options=%02x", setup[0], setup[1], setup[2],
            setup[3], setup[4]);
    int result = 0;
    for (const I2cSetting& setting : i2c_settings) {
        if (const int32_t r = add_request(LJ_ioPUT_CONFIG, setting.channel, setup[setting.offset]); r != 0) {
            qCDebug(targets_log, "FAILED: %s, res=%d", setting.name, r);
            result = -2;
        }
    }
    // Exchanges at once, so the settings are in effect when the script goes on. Timer requests
    // queued earlier go out in the same exchange.
    if (const int32_t r = go_one(); r != 0) {
        qCDebug(targets_log, "FAILED: GoOne, res=%d", r);
        result = -2;
    }
    return result;
}

// The driver works on buffers of the interface, so that neither a length nor a request left queued after a failure
// can reach into the script's memory.
int ZelLjIf::i2c_write_read(ScriptCall& call)
{
    setup_pending_ = true;
    if (!is_open())
        return -1;
    const int32_t write_length = call.get_int(1);
    const int32_t read_length = call.get_int(3);
    const auto written = array_argument(call, 0, write_length);
    if (!written || written->size() > i2c_capacity)
        return -2;
    const auto read = array_argument(call, 2, read_length);
    if (!read || read->size() > i2c_capacity)
        return -3;
    std::ranges::copy(*written, i2c_write_.begin());
    // The request carries the buffer's address as an integer. The buffer is a member because the
    // driver may use that address after this call has returned.
    if (add_request(LJ_ioI2C_COMMUNICATION, LJ_chI2C_WRITE, write_length,
                    reinterpret_cast<intptr_t>(i2c_write_.data())) != 0)
        return -2;
    if (add_request(LJ_ioI2C_COMMUNICATION, LJ_chI2C_READ, read_length, reinterpret_cast<intptr_t>(i2c_read_.data())) !=
        0)
        return -3;
    if (const int32_t r = go_one(); r != 0) {
        qCDebug(targets_log, "FAILED: GoOne, res=%d", r);
        return -4;
    }
    // Reached only after a successful exchange, so a failure leaves the script's array as it was.
    std::copy_n(i2c_read_.begin(), read->size(), read->begin());
    return 0;
}

// Only queues the two settings; they take effect with the next exchange, usually that of the next
// due poll. So 0 means accepted by the list, not carried out by the module.
int ZelLjIf::timer_setup_clock(int32_t base_clock, int32_t divider)
{
    setup_pending_ = true;
    if (!is_open())
        return -1;
    qCDebug(targets_log, "TIMER, SETUP CLOCK: timer_base_clock=%d divider=%d", base_clock, divider);
    if (add_request(LJ_ioPUT_CONFIG, LJ_chTIMER_CLOCK_BASE, base_clock) != 0)
        return -2;
    return add_request(LJ_ioPUT_CONFIG, LJ_chTIMER_CLOCK_DIVISOR, divider) != 0 ? -3 : 0;
}

// Queued like the clock settings. An offset of 4 with a count of 2 enables two timers from
// LJ_PIN_FIO04 on.
int ZelLjIf::timer_setup_pin_offset(int32_t pin_offset, int32_t pin_count)
{
    setup_pending_ = true;
    if (!is_open())
        return -1;
    qCDebug(targets_log, "TIMER, SETUP PIN OFFSET: pin_offset=%d pin_count=%d", pin_offset, pin_count);
    if (add_request(LJ_ioPUT_CONFIG, LJ_chTIMER_COUNTER_PIN_OFFSET, pin_offset) != 0)
        return -2;
    return add_request(LJ_ioPUT_CONFIG, LJ_chNUMBER_TIMERS_ENABLED, pin_count) != 0 ? -3 : 0;
}

// pwm_type is passed on as the timer mode, so LJ_PWM_TYPE16 selects mode 0 and LJ_PWM_TYPE8 mode
// 1. The value is on the 16-bit scale of timer_value for both.
int ZelLjIf::pwm_setup(int32_t timer, int32_t pwm_type, int32_t duty)
{
    setup_pending_ = true;
    if (!is_open())
        return -1;
    qCDebug(targets_log, "PWM_OUT, SETUP: timer_index=%d pwm_type=%d duty_cycle=%d", timer, pwm_type,
            std::clamp(duty, 0, 1000));
    if (add_request(LJ_ioPUT_TIMER_MODE, timer, pwm_type) != 0)
        return -2;
    return add_request(LJ_ioPUT_TIMER_VALUE, timer, timer_value(duty)) != 0 ? -3 : 0;
}

int ZelLjIf::pwm_set_duty_cycle(int32_t timer, int32_t duty)
{
    setup_pending_ = true;
    if (!is_open())
        return -1;
    qCDebug(targets_log, "PWM_OUT, SET DUTY CYCLE: timer_index=%d duty_cycle=%d", timer, std::clamp(duty, 0, 1000));
    // Written directly instead of through the list, so the new duty applies at once and the
    // driver's answer reaches the script.
    return driver_->put(handle_, LJ_ioPUT_TIMER_VALUE, timer, timer_value(duty), 0) != 0 ? -2 : 0;
}

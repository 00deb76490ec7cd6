/*
 * Receives the sample records that a measuring module streams over TCP and passes each one on as
 * signal values and as a script record. start_measurement has the session start the module's
 * sequence and registers the data socket, after which rt_receive collects bytes, deliver_records
 * cuts them into records and deliver scales and distributes the values. The active inputs in
 * connection_ determine the signals, the script record's members and the layout of the stream, so
 * the three have to agree while records arrive.
 */
#include "targets/msx_if.h"

#include "base/byte_order.h"
#include "config/config.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/scripting/script_runtime.h"
#include "interfaces/signal_registration.h"
#include "targets/packet_if.h"
#include "targets/target_settings.h"
#include "targets/targets_log.h"

#include <cstring>

// A new interface has the signals of its inputs at once, not only one that a configuration made.
ZelMsxIf::ZelMsxIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), trace_("Received UDP-Packets", datagram_packet_format())
{
    update_channel_signals(false);
}

ZelMsxIf::~ZelMsxIf() = default;

MsxSettings ZelMsxIf::settings() const
{
    return target_settings(*this, connection_);
}

bool ZelMsxIf::apply_settings(const MsxSettings& settings)
{
    // Both comparisons are made before connection_ is touched. When the script file changes as
    // well, the reload below is skipped, since the new file is compiled anyway; without a record
    // address, no script depends on the inputs.
    const bool channels_changed = settings.channels != connection_.channels;
    const bool script_changed = settings.script_file != script_file();
    if (channels_changed) {
        connection_.channels = settings.channels;
        update_channel_signals(true);
        // The record's members are those of the inputs that were active when the script was compiled.
        if (!script_changed && layout_.address)
            reload_script();
    }
    // The channels already match at this point, so their change has to be added to the result
    // separately.
    return apply_target_settings(*this, connection_, settings) || channels_changed;
}

// Missing addresses and a missing interval keep their current values, while missing ports become
// 9000. The inputs are read before the script is loaded, because its record is laid out from them.
void ZelMsxIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    MsxSettings& kept = connection_;
    kept.remote_address = group.read_string("remote_ip_address", kept.remote_address);
    kept.local_address = group.read_string("local_ip_address", kept.local_address);
    kept.remote_port = group.read_int("remote_port_number", 9000);
    kept.local_port = group.read_int("local_port_number", 9000);
    kept.sample_interval_us = group.read_int("sample_rate_usec", kept.sample_interval_us);
    read_device_channels(group, kept.channels, mode_keys);
    update_channel_signals(false);
    load_stored_script(group);
}

int ZelMsxIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_string("remote_ip_address", connection_.remote_address);
    group.write_string("local_ip_address", connection_.local_address);
    group.write_int("remote_port_number", connection_.remote_port);
    group.write_int("local_port_number", connection_.local_port);
    group.write_int("sample_rate_usec", connection_.sample_interval_us);
    group.write_string("script_file", script_file());
    write_device_channels(group, connection_.channels, mode_keys);
    return 0;
}

int ZelMsxIf::add_script_definitions()
{
    const int result = script_host().runtime().add_definitions("__pragma_internal;");
    if (result != 0)
        log_error(QString("ZelMsxIf:: r=%1").arg(result));
    // Drops the addresses of the previous program; bind_hooks passes the layout on again if the
    // new script has the record hook.
    layout_ = {};
    return result;
}

int ZelMsxIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    return bind_channel_record_hook(*this, hook_name, compiler, record_names, connection_.channels, layout_);
}

std::unique_ptr<ZelSignal> ZelMsxIf::create_signal(const QString& name, uint32_t flags)
{
    if (flags & ZelSignal::from_device)
        return create_channel_signal(name, flags);
    return ZelSignalIf::create_signal(name, flags);
}

void ZelMsxIf::update_channel_signals(bool notify)
{
    ::update_channel_signals(*this, connection_.channels, ZelSignalDirection::input_output, channel_signals_, notify);
}

int ZelMsxIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    first_record_ = true;
    buffered_ = 0;
    active_inputs_.fill(0);
    // Packs the numbers of the active inputs in the order of the record's values: inputs 1, 4 and
    // 5 give 1, 4, 5 at positions 0 to 2.
    int active = 0;
    for (int input = 0; input < device_channel_count; ++input) {
        if (connection_.channels[input].active)
            active_inputs_[active++] = input;
    }
    record_trigger_ = script_host().find_script_trigger(0, script_trigger_kind::record);

    const int started =
        session_.start(connection_.channels, connection_.sample_interval_us, connection_.remote_address);
    platform::TcpConnection& data = session_.data_socket();
    if (!data.is_open() || !add_notification_handle(data.handle())) {
        log_error(tr("WSAEventSelect(): r=%1").arg(-1));
        return -1;
    }
    if (started != 0) {
        log_error(tr("The module did not start the acquisition sequence."));
        return -1;
    }
    // Has to cover what deliver reads, 12 bytes of head and 4 for each active input, so 24 for
    // three inputs. reading_ is set last, and until then rt_receive does nothing.
    record_length_ = session_.record_length();
    reading_ = true;
    return 0;
}

// If the base class refuses to stop, the session and the reading go on unchanged.
int ZelMsxIf::stop()
{
    if (ZelSignalIf::stop() != 0)
        return -1;
    reading_ = false;
    session_.stop();
    return 0;
}

// Records may be split anywhere: what is left of one waits for the next read.
int ZelMsxIf::rt_receive()
{
    platform::TcpConnection& data = session_.data_socket();
    while (reading_) {
        // Appends behind the incomplete record left over from the last read. That rest is shorter
        // than one record, so there is always room in the buffer.
        const auto read = data.read(std::span(buffer_).subspan(buffered_));
        if (read.state == platform::TcpConnection::Read::nothing_yet)
            break;
        if (read.state == platform::TcpConnection::Read::closed) {
            reading_ = false;
            // A closed connection is taken off the wait list, so that it does not keep waking the
            // thread.
            remove_notification_handle(data.handle());
            log_error(tr("The module closed the data connection."));
            break;
        }
        buffered_ += read.length;
        deliver_records();
    }
    return 0;
}

// With 24-byte records and 60 bytes buffered, records at 0 and 24 are delivered, offset ends at 48
// and the last 12 bytes move to the front. The length must not be 0, or the loop would not end.
void ZelMsxIf::deliver_records()
{
    const std::size_t length = static_cast<std::size_t>(record_length_);
    std::size_t offset = 0;
    for (; buffered_ - offset >= length; offset += length)
        deliver(buffer_.data() + offset);
    buffered_ -= offset;
    if (offset > 0 && buffered_ > 0)
        std::memmove(buffer_.data(), buffer_.data() + offset, buffered_);
}

//     u32 seconds, u32 microseconds, u32 sequence, float value[active inputs]     little-endian
void ZelMsxIf::deliver(const uint8_t* record)
{
    const ZelTimestamp module_time{static_cast<int32_t>(load_le<uint32_t>(record)),
                                   static_cast<int32_t>(load_le<uint32_t>(record + 4))};
    const uint32_t sequence = load_le<uint32_t>(record + 8);
    // The first record sets the origin of the signals' time, while the script's record keeps the
    // module's own time.
    if (first_record_) {
        base_time_ = module_time;
        first_record_ = false;
    }
    const ZelTimestamp time = module_time - base_time_;
    const int count = session_.channel_count();
    write_channel_record_head(*this, layout_, sequence, module_time.seconds, module_time.microseconds, count);
    for (int k = 0; k < count; ++k) {
        // Signals are indexed by the position k, record members by the input number. With inputs
        // 1, 4 and 5 active, k = 2 reads the float at byte 20 and belongs to input 5.
        const int input = active_inputs_[k];
        const double value = connection_.channels[input].scaled(load_le<float>(record + 12 + 4 * k));
        if (ZelChannelSignal* signal = channel_signals_[k])
            signal->notify_consumers(ZelSignalValue(value, time));
        write_channel_value(*this, layout_.member_addresses[input], value);
    }
    // Queued only after the head and all values are written, so the hook finds a complete record.
    if (record_trigger_)
        script_host().queue_script_trigger(*record_trigger_);
}

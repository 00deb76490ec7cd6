// ZelCanIf: the start and the stop, sending and the receive step.

#include "can/can_if.h"

#include "can/can_log.h"
#include "can/can_port.h"
#include "can/db_signal_feed.h"
#include "can/decode_routes.h"
#include "can/frame_keys.h"
#include "can/frame_receiver.h"
#include "can/lin/lin_node.h"
#include "can/providers/hw_provider.h"
#include "can/script/script_binding.h"
#include "can/statistics.h"
#include "can/tp/script_transport.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_registration.h"
#include "interfaces/startup_options.h"
#include "interfaces/triggers/frame_condition_table.h"

using namespace std::chrono_literals;

namespace {

/// A flood of frames leaves the thread time for its timers and its other work.
constexpr std::size_t frames_per_step = 1024;
/// All that a receive queue can hold, but an end for scripts that answer each other.
constexpr std::size_t frames_at_stop = 65'536;
constexpr int fast_polls_after_frame = 5;

} // namespace

int ZelCanIf::run_init_hooks()
{
    if (lin_node_)
        lin_node_->prepare(databases(), settings_.lin_master);
    script_host().clear_data_segment();
    return ZelSignalIf::run_init_hooks();
}

int ZelCanIf::start_measurement()
{
    ZelSignalIf::start_measurement();
    channel_index_ = uint8_t(can_index());
    latest_time_us_ = 0;
    overrun_reported_ = false;
    statistics_->start(bus(), settings_, can_time_now_us());
    script_binding_->forget_resolved_hooks();
    decode_routes_->reset(databases());
    build_trigger_conditions();
    if (open_channel() != 0)
        return -1;
    if (lin_node_)
        lin_node_->publish_initial_responses();
    return join_carrier();
}

int ZelCanIf::open_channel()
{
    if (settings_.channel.isEmpty()) {
        log_warning(tr("No hardware channel assigned."));
        return 0;
    }

    const CanChannelInfo* info = CANhwProvider::find_channel(settings_.channel);
    CANhwProvider::OpenResult opened{.status = CanHwStatus::ErrorChannelNotFound};
    if (info && info->bus != bus())
        opened.status = CanHwStatus::ErrorNotSupported;
    else if (info)
        opened = info->provider->create_channel(*info, settings_);
    if (!opened.channel) {
        log_error(tr("Unable to open channel '%1' (%2).").arg(settings_.channel, can_status_name(opened.status)));
        return -1;
    }

    if (startup_options().use_timer_events && is_primary()) {
        qCDebug(can_log, "Enable timer events on interface '%s'", qUtf8Printable(name()));
        opened.channel->enable_timer_events(true);
    }
    port_->open(std::move(opened.channel));
    return 0;
}

void ZelCanIf::build_trigger_conditions()
{
    conditions_->build(name(), [this](const QString& start, const QString& end) {
        std::optional<ZelFrameConditionTable::KeyRange> keys;
        CanFrame first;
        CanFrame last;
        if (resolve_identifier(start, first) != 0 || resolve_identifier(end.isEmpty() ? start : end, last) != 0) {
            log_warning(tr("A trigger condition names an unknown message: '%1' to '%2'.").arg(start, end));
            return keys;
        }
        // The start alone says whether remote or error frames are meant.
        constexpr uint32_t kind_flags = CANMSG_FLAG_REMOTE | CANMSG_FLAG_ERROR;
        last.flags = (last.flags & ~kind_flags) | (first.flags & kind_flags);
        keys = {selection_key(first), selection_key(last)};
        return keys;
    });
}

int ZelCanIf::join_carrier()
{
    carrier_ = connected_interface();
    if (carrier_) {
        run_on_thread_of(*carrier_);
        carrier_->guests_.push_back(this);
    } else if (!settings_.connect_to.isEmpty()) {
        log_warning(tr("Unable to connect to '%1'; running on its own.").arg(settings_.connect_to));
    }

    ZelCanIf& reader = carrier_ ? *carrier_ : *this;
    if (port_->channel() && !reader.add_notification_handle(port_->channel()->notification_handle())) {
        log_error(tr("Too many interfaces are connected to '%1'.").arg(reader.display_name()));
        return -1;
    }
    return 0;
}

int ZelCanIf::start_thread()
{
    set_wait_timeout(is_primary() ? 1000ms : 10ms);
    return ZelSignalIf::start_thread();
}

int ZelCanIf::run_start_hooks()
{
    // A start that fails never gets here, and so runs no message hook for the frames that came meanwhile.
    port_->begin_reading();
    const int result = ZelSignalIf::run_start_hooks();
    if (lin_node_ && timer_wheel())
        lin_node_->start(*timer_wheel());
    return result;
}

int ZelCanIf::run_stop_hooks()
{
    if (lin_node_)
        lin_node_->stop();
    receive_frames(frames_at_stop);
    return ZelSignalIf::run_stop_hooks();
}

int ZelCanIf::stop()
{
    if (!stop_thread())
        return -1;

    // What the stop hooks sent still reaches the receivers.
    while (!guests_.empty())
        guests_.front()->part_from_carrier();
    part_from_carrier();
    transport_->close_all();
    // Closed first, so that the figures hold every frame that was sent while it was open.
    const bool was_open = port_->is_open();
    port_->close();
    if (was_open)
        statistics_->publish_counts(can_time_now_us());

    const int result = ZelSignalIf::stop();
    signal_feed_->disconnect_all();
    conditions_->clear();
    return result;
}

void ZelCanIf::part_from_carrier()
{
    receive_frames(frames_at_stop);
    if (ZelCanIf* carrier = std::exchange(carrier_, nullptr))
        std::erase(carrier->guests_, this);
}

int ZelCanIf::send_message(const CanFrame& frame, bool lin_response_update)
{
    if (!port_->is_open())
        return -1;
    return lin_node_ ? lin_node_->send(frame, lin_response_update) : port_->write(frame);
}

int ZelCanIf::driver_send_block(int kind, std::span<const uint8_t> data)
{
    return port_->driver_send_block(kind, data);
}

int ZelCanIf::select_schedule_table(std::string_view name)
{
    return lin_node_ ? lin_node_->select_schedule_table(name) : -1;
}

int ZelCanIf::write_signal_value(ZelSignalRegistration& registration, const ZelSignalValue& value)
{
    if (write_database_signal(registration.signal(), value))
        return communication_ok;
    return ZelSignalIf::write_signal_value(registration, value);
}

int ZelCanIf::rt_receive()
{
    if (receive_frames(frames_per_step) && !is_primary())
        set_fast_poll_count(fast_polls_after_frame);
    for (ZelCanIf* guest : guests_)
        guest->receive_frames(frames_per_step);
    return 0;
}

bool ZelCanIf::receive_frames(std::size_t limit)
{
    if (!port_->is_reading())
        return false;

    std::size_t count = 0;
    do {
        const std::span<CanFrame> frames = port_->read();
        signal_feed_->connect_new_signals();
        for (CanFrame& frame : frames)
            receive_frame(frame);
        count += frames.size();
    } while (port_->was_last_read_full() && count < limit);

    watch_controller();
    return count > 0;
}

void ZelCanIf::receive_frame(CanFrame& frame)
{
    frame.channel = channel_index_;
    if (frame.time_us() < latest_time_us_)
        frame.set_time_us(latest_time_us_);
    latest_time_us_ = frame.time_us();

    statistics_->count_received(frame);
    if (frame.has_flag(CANMSG_FLAG_HW_OVERRUN | CANMSG_FLAG_SW_OVERRUN))
        report_overrun();
    if (lin_node_)
        lin_node_->frame_received(frame);
    if (!is_accepted(frame))
        return;

    conditions_->evaluate(selection_key(frame), std::span(frame.data).first<CAN_MAX_CLASSIC_LENGTH>());
    if (has_valid_data(frame)) {
        decode_signals(frame);
        transport_->put(frame);
    }
    if (!deliver(frame, bus()))
        return;
    if (has_valid_data(frame) && has_frame_subscribers())
        dispatch_frame(frame.payload(), frame.time(), {.id = frame.id, .flags = frame.flags}, {frame.key()});
    if (carrier_)
        carrier_->deliver_from_guest(frame, *this);
}

bool ZelCanIf::is_accepted(const CanFrame& frame) const
{
    const CanAcceptanceFilter& filter = frame.is_extended() ? settings_.filter_ext : settings_.filter_std;
    return frame.has_flag(CANMSG_FLAG_ERROR) || filter.accepts(frame.id);
}

void ZelCanIf::decode_signals(const CanFrame& frame)
{
    // What a message type recognises depends on the identifier alone, and a LIN key tells the frame's message.
    const uint32_t key = lin_node_ ? lin_node_->database_key(frame) : frame.key();
    const auto database_key = [&] {
        const CANdbMessage* message = find_message_by_protocol(frame);
        return message ? message->key() : key;
    };
    decode_routes_->decode(key, database_key, frame.data.data(), frame.payload().size(), frame.time_us());
}

bool ZelCanIf::deliver(const CanFrame& frame, CanBusKind source)
{
    if (script_binding_->run_frame_hooks(frame, source) == CanScriptBinding::Verdict::consumed)
        return false;
    receivers_.for_each([&frame](CanFrameReceiver& receiver) { receiver.put(frame); });
    return true;
}

void ZelCanIf::deliver_from_guest(const CanFrame& frame, const ZelCanIf& guest)
{
    // A guest without databases of its own is described by these.
    if (guest.databases().clusters().empty() && guest.bus() == bus() && has_valid_data(frame)) {
        signal_feed_->connect_new_signals();
        decode_signals(frame);
    }
    deliver(frame, guest.bus());
}

void ZelCanIf::report_overrun()
{
    if (!std::exchange(overrun_reported_, true))
        log_warning(tr("Receive overrun: messages were lost."));
}

void ZelCanIf::watch_controller()
{
    const CanControllerState state = port_->channel()->controller_state();
    const bool went_off = state.status == CanBusStatus::bus_off && statistics_->bus_status() != CanBusStatus::bus_off;
    statistics_->update(state, can_time_now_us());
    if (state.frames_lost)
        report_overrun();
    if (went_off) {
        log_warning(tr("The controller has gone bus-off."));
        script_binding_->run_bus_off_hook();
    }
}

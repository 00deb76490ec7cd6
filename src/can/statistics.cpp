#include "can/statistics.h"

#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"

#include <cmath>

namespace {

constexpr int period_ms = 1000;
constexpr double full_load = 100;
constexpr double highest_rate = 10'000;
constexpr double highest_error_counter = 128;
constexpr double highest_count = 999'999'999;
constexpr uint32_t statistic_signal_flag = 0x10;

class ZelBusStatusSignal final : public ZelSignal {
public:
    ZelBusStatusSignal() { set_flags(has_value_texts); }

    QString value_text(int raw_value) const override
    {
        constexpr std::array names{"BUSOFF", "PASSIVE", "WARNING", "ACTIVE"};
        return raw_value >= 0 && raw_value < std::ssize(names) ? names[std::size_t(raw_value)] : QString();
    }
};

template <class Signal = ZelSignal>
ZelSignal& add_signal(ZelSignalIf& owner, const char* name, double maximum, int rate_ms = 1,
                      ZelSignalType type = ZelSignalType::integer)
{
    auto signal = std::make_unique<Signal>();
    signal->set_name(QString("Statistic.") + name);
    signal->set_owner(&owner);
    signal->set_flags(ZelSignal::defined | ZelSignal::predefined | statistic_signal_flag);
    signal->set_direction(ZelSignalDirection::input);
    signal->set_characteristic(ZelSignalCharacteristic::continuous);
    signal->set_mode(ZelSignalMode::event);
    signal->set_value_type(type);
    signal->set_max(maximum);
    signal->set_rate(rate_ms);
    return *owner.signal_list().at(owner.signal_list().add(std::move(signal)));
}

template <class Number>
void publish(ZelSignal& signal, Number number, int64_t now_us)
{
    const ZelSignalValue value(number, ZelTimestamp::from_microseconds(now_us));
    signal.set_value(value);
    signal.notify_consumers(value);
}

} // namespace

BusStatisticSignals::BusStatisticSignals(ZelSignalIf& owner)
    : bus_load(add_signal(owner, "BusLoad", full_load, period_ms, ZelSignalType::real)),
      message_rate(add_signal(owner, "MessageRate", highest_rate, period_ms)),
      bus_status(add_signal<ZelBusStatusSignal>(owner, "BusStatus", int(CanBusStatus::active))),
      tx_errors(add_signal(owner, "TxErr", highest_error_counter)),
      rx_errors(add_signal(owner, "RxErr", highest_error_counter)),
      standard_messages(add_signal(owner, "StandardMessages", highest_count)),
      extended_messages(add_signal(owner, "ExtendedMessages", highest_count)),
      error_frames(add_signal(owner, "ErrorFrames", highest_count))
{
}

FrameBits can_frame_bits(const CanFrame& frame)
{
    constexpr uint32_t error_frame = 17; // flag, delimiter, intermission
    constexpr uint32_t classic_overhead = 47;
    constexpr uint32_t classic_extension = 20;
    constexpr uint32_t fd_nominal_overhead = 29; // up to the bit-rate switch, and from the acknowledge on
    constexpr uint32_t fd_extension = 19;
    constexpr uint32_t fd_short_overhead = 33; // state, length code, stuff count, 17-bit CRC, fixed stuff bits
    constexpr uint32_t fd_long_overhead = 38;  // with the 21-bit CRC
    constexpr uint32_t longest_short_frame = 16;

    if (frame.has_flag(CANMSG_FLAG_ERROR))
        return {error_frame};
    const uint32_t data_bits = frame.has_flag(CANMSG_FLAG_REMOTE) ? 0 : frame.dlc * 8u;
    if (!frame.has_flag(CANMSG_FLAG_FDF))
        return {classic_overhead + (frame.is_extended() ? classic_extension : 0) + data_bits};

    const uint32_t nominal = fd_nominal_overhead + (frame.is_extended() ? fd_extension : 0);
    const uint32_t data_phase = data_bits + (frame.dlc > longest_short_frame ? fd_long_overhead : fd_short_overhead);
    return frame.has_flag(CANMSG_FLAG_BRS) ? FrameBits{nominal, data_phase} : FrameBits{nominal + data_phase};
}

FrameBits lin_frame_bits(const CanFrame& frame, int extra_break_length)
{
    constexpr uint32_t header = 34; // break, delimiter, synchronisation byte, identifier
    constexpr uint32_t bits_per_byte = 10;

    if (frame.has_flag(CANMSG_FLAG_WAKEUP))
        return {bits_per_byte};
    const uint32_t response = frame.dlc == 0 ? 0 : (frame.dlc + 1u) * bits_per_byte;
    return {header + uint32_t(extra_break_length) + response};
}

void CanStatistics::Counters::clear()
{
    for (auto* counter : {&standard, &extended, &errors, &nominal_bits, &fast_bits})
        *counter = 0;
}

void CanStatistics::start(CanBusKind bus, const CanSettings& settings, int64_t now_us)
{
    bus_ = bus;
    settings_ = settings;
    bus_status_ = CanBusStatus::active;
    received_.clear();
    sent_.clear();
    period_start_us_ = now_us;
    frames_before_period_ = 0;
    received_nominal_bits_before_ = 0;
    received_fast_bits_before_ = 0;
}

template <class Add>
void CanStatistics::count(const CanFrame& frame, Counters& counters, Add add) const
{
    if (frame.has_flag(CANMSG_FLAG_ERROR | CANMSG_FLAG_LIN_CHECKSUM))
        add(counters.errors, 1);
    else
        add(frame.is_extended() ? counters.extended : counters.standard, 1);

    const FrameBits bits =
        bus_ == CanBusKind::lin ? lin_frame_bits(frame, settings_.break_length) : can_frame_bits(frame);
    add(counters.nominal_bits, bits.nominal);
    if (bits.fast != 0)
        add(counters.fast_bits, bits.fast);
}

void CanStatistics::count_sent(const CanFrame& frame)
{
    count(frame, sent_, [](std::atomic<uint64_t>& counter, uint64_t n) { counter += n; });
}

void CanStatistics::count_received(const CanFrame& frame)
{
    count(frame, received_, [](std::atomic<uint64_t>& counter, uint64_t n) {
        counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    });
}

uint64_t CanStatistics::frame_count() const
{
    return received_.standard + received_.extended + sent_.standard + sent_.extended;
}

void CanStatistics::update(const CanControllerState& state, int64_t now_us)
{
    const bool is_due = now_us - period_start_us_ >= period_ms * 1000;
    if (std::exchange(bus_status_, state.status) == state.status && !is_due)
        return;

    publish(signals_.bus_status, int32_t(state.status), now_us);
    publish(signals_.tx_errors, state.tx_errors, now_us);
    publish(signals_.rx_errors, state.rx_errors, now_us);
    if (is_due) {
        publish_counts(now_us);
        publish_rates(now_us);
    }
}

void CanStatistics::publish_counts(int64_t now_us)
{
    const auto total = [](uint64_t received, uint64_t sent) {
        return saturating_cast<int32_t>(double(received + sent));
    };
    publish(signals_.standard_messages, total(received_.standard, sent_.standard), now_us);
    publish(signals_.extended_messages, total(received_.extended, sent_.extended), now_us);
    publish(signals_.error_frames, total(received_.errors, sent_.errors), now_us);
}

void CanStatistics::publish_rates(int64_t now_us)
{
    const double seconds =
        ZelTimestamp::from_microseconds(now_us - std::exchange(period_start_us_, now_us)).to_seconds();
    const uint64_t frames = frame_count();
    const double rate = double(frames - std::exchange(frames_before_period_, frames)) / seconds;
    publish(signals_.message_rate, saturating_cast<int32_t>(std::round(rate)), now_us);

    // The counters of what came in have one writer alone, who adds without an atomic exchange: they are never reset.
    const uint64_t received_nominal = received_.nominal_bits;
    const uint64_t received_fast = received_.fast_bits;
    const uint64_t nominal_bits = sent_.nominal_bits.exchange(0) + received_nominal -
                                  std::exchange(received_nominal_bits_before_, received_nominal);
    const uint64_t fast_bits =
        sent_.fast_bits.exchange(0) + received_fast - std::exchange(received_fast_bits_before_, received_fast);
    const double busy_seconds = double(nominal_bits) / settings_.bitrate + double(fast_bits) / settings_.data_bitrate;
    constexpr double steps_per_percent = 1000;
    const double load = std::min(busy_seconds / seconds * full_load, full_load);
    publish(signals_.bus_load, std::round(load * steps_per_percent) / steps_per_percent, now_us);
}

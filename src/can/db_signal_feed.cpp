/*
 * Links registered signals to the database signals behind them, so that a decoded raw value is
 * converted, stored in the signal and passed to its consumers. The feed counts the registrations
 * it has handled and goes on from there, which relies on new ones being appended, until
 * disconnect_all starts over. In the opposite direction, write_database_signal encodes a physical
 * value into a message's default data.
 */
#include "can/db_signal_feed.h"

#include "interfaces/db_signal.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_registrations.h"
#include "netdb/message.h"

#include <cmath>
#include <limits>

namespace {

CANdbSignal* db_signal_of(const ZelSignal* signal)
{
    // A dynamic_cast of null yields null, so callers may pass no signal at all.
    const auto* bound = dynamic_cast<const ZelDbSignal*>(signal);
    return bound ? bound->db_signal() : nullptr;
}

/// An integer that does not fit into 32 signed bits travels as a double.
ZelSignalValue to_signal_value(const CANdbSignal& signal, const CANdbRawValue& raw, int64_t time_us)
{
    using Limits = std::numeric_limits<int32_t>;
    const ZelTimestamp time = ZelTimestamp::from_microseconds(time_us);
    const double physical = signal.to_physical(raw.real);
    // For an integer conversion 2147483647 travels as an int32_t and 2147483648 as a double. A
    // real conversion stays a double even when its result is whole.
    const bool is_integer = signal.conversion_kind() != CANdbConversionKind::real;
    if (is_integer && physical >= Limits::min() && physical <= Limits::max())
        return {int32_t(physical), time};
    return {physical, time};
}

} // namespace

void DbSignalFeed::connect_new_signals()
{
    if (owner_.registrations().count() == seen_registrations_)
        return;

    const std::vector<ZelSignalRegistration*> registrations = owner_.registrations().all();
    for (; seen_registrations_ < registrations.size(); ++seen_registrations_) {
        const ZelSignalRegistration* registration = registrations[seen_registrations_];
        CANdbSignal* db_signal = db_signal_of(registration->signal());
        if (!db_signal)
            continue;
        // The closure keeps plain pointers, so the registration and the database signal must live
        // until the listener is removed. The signal is set first, so that a consumer reading it
        // when notified finds the new value.
        const auto forward = [registration, db_signal](const CANdbRawValue& raw, int64_t time_us) {
            const ZelSignalValue value = to_signal_value(*db_signal, raw, time_us);
            registration->signal()->set_value(value);
            registration->notify_consumers(value);
        };
        db_signal->add_listener(forward, this);
        connected_.push_back(db_signal);
    }
}

void DbSignalFeed::disconnect_all()
{
    for (CANdbSignal* db_signal : std::exchange(connected_, {}))
        db_signal->remove_listeners(this);
    seen_registrations_ = 0;
}

bool write_database_signal(const ZelSignal* signal, const ZelSignalValue& value)
{
    if (const CANdbSignal* db_signal = db_signal_of(signal)) {
        db_signal->message()->edit_default_data([db_signal, &value](uint8_t* data, size_t length) {
            db_signal->encode_double(data, length, db_signal->to_raw(value.to_double()));
        });
    }
    // The answer rests on the flag alone, not on whether a value was encoded above.
    return signal && signal->has_flag(ZelSignal::from_database);
}

#include "windows/signal_table/signal_range.h"

#include "base/numeric.h"
#include "netdb/db_signal.h"

#include <climits>
#include <cmath>

namespace {

constexpr double real_signal_limit = 1000;

/// The lowest and the highest raw value of an integer signal.
std::pair<double, double> raw_limits(const CANdbSignal& signal)
{
    const double count = std::ldexp(1.0, int(signal.bit_length));
    const double lowest = signal.value_type == CANdbValueType::signed_int ? -count / 2 : 0;
    // Beyond 53 bits, one less than the count is no double.
    return {lowest, std::floor(std::nextafter(lowest + count, lowest))};
}

} // namespace

SignalRange::SignalRange(const CANdbSignal& signal) : minimum(signal.minimum), maximum(signal.maximum)
{
    if (maximum > minimum || signal.value_type == CANdbValueType::none)
        return;
    if (signal.is_real()) {
        minimum = -real_signal_limit;
        maximum = real_signal_limit;
    } else {
        const auto [lowest, highest] = raw_limits(signal);
        std::tie(minimum, maximum) = std::minmax({signal.to_physical(lowest), signal.to_physical(highest)});
    }
}

void SignalRange::include(double value)
{
    if (std::isfinite(value)) {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
}

double SignalRange::fraction_of(double value) const
{
    const double fraction = (value - minimum) / (maximum == minimum ? 1.0 : maximum - minimum);
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

SliderScale::SliderScale(const CANdbSignal& signal) : signal_(signal), range_(signal)
{
    const auto [lowest, highest] =
        std::minmax({std::round(signal.to_raw(range_.minimum)), std::round(signal.to_raw(range_.maximum))});
    is_raw_ = !signal.is_real() && lowest >= INT_MIN && highest <= INT_MAX;
    if (is_raw_) {
        minimum_ = int(lowest);
        maximum_ = int(highest);
    }
}

int SliderScale::position_of(double raw) const
{
    return saturating_cast<int>(std::round(is_raw_ ? raw : range_.fraction_of(signal_.to_physical(raw)) * fine_steps));
}

double SliderScale::raw_at(int position) const
{
    if (is_raw_)
        return position;
    return signal_.to_raw(std::lerp(range_.minimum, range_.maximum, double(position) / fine_steps));
}

#pragma once

class CANdbSignal;

/// The physical values that a signal can take.
struct SignalRange {
    /// The database's limits, or else those of the signal's type.
    explicit SignalRange(const CANdbSignal& signal);

    /// Widens the range to hold the value, if that is finite.
    void include(double value);
    /// 0 at the minimum, 1 at the maximum.
    double fraction_of(double value) const;

    double minimum;
    double maximum;
};

/// How a slider stands for a signal: by its raw value where that is an `int`, else in millionths of its range.
class SliderScale {
public:
    explicit SliderScale(const CANdbSignal& signal);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int position_of(double raw) const;
    double raw_at(int position) const;

private:
    static constexpr int fine_steps = 1'000'000;

    const CANdbSignal& signal_;
    SignalRange range_;
    bool is_raw_ = false;
    int minimum_ = 0;
    int maximum_ = fine_steps;
};

#pragma once

#include "base/numeric.h"
#include "base/time_base.h"

/// One sample of a signal: an integer or a double, with its time.
struct ZelSignalValue {
    enum class Kind { integer = 2, real = 3 };

    ZelSignalValue() = default;
    ZelSignalValue(int32_t value, ZelTimestamp at) : time(at), kind(Kind::integer), number_(value) {}
    ZelSignalValue(double value, ZelTimestamp at) : time(at), kind(Kind::real), number_(value) {}
    /// These stamp the time since program start. A producer replaces it by measurement time before notifying.
    explicit ZelSignalValue(int32_t value) : ZelSignalValue(value, current_time()) {}
    explicit ZelSignalValue(double value) : ZelSignalValue(value, current_time()) {}

    bool is_integer() const { return kind == Kind::integer; }
    double to_double() const { return number_; }
    /// A double is truncated towards zero and limited to the range of the result.
    int32_t to_int() const { return saturating_cast<int32_t>(number_); }

    ZelTimestamp time;
    Kind kind = Kind::integer;
    uint32_t flags = 0;

private:
    double number_ = 0; // holds every 32-bit integer exactly
};

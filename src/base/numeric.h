#pragma once

#include <concepts>
#include <limits>

/// Truncates towards zero. Values beyond the integer's range give its nearest limit, and NaN gives 0.
template <std::integral Integer>
constexpr Integer saturating_cast(double value)
{
    using Limits = std::numeric_limits<Integer>;
    if (value != value)
        return 0;
    if (value <= double(Limits::min()))
        return Limits::min();
    if (value >= double(Limits::max()))
        return Limits::max();
    return Integer(value);
}

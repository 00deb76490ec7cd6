#pragma once

#include <compare>
#include <cstdint>

/// A point in measurement time, or the distance between two.
struct ZelTimestamp {
    static constexpr int32_t microseconds_per_second = 1'000'000;

    int32_t seconds = 0;
    int32_t microseconds = 0; ///< 0 to 999,999, also when the time is negative

    static constexpr ZelTimestamp from_microseconds(int64_t total)
    {
        // Times before zero are rare; for the others one division gives both parts.
        if (total >= 0)
            return {int32_t(total / microseconds_per_second), int32_t(total % microseconds_per_second)};
        const int64_t rest = (total % microseconds_per_second + microseconds_per_second) % microseconds_per_second;
        return {int32_t((total - rest) / microseconds_per_second), int32_t(rest)};
    }
    static constexpr ZelTimestamp from_milliseconds(int64_t total) { return from_microseconds(total * 1000); }

    constexpr int64_t to_microseconds() const { return int64_t(seconds) * microseconds_per_second + microseconds; }
    constexpr int64_t to_milliseconds() const { return int64_t(seconds) * 1000 + microseconds / 1000; }
    constexpr double to_seconds() const { return seconds + double(microseconds) / microseconds_per_second; }

    friend constexpr auto operator<=>(const ZelTimestamp&, const ZelTimestamp&) = default;
    friend constexpr ZelTimestamp operator+(ZelTimestamp a, ZelTimestamp b)
    {
        return from_microseconds(a.to_microseconds() + b.to_microseconds());
    }
    friend constexpr ZelTimestamp operator-(ZelTimestamp a, ZelTimestamp b)
    {
        return from_microseconds(a.to_microseconds() - b.to_microseconds());
    }
};

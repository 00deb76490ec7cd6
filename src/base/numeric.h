#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <limits>
#include <vector>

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

/// The lowest number from 1 that none of the numbers is, in one pass: of n numbers, one of 1 to n + 1 is free.
template <class Numbers>
int lowest_free_number(const Numbers& numbers)
{
    std::vector<bool> taken(std::size(numbers) + 2);
    for (const int number : numbers) {
        if (number > 0 && std::size_t(number) < taken.size())
            taken[std::size_t(number)] = true;
    }
    return int(std::find(taken.begin() + 1, taken.end(), false) - taken.begin());
}

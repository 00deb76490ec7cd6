#pragma once

#include <optional>

/// The ids of menu entries that stand for the members of a list: the first id plus the member's position.
struct MenuIdRange {
    static constexpr int size = 990;

    int first;

    /// Nothing for a position beyond the range, whose id would stand for a member of the next range.
    constexpr std::optional<int> id(size_t position) const
    {
        if (position >= static_cast<size_t>(size))
            return std::nullopt;
        return first + static_cast<int>(position);
    }

    /// Nothing for an id of another range, or one beyond the list's `count`.
    constexpr std::optional<size_t> position(int id, size_t count) const
    {
        if (id < first || id >= first + size || static_cast<size_t>(id - first) >= count)
            return std::nullopt;
        return static_cast<size_t>(id - first);
    }
};

namespace menu_id {

constexpr int message_window = 1;
constexpr MenuIdRange interfaces{1000};
constexpr MenuIdRange interface_types{2000};
constexpr MenuIdRange window_types{3000};
constexpr MenuIdRange windows{4000};

} // namespace menu_id

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Numbers the keys that frames bring, 0, 1, 2 … in order of their first coming, so that what a key needs can be
/// found once and then kept at its number in a plain vector.
///
/// A standard identifier is its own index into a direct array; any other key takes the first free place from its
/// hash on in a flat table whose size is fixed by `reset`. Neither allocates after `reset`.
class CanKeySlots {
public:
    static constexpr uint32_t no_slot = UINT32_MAX;

    /// Forgets every key. At least `other_keys` keys that are no standard identifier get a slot.
    void reset(std::size_t other_keys);
    /// The keys that have a slot.
    std::size_t size() const { return count_; }
    /// The most slots there can be.
    std::size_t capacity() const { return direct_.size() + other_capacity_; }

    struct Found {
        uint32_t slot = no_slot; ///< `no_slot` when the table is full
        bool is_new = false;     ///< the key came for the first time: its slot holds nothing yet
    };
    Found find_or_add(uint32_t key)
    {
        if (key < direct_.size()) {
            uint32_t& slot = direct_[key];
            if (slot != no_slot)
                return {slot};
            slot = uint32_t(count_++);
            return {slot, true};
        }
        // A key that has its slot is most often found at the first place that its hash names.
        if (!places_.empty()) {
            const Place& first = places_[first_place(key)];
            if (first.key == key && first.slot != no_slot)
                return {first.slot};
        }
        return find_or_add_other(key);
    }

private:
    /// Fibonacci hashing: the identifiers of one bus differ mostly in their low bits, which it spreads to the high
    /// ones.
    std::size_t first_place(uint32_t key) const
    {
        constexpr uint32_t golden = 0x9e3779b9;
        return (key * golden) >> hash_shift_;
    }
    Found find_or_add_other(uint32_t key);

    struct Place {
        uint32_t key = 0;
        uint32_t slot = no_slot; ///< `no_slot` while the place is free
    };
    std::vector<uint32_t> direct_;
    std::vector<Place> places_; ///< a power of two in size, at most half of them taken
    int hash_shift_ = 32;
    std::size_t other_capacity_ = 0;
    std::size_t other_count_ = 0;
    std::size_t count_ = 0;
};

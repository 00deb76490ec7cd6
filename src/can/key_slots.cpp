#include "can/key_slots.h"

#include "can/can_frame.h"

#include <algorithm>
#include <bit>

void CanKeySlots::reset(std::size_t other_keys)
{
    direct_.assign(CAN_MAX_STD_ID + 1, no_slot);
    other_capacity_ = std::max<std::size_t>(other_keys, 1);
    // Half of the places stay free, so that a search ends after a few steps. There are at least two.
    places_.assign(std::bit_ceil(2 * other_capacity_), {});
    hash_shift_ = 32 - std::countr_zero(places_.size());
    other_count_ = 0;
    count_ = 0;
}

CanKeySlots::Found CanKeySlots::find_or_add_other(uint32_t key)
{
    if (places_.empty())
        return {};
    const std::size_t mask = places_.size() - 1;
    for (std::size_t place = first_place(key);; place = (place + 1) & mask) {
        Place& entry = places_[place];
        if (entry.slot == no_slot) {
            if (other_count_ == other_capacity_)
                return {};
            ++other_count_;
            entry = {key, uint32_t(count_++)};
            return {entry.slot, true};
        }
        if (entry.key == key)
            return {entry.slot};
    }
}

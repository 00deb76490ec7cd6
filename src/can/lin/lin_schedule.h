#pragma once

#include "netdb/lin_network.h"

#include <bitset>
#include <span>

/// Says which slot of a LIN master's schedule comes next. The tables outlive it.
class LinSchedule {
public:
    /// The table runs from its first slot on, unless it runs already. Null for silence.
    void select(const CANdbLinScheduleTable* table);
    /// Whether a slot of the selected table sends that frame.
    bool covers(uint32_t id) const { return id <= LIN_MAX_ID && covered_ids_[id]; }

    /// Runs these slots once, and then goes on where the table was.
    void interrupt_with(std::span<const CANdbLinSlot> resolving_slots);

    /// Steps on; null when there is nothing to run.
    const CANdbLinSlot* next_slot();

private:
    const CANdbLinScheduleTable* table_ = nullptr;
    std::size_t position_ = 0;
    std::span<const CANdbLinSlot> interruption_;
    std::bitset<LIN_MAX_ID + 1> covered_ids_;
};

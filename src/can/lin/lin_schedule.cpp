/*
 * Steps through the slots of a table in a circle, and lets the slots that resolve a collision go
 * first.
 */
#include "can/lin/lin_schedule.h"

#include <utility>

void LinSchedule::select(const CANdbLinScheduleTable* table)
{
    if (table == table_)
        return;
    *this = {};
    table_ = table;
    if (!table)
        return;

    for (const CANdbLinSlot& slot : table->entries) {
        // A slot with a fixed request brings its own data and never fetches the response entry.
        if (!slot.request)
            covered_ids_.set(slot.id & LIN_MAX_ID);
        for (const uint32_t id : slot.associated_ids)
            covered_ids_.set(id & LIN_MAX_ID);
    }
}

void LinSchedule::interrupt_with(std::span<const CANdbLinSlot> resolving_slots)
{
    // A further collision does not restart a run in progress.
    if (table_ && interruption_.empty())
        interruption_ = resolving_slots;
}

const CANdbLinSlot* LinSchedule::next_slot()
{
    if (!interruption_.empty())
        return &std::exchange(interruption_, interruption_.subspan(1)).front();
    if (!table_ || table_->entries.empty())
        return nullptr;
    return &table_->entries[std::exchange(position_, (position_ + 1) % table_->entries.size())];
}

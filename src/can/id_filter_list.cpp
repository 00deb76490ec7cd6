/*
 * Edits a list of identifier ranges and turns it into a bit set or a configuration group. Ranges
 * from callers and from the configuration both enter through `add_range`, which orders the ends
 * and cuts them at `max_id`, and the other methods rely on that.
 */
#include "can/id_filter_list.h"

#include "base/bit_set.h"
#include "can/can_frame.h"
#include "config/config_group.h"

uint32_t CanIdFilterList::max_id() const
{
    return extended_ ? CAN_MAX_EXT_ID : CAN_MAX_STD_ID;
}

bool CanIdFilterList::add_range(uint32_t start, uint32_t end)
{
    const auto [low, high] = std::minmax(start, end);
    if (low > max_id())
        return false;
    ranges_.push_back({low, std::min(high, max_id())});
    return true;
}

void CanIdFilterList::remove_id(uint32_t id)
{
    // The old ranges are moved out and the list is built anew, so the remaining ranges keep their
    // order.
    for (const CanIdRange& range : std::exchange(ranges_, {})) {
        if (!range.contains(id)) {
            ranges_.push_back(range);
            continue;
        }
        // Taking 5 out of 3 to 7 leaves 3 to 4 and 6 to 7. The strict comparisons keep `id - 1`
        // from wrapping at 0 and let a range of that single identifier vanish.
        if (range.start < id)
            ranges_.push_back({range.start, id - 1});
        if (id < range.end)
            ranges_.push_back({id + 1, range.end});
    }
}

void CanIdFilterList::remove_range(std::size_t index)
{
    if (index < ranges_.size())
        ranges_.erase(ranges_.begin() + std::ptrdiff_t(index));
}

void CanIdFilterList::optimize()
{
    std::ranges::sort(ranges_);
    for (const CanIdRange& range : std::exchange(ranges_, {})) {
        // Needs the sorted order. 1 to 3 and 4 to 6 touch and become 1 to 6; for 1 to 9 and 2 to 3
        // the larger end, 9, stays.
        if (!ranges_.empty() && range.start <= ranges_.back().end + 1)
            ranges_.back().end = std::max(ranges_.back().end, range.end);
        else
            ranges_.push_back(range);
    }
}

const CanIdRange* CanIdFilterList::find(uint32_t id) const
{
    const auto found = std::ranges::find_if(ranges_, [id](const CanIdRange& range) { return range.contains(id); });
    return found == ranges_.end() ? nullptr : &*found;
}

void CanIdFilterList::apply_to_bitset(ZelSparseBitSet& bits) const
{
    if (type_ == CanIdFilterType::pass) {
        bits.clear_all();
        for (const CanIdRange& range : ranges_)
            bits.set_range(range.start, range.end);
    } else {
        // An empty block list therefore passes everything, and an empty pass list nothing.
        bits.set_all();
        for (const CanIdRange& range : ranges_)
            bits.clear_range(range.start, range.end);
    }
}

void CanIdFilterList::read_configuration(const PnxConfigGroup& group)
{
    // Read before the ranges, because `add_range` cuts them at the limit of this kind of
    // identifier.
    extended_ = group.read_bool("extended_id", extended_);
    const bool passes = group.read_int("filter_type", int(CanIdFilterType::block)) == int(CanIdFilterType::pass);
    type_ = passes ? CanIdFilterType::pass : CanIdFilterType::block;
    active_ = group.read_bool("active", true);
    clear();
    for (const PnxConfigGroup* range : group.groups_in("filter_list"))
        add_range(uint32_t(range->read_int("start_id")), uint32_t(range->read_int("end_id")));
}

void CanIdFilterList::write_configuration(PnxConfigGroup& group) const
{
    group.write_bool("extended_id", extended_);
    group.write_int("filter_type", int(type_));
    group.write_bool("active", active_);
    PnxConfigGroup& list = *group.get_or_add_group("filter_list");
    list.clear();
    for (const CanIdRange& range : ranges_) {
        PnxConfigGroup& entry = *list.add_group("");
        entry.write_int("start_id", int(range.start));
        entry.write_int("end_id", int(range.end));
    }
}

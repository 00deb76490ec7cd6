/*
 * Files conditions for a single key under that key modulo the bucket count and true ranges in a
 * list of their own, so that a frame is compared only with one bucket's entries and with the
 * ranges.
 */
#include "interfaces/triggers/frame_condition_table.h"

#include <algorithm>

void ZelFrameConditionTable::build(const QString& interface_name, const Resolver& resolve,
                                   const ZelTriggerCondList& conditions)
{
    clear();
    conditions.for_each_of_kind<ZelTriggerCondCanData>([&](const ZelTriggerCond& condition, const auto& data) {
        const auto keys =
            data.can_if == interface_name ? resolve(data.message_id_start, data.message_id_end) : std::nullopt;
        if (!keys)
            return;
        // The resolved bounds may come in either order, but evaluate needs the lower one first:
        // 0x200 and 0x100 become 0x100 to 0x200.
        const auto [start, end] = std::minmax(keys->start, keys->end);
        const Entry entry{{start, end}, data.byte_tests, &condition};
        // Needed for a range as well, since the public evaluate gives up while there are no
        // buckets.
        buckets_.resize(bucket_count);
        if (start == end) {
            auto& bucket = buckets_[start % bucket_count];
            bucket.insert(bucket.begin(), entry);
        } else {
            ranges_.push_back(entry);
        }
    });
}

void ZelFrameConditionTable::clear()
{
    buckets_.clear();
    ranges_.clear();
}

void ZelFrameConditionTable::evaluate(const std::vector<Entry>& entries, uint32_t key, std::span<const uint8_t, 8> data)
{
    const auto passes = [](const ZelTriggerCondCanData::ByteTest& test, uint8_t byte) {
        return !test.enabled || relation_holds(test.relation, byte, test.value).value_or(true);
    };
    for (const Entry& entry : entries) {
        // Keys 5 and 2053 share bucket 5, so even a bucket's entries need the key check.
        if (key >= entry.keys.start && key <= entry.keys.end && std::ranges::equal(entry.tests, data, passes))
            entry.condition->execute_action();
    }
}

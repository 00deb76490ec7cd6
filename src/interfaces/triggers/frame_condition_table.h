#pragma once

#include "interfaces/triggers/trigger_cond.h"

#include <functional>
#include <span>

/// The message conditions of one bus interface, indexed for its receive step. The interface builds it before its
/// thread starts and clears it after that has ended. What a frame's key is, is the interface's business.
class ZelFrameConditionTable {
public:
    struct KeyRange {
        uint32_t start;
        uint32_t end; ///< included; may be the lower one
    };
    /// The keys for a condition's two identifier texts; nothing when one does not resolve, and it never fires then.
    using Resolver = std::function<std::optional<KeyRange>(const QString& start, const QString& end)>;

    void build(const QString& interface_name, const Resolver& resolve,
               const ZelTriggerCondList& conditions = global_trigger_cond_list());
    void clear();

    /// Fires the conditions that the frame meets: those for one identifier, the later one first, and then those
    /// for ranges, in order.
    void evaluate(uint32_t key, std::span<const uint8_t, 8> data) const
    {
        if (buckets_.empty())
            return;
        evaluate(buckets_[key % bucket_count], key, data);
        evaluate(ranges_, key, data);
    }

private:
    static constexpr uint32_t bucket_count = 2048;

    struct Entry {
        KeyRange keys;
        ZelTriggerCondCanData::ByteTests tests;
        const ZelTriggerCond* condition;
    };

    static void evaluate(const std::vector<Entry>& entries, uint32_t key, std::span<const uint8_t, 8> data);

    std::vector<std::vector<Entry>> buckets_; ///< empty while there is no condition at all
    std::vector<Entry> ranges_;
};

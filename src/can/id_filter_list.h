#pragma once

#include <cstdint>
#include <vector>

class PnxConfigGroup;
class ZelSparseBitSet;

/// Identifiers from `start` to `end`, both included.
struct CanIdRange {
    uint32_t start = 0;
    uint32_t end = 0;

    bool contains(uint32_t id) const { return start <= id && id <= end; }
    auto operator<=>(const CanIdRange&) const = default;
};

enum class CanIdFilterType { pass = 0, block = 1 };

/// The standard or the extended identifiers that a trace shows or hides. The ranges keep the order in which they were
/// added, and may overlap, until `optimize`.
class CanIdFilterList {
public:
    explicit CanIdFilterList(bool extended = false, CanIdFilterType type = CanIdFilterType::block)
        : extended_(extended), type_(type)
    {
    }

    bool operator==(const CanIdFilterList&) const = default;

    bool is_extended() const { return extended_; }
    uint32_t max_id() const;
    CanIdFilterType filter_type() const { return type_; }
    void set_filter_type(CanIdFilterType type) { type_ = type; }
    bool is_active() const { return active_; }
    void set_active(bool active) { active_ = active; }

    const std::vector<CanIdRange>& ranges() const { return ranges_; }
    /// The ends may come in either order. A range is cut at `max_id`; false when nothing is left of it.
    bool add_range(uint32_t start, uint32_t end);
    bool add_id(uint32_t id) { return add_range(id, id); }
    /// Drops, shrinks or splits the ranges that hold the identifier.
    void remove_id(uint32_t id);
    void remove_range(std::size_t index);
    void clear() { ranges_.clear(); }
    /// Sorts the ranges and merges those that overlap or touch.
    void optimize();

    /// The first range that holds the identifier, or null.
    const CanIdRange* find(uint32_t id) const;

    /// Sets the bits of exactly the identifiers that pass, whether the list is active or not. The set spans 0 to
    /// `max_id`, and may be a `ZelBitSet`.
    void apply_to_bitset(ZelSparseBitSet& bits) const;

    void read_configuration(const PnxConfigGroup& group);
    void write_configuration(PnxConfigGroup& group) const;

private:
    bool extended_;
    CanIdFilterType type_;
    bool active_ = true;
    std::vector<CanIdRange> ranges_;
};

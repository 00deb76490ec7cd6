#pragma once

#include <cstdint>
#include <vector>

/// A set of identifiers from a large range. Blocks that are wholly set or clear take no memory for their bits.
/// The operations answer 0, or -1 and change nothing when an identifier lies outside the range.
class ZelSparseBitSet {
public:
    /// The block size, in bits, is rounded up to a power of two.
    ZelSparseBitSet(uint32_t first_id, uint32_t size, uint32_t block_size);

    int set(uint32_t id) { return assign(id, id, true); }
    int clear(uint32_t id) { return assign(id, id, false); }
    /// Both ends are included and may come in either order.
    int set_range(uint32_t from, uint32_t to) { return assign(from, to, true); }
    int clear_range(uint32_t from, uint32_t to) { return assign(from, to, false); }
    void set_all() { assign_offsets(0, size_, true); }
    void clear_all() { assign_offsets(0, size_, false); }

    bool test(uint32_t id) const
    {
        if (!contains(id))
            return false;
        const uint32_t offset = id - first_id_;
        const Block& block = blocks_[offset >> block_shift_];
        return block.bits.empty() ? block.count != 0 : block.bits[offset & (block_size() - 1)];
    }

    /// How many identifiers are set.
    uint32_t count() const { return count_; }

private:
    struct Block {
        uint32_t count = 0;
        std::vector<bool> bits; ///< empty while all are equal
    };

    bool contains(uint32_t id) const { return id >= first_id_ && id - first_id_ < size_; }
    uint64_t block_size() const { return uint64_t(1) << block_shift_; }
    int assign(uint32_t from, uint32_t to, bool value);
    void assign_offsets(uint64_t begin, uint64_t end, bool value);
    static void assign_in_block(Block& block, uint32_t length, uint32_t begin, uint32_t end, bool value);

    uint32_t first_id_;
    uint32_t size_;
    int block_shift_;
    uint32_t count_ = 0;
    std::vector<Block> blocks_;
};

/// A set of identifiers from a small range: one block.
class ZelBitSet : public ZelSparseBitSet {
public:
    ZelBitSet(uint32_t first_id, uint32_t size) : ZelSparseBitSet(first_id, size, size) {}
};

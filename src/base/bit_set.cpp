#include "base/bit_set.h"

#include <algorithm>
#include <bit>

ZelSparseBitSet::ZelSparseBitSet(uint32_t first_id, uint32_t size, uint32_t block_size)
    : first_id_(first_id), size_(std::max(size, 1u)),
      block_shift_(std::min(int(std::bit_width(std::max(block_size, 2u) - 1)), 31)),
      blocks_(((size_ - 1) >> block_shift_) + 1)
{
}

int ZelSparseBitSet::assign(uint32_t from, uint32_t to, bool value)
{
    if (!contains(from) || !contains(to))
        return -1;
    assign_offsets(std::min(from, to) - first_id_, uint64_t(std::max(from, to) - first_id_) + 1, value);
    return 0;
}

void ZelSparseBitSet::assign_offsets(uint64_t begin, uint64_t end, bool value)
{
    for (uint64_t start = begin & ~(block_size() - 1); start < end; start += block_size()) {
        Block& block = blocks_[start >> block_shift_];
        const uint64_t length = std::min(block_size(), size_ - start);
        count_ -= block.count;
        assign_in_block(block, uint32_t(length), uint32_t(std::max(begin, start) - start),
                        uint32_t(std::min(end - start, length)), value);
        count_ += block.count;
    }
}

void ZelSparseBitSet::assign_in_block(Block& block, uint32_t length, uint32_t begin, uint32_t end, bool value)
{
    const uint32_t count_when_uniform = value ? length : 0;
    if (end - begin < length && block.count != count_when_uniform) {
        if (block.bits.empty())
            block.bits.assign(length, !value);
        for (uint32_t i = begin; i < end; ++i) {
            block.count += uint32_t(value) - uint32_t(block.bits[i]);
            block.bits[i] = value;
        }
        if (block.count != count_when_uniform)
            return;
    }
    block = Block{.count = count_when_uniform};
}

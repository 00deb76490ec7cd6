/*
 * Keeps one row cell per channel as a double, whatever the channel's type. Each numeric store()
 * fits its number to that type first, and keep() then marks the channel as set and changed. Byte
 * blocks live in a buffer of their own and share only those marks.
 */
#include "logging/signals/output_channel.h"

#include "base/numeric.h"

#include <algorithm>
#include <cmath>

void OutputChannel::set_type(OutputValueType type, size_t block_size)
{
    type_ = type;
    value_ = converted(value_);
    block_.assign(type == OutputValueType::byte_block ? block_size : 0, 0);
}

void OutputChannel::store(int32_t value)
{
    // Integers keep their bits when the signedness differs: -1 becomes 4294967295 in an unsigned
    // channel, and 4294967295 becomes -1 in a signed one.
    if (type_ == OutputValueType::unsigned_integer)
        keep(static_cast<uint32_t>(value));
    else
        keep(converted(value));
}

void OutputChannel::store(uint32_t value)
{
    if (type_ == OutputValueType::signed_integer)
        keep(static_cast<int32_t>(value));
    else
        keep(converted(value));
}

void OutputChannel::store(double value)
{
    keep(converted(value));
}

void OutputChannel::store(std::span<const uint8_t> bytes)
{
    // With a block of 8 bytes, an input of 3 replaces the first three and leaves the other five as
    // they were; bytes beyond the block are dropped.
    std::copy_n(bytes.begin(), std::min(bytes.size(), block_.size()), block_.begin());
    keep(value_);
}

double OutputChannel::value_or(double fallback) const
{
    return set_ && !std::isnan(value_) ? value_ : converted(fallback);
}

double OutputChannel::converted(double value) const
{
    switch (type_) {
    case OutputValueType::signed_integer: return saturating_cast<int32_t>(value);
    case OutputValueType::unsigned_integer: return saturating_cast<uint32_t>(value);
    case OutputValueType::real: return value;
    case OutputValueType::byte_block: break;
    }
    return 0.0;
}

void OutputChannel::keep(double value)
{
    value_ = value;
    set_ = changed_ = true;
}

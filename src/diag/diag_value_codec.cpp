/*
 * Converts between the raw bytes of an ECU variable and signal values. The constructor picks the
 * coding and byte order and accepts only numeric codings of 1 to 64 bits. decode assembles a word,
 * cuts out the field, extends its sign and applies the conversion; encode goes the other way and
 * merges the field into the old word. For a partial field the caller must therefore have read the
 * present bytes into the buffer before encode.
 */
#include "diag/diag_value_codec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A shift by 64 would be undefined, hence the separate case. low_bits(12) is 0xfff.
uint64_t low_bits(int count)
{
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

bool fits_int32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

} // namespace

// An early return leaves coding_ unset. is_float and field_mask use it unchecked, so is_valid has
// to be tested before them.
DiagValueCodec::DiagValueCodec(const PhEntity& entity, PhByteOrder protocol_order)
{
    const PhCoding* coding = value_coding(entity);
    if (!coding || coding->bit_length < 1 || coding->bit_length > 64)
        return;
    switch (coding->base_type) {
    case PhBaseType::integer:
    case PhBaseType::uinteger: break;
    case PhBaseType::ieee32:
    case PhBaseType::ieee64:
        // The width and not the type's name decides the format later: either type with 32 bits is
        // handled as float, with 64 as double.
        if (coding->bit_length != 32 && coding->bit_length != 64)
            return;
        break;
    default: return;
    }
    coding_ = coding;
    byte_count_ = std::size_t(coding->bit_length + 7) / 8;
    // The entity's order goes before the protocol's; if both are undefined, the member keeps its
    // default.
    if (entity.byte_order != PhByteOrder::undefined)
        byte_order_ = entity.byte_order;
    else if (protocol_order != PhByteOrder::undefined)
        byte_order_ = protocol_order;
}

// The record layout's coding has precedence over the entity's own. DiagSetupFiles calls this too,
// so its files describe the coding used here.
const PhCoding* DiagValueCodec::value_coding(const PhEntity& entity)
{
    if (entity.record_layout && entity.record_layout->coding)
        return entity.record_layout->coding;
    return entity.coding;
}

bool DiagValueCodec::is_float() const
{
    return coding_->base_type == PhBaseType::ieee32 || coding_->base_type == PhBaseType::ieee64;
}

// Needs at least byte_count_ bytes, which the callers check. 0x12, 0x34 gives 0x1234 in big endian
// order and 0x3412 in little endian.
uint64_t DiagValueCodec::read_word(std::span<const uint8_t> bytes) const
{
    uint64_t word = 0;
    for (std::size_t index = 0; index < byte_count_; ++index) {
        const std::size_t position = is_big_endian() ? index : byte_count_ - 1 - index;
        word = word << 8 | bytes[position];
    }
    return word;
}

void DiagValueCodec::write_word(uint64_t word, std::span<uint8_t> bytes) const
{
    for (std::size_t index = 0; index < byte_count_; ++index) {
        const std::size_t position = is_big_endian() ? byte_count_ - 1 - index : index;
        bytes[position] = uint8_t(word >> (8 * index));
    }
}

// The mask applies to the field before it is shifted: length 8, mask 0x0f and shift 4 give 0xf0.
// The clamp keeps the shift defined for a 64-bit word.
uint64_t DiagValueCodec::field_mask() const
{
    uint64_t mask = low_bits(coding_->bit_length);
    if (coding_->bit_mask)
        mask &= uint32_t(coding_->bit_mask->to_int());
    const int shift = std::clamp(coding_->bit_shift, 0, 63);
    return mask << shift;
}

// True when the value's bytes also hold bits of something else: 4 bits at shift 4 give 0xf0
// against 0xff.
bool DiagValueCodec::is_partial() const
{
    return is_valid() && !is_float() && field_mask() != low_bits(int(8 * byte_count_));
}

ZelSignalValue DiagValueCodec::decode(std::span<const uint8_t> bytes, ZelTimestamp time) const
{
    if (!is_valid() || bytes.size() < byte_count_)
        return ZelSignalValue(0, time);
    const PhConversion* conversion = coding_->conversion;
    if (is_float()) {
        const uint64_t word = read_word(bytes);
        double raw = 0;
        if (byte_count_ == 4)
            raw = std::bit_cast<float>(uint32_t(word));
        else
            raw = std::bit_cast<double>(word);
        if (!conversion)
            return ZelSignalValue(raw, time);
        PhProperty physical;
        conversion->to_physical(PhProperty(raw), physical);
        return ZelSignalValue(physical.to_double(), time);
    }

    const int shift = std::clamp(coding_->bit_shift, 0, 63);
    uint64_t bits = read_word(bytes) >> shift & low_bits(coding_->bit_length);
    if (coding_->bit_mask)
        bits &= uint32_t(coding_->bit_mask->to_int());
    int64_t raw = int64_t(bits);
    // Sign extension: the 4-bit field 1110 has its top bit set, so all higher bits are set and the
    // result is -2. With 64 bits there is nothing to extend.
    const int top = coding_->bit_length - 1;
    if (coding_->base_type == PhBaseType::integer && coding_->bit_length < 64 && (bits >> top & 1))
        raw = int64_t(bits | ~low_bits(coding_->bit_length));

    // An unsigned 4000000000 does not fit an int32 and goes on as a double.
    const bool integral = fits_int32(raw);
    if (!conversion) {
        return integral ? ZelSignalValue(int32_t(raw), time) : ZelSignalValue(double(raw), time);
    }
    PhProperty physical;
    conversion->to_physical(integral ? PhProperty(int32_t(raw)) : PhProperty(double(raw)), physical);
    if (physical.is_int())
        return ZelSignalValue(physical.to_int(), time);
    return ZelSignalValue(physical.to_double(), time);
}

void DiagValueCodec::encode(const ZelSignalValue& value, std::span<uint8_t> bytes) const
{
    if (!is_valid() || bytes.size() < byte_count_)
        return;
    double factor = 1;
    double offset = 0;
    const bool linear = coding_->conversion && coding_->conversion->linear_coefficients(factor, offset) && factor != 0;
    if (is_float()) {
        const double raw = linear ? (value.to_double() - offset) / factor : value.to_double();
        const uint64_t word = byte_count_ == 4 ? std::bit_cast<uint32_t>(float(raw)) : std::bit_cast<uint64_t>(raw);
        write_word(word, bytes);
        return;
    }

    int64_t raw = 0;
    // The identity conversion is left out, so that integers do not pass through a double. Scaled
    // values are rounded: factor 0.5 and offset -40 turn 10 into (10 + 40) / 0.5 = 100.
    if (linear && !(factor == 1 && offset == 0)) {
        const double scaled = std::round((value.to_double() - offset) / factor);
        // The limits lie just within int64, since converting a larger double would be undefined;
        // NaN and infinity become 0.
        raw = std::isfinite(scaled) ? int64_t(std::clamp(scaled, -9.2e18, 9.2e18)) : 0;
    } else if (value.is_integer()) {
        raw = value.to_int();
    } else {
        // Without scaling the fraction is cut off, not rounded: 2.7 gives 2.
        raw =
            std::isfinite(value.to_double()) ? int64_t(std::clamp(std::trunc(value.to_double()), -9.2e18, 9.2e18)) : 0;
    }
    const int shift = std::clamp(coding_->bit_shift, 0, 63);
    const uint64_t mask = field_mask();
    const uint64_t old_word = is_partial() ? read_word(bytes) : 0;
    // With old byte 0xa5, mask 0xf0 and raw 3 at shift 4 the result is 0x05 | 0x30 = 0x35. Bits of
    // raw beyond the field are cut off, so 0x13 gives the same.
    write_word((old_word & ~mask) | (uint64_t(raw) << shift & mask), bytes);
}

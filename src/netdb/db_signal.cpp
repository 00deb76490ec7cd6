/*
 * Reads and writes the raw bits of one signal in a frame and tells listeners about new values.
 * BitField does the bit work for both byte orders, and read_bits() and write_bits() check the
 * bounds before it touches the data. Extraction then interprets the bits by value type, and
 * encoding goes the other way. For a multiplexed signal, notify_listeners() first checks that the
 * frame carries it. Values stay raw throughout: factor and offset only influence the conversion
 * kind.
 */
#include "netdb/db_signal.h"

#include "base/numeric.h"
#include "netdb/message.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

/// Bounds the walk up a chain of multiplexors, which a faulty file can close into a ring.
constexpr int max_multiplex_depth = 32;

/// The bytes that a signal touches, from its least significant one on.
struct BitField {
    // `start_bit` is the least significant bit in either byte order; Motorola signals continue
    // towards lower bytes. With start bit 12 and 12 bits, the walk begins at byte 1, shift 4, and
    // goes on to byte 0.
    ptrdiff_t first_byte;
    ptrdiff_t step;
    unsigned shift;
    unsigned bits;

    explicit BitField(const CANdbSignal& signal)
        : first_byte(signal.start_bit / 8), step(signal.motorola ? -1 : 1), shift(signal.start_bit % 8),
          bits(signal.bit_length)
    {
    }

    bool lies_within(size_t length) const
    {
        // Ruled out first, since with 0 bits `bits - 1` would wrap and mask() would shift by 64.
        if (bits == 0 || bits > CANdbSignal::max_bit_length)
            return false;
        // A Motorola signal can run out before byte 0: from byte 1, shift 4, 12 bits end in byte
        // 0, but 13 would need byte -1. The higher of the two end bytes must lie below `length`.
        const ptrdiff_t last_byte = first_byte + step * ptrdiff_t((shift + bits - 1) / 8);
        return last_byte >= 0 && size_t(std::max(first_byte, last_byte)) < length;
    }

    uint64_t mask() const { return ~uint64_t{0} >> (64 - bits); }

    uint64_t read(const uint8_t* data) const
    {
        const uint8_t* byte = data + first_byte;
        uint64_t value = *byte >> shift;
        // The first byte supplies 8 - shift bits, later ones 8 each. For bytes 12 34 (hex) and the
        // Motorola signal of 12 bits at bit 12, 3 comes from byte 1 and 120 from byte 0, together
        // 123. The mask removes bits beyond the signal.
        for (unsigned done = 8 - shift; done < bits; done += 8) {
            byte += step;
            value |= uint64_t{*byte} << done;
        }
        return value & mask();
    }

    void write(uint8_t* data, uint64_t value) const
    {
        uint8_t* byte = data + first_byte;
        // The mask moves along with the value, so neighbouring signals in the first and last byte
        // keep their bits.
        merge(*byte, value << shift, mask() << shift);
        for (unsigned done = 8 - shift; done < bits; done += 8) {
            byte += step;
            merge(*byte, value >> done, mask() >> done);
        }
    }

    // Moves the sign bit of the signal to bit 63 and back with an arithmetic shift: 13 in 4 bits
    // becomes -3.
    int64_t extend_sign(uint64_t value) const { return int64_t(value << (64 - bits)) >> (64 - bits); }

    static void merge(uint8_t& byte, uint64_t value, uint64_t mask) { byte = uint8_t((byte & ~mask) | (value & mask)); }
};

/// False when the signal does not lie wholly within the `length` bytes.
bool read_bits(const CANdbSignal& signal, const uint8_t* data, size_t length, uint64_t& bits)
{
    const BitField field(signal);
    if (!data || !field.lies_within(length))
        return false;
    bits = field.read(data);
    return true;
}

int write_bits(const CANdbSignal& signal, uint8_t* data, size_t length, uint64_t bits)
{
    const BitField field(signal);
    if (!data || !field.lies_within(length))
        return -1;
    field.write(data, bits);
    return 0;
}

/// The two's complement of the nearest whole number, held within what 64 bits can carry.
uint64_t round_to_bits(double value, bool is_signed)
{
    const double whole = std::round(value);
    // A negative number goes through the signed type even for an unsigned signal, so -1 becomes
    // all ones rather than 0.
    return is_signed || whole < 0 ? uint64_t(saturating_cast<int64_t>(whole)) : saturating_cast<uint64_t>(whole);
}

/// Converts a bit number to its place in the order of transmission (most significant bit first), and back.
int64_t mirror_in_byte(int64_t bit)
{
    // Bit numbers count upwards within a byte, while transmission runs from bit 7 to bit 0. The
    // same operation serves both ways.
    return bit ^ 7;
}

} // namespace

// For most significant bit 7 and 12 bits: 7 mirrors to 0, 11 places on is 11, which mirrors to 12.
// motorola_msb() takes 12 back to 7.
int64_t motorola_lsb(int64_t msb, uint32_t bit_length)
{
    return mirror_in_byte(mirror_in_byte(msb) + bit_length - 1);
}

int64_t motorola_msb(int64_t lsb, uint32_t bit_length)
{
    return mirror_in_byte(mirror_in_byte(lsb) - bit_length + 1);
}

void CANdbSignal::update_conversion_kind()
{
    const bool is_integer = value_type == CANdbValueType::signed_int || value_type == CANdbValueType::unsigned_int;
    // A negative offset, factor or minimum makes even an unsigned raw value signed here: factor 2
    // with offset -40 gives signed_int, whereas factor 0.5 gives real.
    const bool can_be_negative = value_type == CANdbValueType::signed_int || factor < 0 || offset < 0 || minimum < 0;
    if (!is_integer || factor != std::trunc(factor) || offset != std::trunc(offset))
        conversion_kind_ = CANdbConversionKind::real;
    else
        conversion_kind_ = can_be_negative ? CANdbConversionKind::signed_int : CANdbConversionKind::unsigned_int;
}

const std::string* CANdbSignal::value_text(int64_t raw) const
{
    const auto found = std::ranges::find(value_descriptions, raw, &CANdbValueDescription::raw);
    return found == value_descriptions.end() ? nullptr : &found->text;
}

int CANdbSignal::extract_unsigned(const uint8_t* data, size_t length, uint64_t& value) const
{
    // Stays 0 on failure, as read_bits() does not set its result then. The bits are returned
    // without sign extension or conversion from floating point.
    value = 0;
    return read_bits(*this, data, length, value) ? 0 : -1;
}

int CANdbSignal::extract_double(const uint8_t* data, size_t length, double& value) const
{
    CANdbRawValue raw;
    const int result = extract(data, length, raw);
    value = raw.real;
    return result;
}

int CANdbSignal::extract(const uint8_t* data, size_t length, CANdbRawValue& value) const
{
    value = {.is_real = is_real()};
    uint64_t bits = 0;
    if (!read_bits(*this, data, length, bits))
        return -1;

    if (value_type == CANdbValueType::float32) {
        value.real = std::bit_cast<float>(uint32_t(bits));
    } else if (value_type == CANdbValueType::float64) {
        value.real = std::bit_cast<double>(bits);
    } else if (value_type == CANdbValueType::signed_int) {
        value.integer = BitField(*this).extend_sign(bits);
        value.real = double(value.integer);
    } else {
        // Values from 2^63 on turn negative in `integer` but not in `real`: 64 set bits give -1
        // and about 1.8e19.
        value.integer = int64_t(bits);
        value.real = double(bits);
    }
    return 0;
}

int CANdbSignal::encode_int(uint8_t* data, size_t length, int64_t raw) const
{
    // For a real signal `raw` is a number, not a bit pattern: 3 is stored as 3.0.
    return is_real() ? encode_double(data, length, double(raw)) : write_bits(*this, data, length, uint64_t(raw));
}

int CANdbSignal::encode_double(uint8_t* data, size_t length, double raw) const
{
    // A floating-point pattern fits only its exact width, so other lengths are refused.
    if (value_type == CANdbValueType::float32)
        return bit_length == 32 ? write_bits(*this, data, length, std::bit_cast<uint32_t>(float(raw))) : -1;
    if (value_type == CANdbValueType::float64)
        return bit_length == 64 ? write_bits(*this, data, length, std::bit_cast<uint64_t>(raw)) : -1;
    // NaN has no nearest whole number. Floating-point signals have returned above and can carry
    // it.
    if (std::isnan(raw))
        return -1;
    return write_bits(*this, data, length, round_to_bits(raw, value_type == CANdbValueType::signed_int));
}

bool CANdbSignal::is_selected_by(uint64_t multiplexor_value) const
{
    // Ranges, where given, replace the single value. Both ends belong to a range: 3 to 5 selects
    // 3, 4 and 5.
    if (multiplex_ranges.empty())
        return multiplexor_value == uint64_t(multiplex_value);
    return std::ranges::any_of(multiplex_ranges, [multiplexor_value](const CANdbMultiplexRange& range) {
        return range.first <= multiplexor_value && multiplexor_value <= range.last;
    });
}

// Climbs from the signal through its multiplexors; each must hold a value that selects the one
// below. Whether the signal itself fits the data is left to extract().
bool CANdbSignal::is_present(const uint8_t* data, size_t length) const
{
    const CANdbSignal* signal = this;
    for (int depth = 0; depth < max_multiplex_depth; ++depth) {
        const CANdbSignal* selector = signal->extended_multiplexor;
        // An extended multiplexor takes precedence over the one of the message. A signal without a
        // message has no such fallback.
        if (!selector && signal->multiplex_value != not_multiplexed && message_)
            selector = message_->multiplexor();
        if (!selector)
            return true;

        uint64_t value = 0;
        // A multiplexor that does not fit into the data selects nothing.
        if (selector->extract_unsigned(data, length, value) != 0 || !signal->is_selected_by(value))
            return false;
        signal = selector;
    }
    return false;
}

void CANdbSignal::add_listener(Listener callback, const void* context)
{
    listeners_.push_back({std::move(callback), context});
}

// Removes every registration with this context, however many there are.
void CANdbSignal::remove_listeners(const void* context)
{
    std::erase_if(listeners_, [context](const Registration& entry) { return entry.context == context; });
}

void CANdbSignal::notify_listeners(const uint8_t* data, size_t length, int64_t time_us) const
{
    // Most signals have no multiplexor, and are present whenever they fit.
    const bool is_multiplexed = extended_multiplexor || (multiplex_value != not_multiplexed && message_);
    CANdbRawValue value;
    // Without a readable value no listener is called.
    if ((is_multiplexed && !is_present(data, length)) || extract(data, length, value) != 0)
        return;
    // The value is extracted once for all listeners. A callback must not add or remove listeners
    // of this signal, as the loop is walking through them.
    for (const Registration& entry : listeners_)
        entry.callback(value, time_us);
}

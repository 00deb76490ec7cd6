#pragma once

#include "base/signal_value.h"
#include "ecudesc/model/entity.h"

#include <cstdint>
#include <span>

/// How one ECU entity's value is stored: the coding, the resolved byte order and the number of bytes.
///
/// Integers and floats follow the byte order of the entity, else that of the protocol, else little endian. Integers
/// are taken in 64 bits: a raw value outside the signed 32-bit range becomes a double. Decoding and encoding allocate
/// nothing and may run on a bus thread.
class DiagValueCodec {
public:
    static constexpr std::size_t max_bytes = 8;

    /// Invalid unless the entity has a coding of a numeric base type and a bit length of 1 to 64.
    DiagValueCodec(const PhEntity& entity, PhByteOrder protocol_order);

    /// A characteristic's value is coded as its record layout says; a measurement by its own coding.
    static const PhCoding* value_coding(const PhEntity& entity);

    bool is_valid() const { return coding_ != nullptr; }
    /// The bytes to transfer.
    std::size_t byte_count() const { return byte_count_; }
    bool is_big_endian() const { return byte_order_ == PhByteOrder::big_endian; }

    /// The physical value of the bytes, which hold `byte_count` at least.
    ZelSignalValue decode(std::span<const uint8_t> bytes, ZelTimestamp time) const;

    /// True when the coding takes only some of the bits of its bytes, which must then be read before a write.
    bool is_partial() const;
    /// Turns a physical value into raw bytes. For a partial coding `bytes` holds the ECU's bytes, of which only the
    /// coding's bits change.
    void encode(const ZelSignalValue& value, std::span<uint8_t> bytes) const;

private:
    uint64_t read_word(std::span<const uint8_t> bytes) const;
    void write_word(uint64_t word, std::span<uint8_t> bytes) const;
    /// The bits of the word that the value occupies.
    uint64_t field_mask() const;
    bool is_float() const;

    const PhCoding* coding_ = nullptr;
    PhByteOrder byte_order_ = PhByteOrder::little_endian;
    std::size_t byte_count_ = 0;
};

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct CanFrame;

/// Adjacent bits of a 29-bit identifier.
struct CanIdField {
    int lowest_bit = 0;
    int bit_count = 0;

    constexpr uint32_t mask() const { return ((1U << bit_count) - 1) << lowest_bit; }
    constexpr uint32_t of(uint32_t id) const { return (id & mask()) >> lowest_bit; }
    /// The value in its place, less the bits that do not fit.
    constexpr uint32_t placed(uint32_t value) const { return (value << lowest_bit) & mask(); }

    /// Replaces the field in the frame's identifier and marks that as extended.
    void store(CanFrame& frame, uint32_t value) const;
    /// The field in hexadecimal, with as many digits as its largest value has.
    std::string text(uint32_t id) const;

    bool operator==(const CanIdField&) const = default;
};

struct CanNamedIdField {
    std::string_view name;
    CanIdField field;
};

/// Letter case and leading blanks of the name do not count.
std::optional<CanIdField> find_id_field(std::span<const CanNamedIdField> fields, std::string_view name);

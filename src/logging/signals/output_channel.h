#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

enum class OutputValueType { signed_integer, unsigned_integer, real, byte_block };

/// One column of a measurement file and its value in the row being built.
class OutputChannel {
public:
    QString name;
    QString unit;
    /// Physical value = raw value * factor + offset.
    double factor = 1.0;
    double offset = 0.0;
    /// The physical range; unknown while it is empty.
    double lower_bound = 0.0;
    double upper_bound = 0.0;
    /// A real channel that stands for integers of more than 32 bits; a text file shows all their digits.
    bool holds_integers = false;

    /// The name behind its last dot.
    QString short_name() const { return name.section('.', -1); }

    OutputValueType type() const { return type_; }
    void set_type(OutputValueType type, size_t block_size);

    /// Each converts to the channel's type. A byte block takes no numbers, and a number takes no bytes.
    void store(int32_t value);
    void store(uint32_t value);
    void store(double value);
    void store(std::span<const uint8_t> bytes);

    double to_double() const { return value_; }
    /// The value, or the fallback in the channel's type while there is none or it is not a number.
    double value_or(double fallback) const;
    std::span<const uint8_t> block() const { return block_; }
    double physical(double raw) const { return raw * factor + offset; }

    /// The channel has had a value since the recording began.
    bool is_set() const { return set_; }
    /// The channel has had a value since the last row.
    bool is_changed() const { return changed_; }
    void clear() { set_ = changed_ = false; }
    void clear_changed() { changed_ = false; }

private:
    double converted(double value) const;
    void keep(double value);

    OutputValueType type_ = OutputValueType::signed_integer;
    double value_ = 0.0; // holds every 32-bit integer exactly
    std::vector<uint8_t> block_;
    bool set_ = false;
    bool changed_ = false;
};

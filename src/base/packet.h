#pragma once

// A packet is one self-describing row, little-endian:
//
//    0  flags           1  version (1)     2  record length    4  length of the record before it
//    6  seconds        10  microseconds   14  counter
//   18  one slot a column: the value of a fixed column, or the 2-byte offset of a variable column's value (0: unset)
//   ..  the variable values, each a 2-byte length and the bytes

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The columns of the packets of one source. All are defined before the first packet is made.
class ZelPacketFormat {
public:
    enum class Type { none, integer, unsigned_integer, eight_bytes, text, bytes, utf8_text };

    struct Column {
        Type type = Type::none;
        std::string name;        ///< UTF-8
        std::string description; ///< UTF-8
        uint32_t maximum = 0;    ///< the size of a fixed value, or of the longest variable one
        uint32_t offset = 0;

        bool is_variable() const { return type >= Type::text; }
        bool operator==(const Column&) const = default;
    };

    static constexpr uint32_t header_size = 18;
    static constexpr uint32_t largest_packet = 65535;

    explicit ZelPacketFormat(int column_count);

    /// A negative size stands for the type's default. A column that does not exist, or whose slot would not fit into
    /// the largest packet, stays undefined.
    void define_column(int index, std::string name, std::string description, Type type, int size = -1);

    int column_count() const { return int(columns_.size()); }
    /// A column of type `none` for an index that does not exist.
    const Column& column(int index) const;
    uint32_t minimum_size() const { return minimum_size_; }
    uint32_t maximum_size() const { return maximum_size_; }

    bool operator==(const ZelPacketFormat&) const = default;

private:
    bool lay_out();

    std::vector<Column> columns_;
    uint32_t minimum_size_ = header_size;
    uint32_t maximum_size_ = header_size;
};

/// One packet, being filled by a producer or read by a display. Only the constructor allocates.
class ZelPacket {
public:
    enum Flag : uint8_t { has_time = 0x01, selected = 0x02, highlighted = 0x08, has_counter = 0x10 };

    /// The format outlives the packet.
    explicit ZelPacket(const ZelPacketFormat& format);

    /// Empties all columns and clears the flags.
    void reset();
    void set_flags(uint8_t flags);
    void set_time(uint32_t ms);
    void set_counter(uint32_t counter);
    void set_uint(int column, uint32_t value);
    /// These two cut the value to the column's maximum and to the room left in the packet.
    void set_string(int column, std::string_view text);
    void set_blob(int column, std::span<const uint8_t> bytes);

    const ZelPacketFormat& format() const { return *format_; }
    uint8_t flags() const;
    uint32_t time_ms() const;
    uint32_t counter() const;
    uint32_t uint_value(int column) const;
    /// The column's bytes as stored; a text includes its terminator.
    std::span<const uint8_t> field(int column) const;
    /// The column's text without the terminator.
    std::string_view text(int column) const;
    std::span<const uint8_t> record() const { return {data_.data(), size_}; }

private:
    friend class ZelPacketStore;

    /// Fills in the two lengths of the header.
    void seal(uint16_t previous_length);
    std::span<uint8_t> reserve_value(int column, std::size_t length);
    std::size_t room_for(int column) const;

    const ZelPacketFormat* format_;
    std::vector<uint8_t> data_;
    std::size_t size_ = 0;
};

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

/// The memory of a script: its globals from address 0 on, and above them the locals of the running functions. New
/// bytes are zero. Values are little-endian and need no alignment. No accessor leaves the segment.
class DataSegment {
public:
    static constexpr uint32_t max_data_size = 1u << 30;
    static constexpr uint32_t local_storage_size = 65536;

    /// The next free address. The compiler sets it back at the end of a block.
    uint32_t data_level() const { return level_; }
    void set_data_level(uint32_t level);
    /// The highest level ever reached.
    uint32_t data_high_water() const { return high_water_; }
    /// Raises the level; false, and no change, if it would exceed `max_data_size`.
    bool reserve_data(uint64_t size);
    void align_data(uint32_t alignment = 4);
    /// Reserves storage above the high-water level, which no block shares, and gives its address.
    std::optional<uint32_t> reserve_lasting_data(uint64_t size, uint32_t alignment = 4);

    void clear_data_segment();

    /// The `size` bytes at `address`, or none if they do not all lie in the segment. Valid until the next reservation.
    std::span<uint8_t> data_bytes(uint32_t address, size_t size);
    /// Those of them that do.
    std::span<uint8_t> data_bytes_up_to(uint32_t address, size_t size);
    /// The text at `address`, up to its terminator or `max_length` characters.
    std::string_view data_read_text(uint32_t address, size_t max_length);

    // Outside the segment, a read gives 0 and a write gives false.
    uint8_t data_read_byte(uint32_t address);
    int32_t data_read_int(uint32_t address);
    double data_read_double(uint32_t address);
    bool data_write_byte(uint32_t address, uint8_t value);
    bool data_write_int(uint32_t address, int32_t value);
    bool data_write_double(uint32_t address, double value);
    bool data_write_bytes(uint32_t address, std::span<const uint8_t> bytes);

protected:
    /// The whole segment. Memory is claimed here, at first use, so that a failing compile never pays for it.
    std::span<uint8_t> segment();

private:
    template <typename T>
    T read(uint32_t address);
    template <typename T>
    bool write(uint32_t address, T value);

    std::vector<uint8_t> bytes_;
    uint32_t level_ = 0;
    uint32_t high_water_ = 0;
};

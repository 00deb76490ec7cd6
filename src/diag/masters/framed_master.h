#pragma once

#include "diag/masters/ecu_master.h"

#include <cstdint>
#include <span>
#include <vector>

/// A master that builds each command byte by byte into one buffer: room for a header, which the protocol fills in
/// when it sends, then the command. Bytes beyond the buffer are dropped. WORD and DWORD parameters follow the ECU's
/// byte order.
class FramedMaster : public EcuMaster {
public:
    uint32_t byte_order() const { return byte_order_; }
    /// 0 Intel, anything else Motorola.
    void set_byte_order(uint32_t order) { byte_order_ = order ? 1 : 0; }

protected:
    /// `capacity` bytes, the header's included.
    explicit FramedMaster(std::size_t capacity) : command_(capacity) {}

    /// Clears the buffer and starts an empty command behind `header` bytes.
    void start_command(std::size_t header);
    void put_byte(uint32_t value);
    void put_word(uint32_t value);
    void put_dword(uint32_t value);

    /// Bytes of the command behind the header.
    std::size_t command_length() const { return length_; }
    /// The header and the command, for the protocol to fill in the header.
    std::span<uint8_t> command_packet() { return std::span(command_).first(header_ + length_); }
    /// The command's first byte, its code; 0 before there is one.
    uint8_t command_code() const { return length_ != 0 ? command_[header_] : 0; }

private:
    std::vector<uint8_t> command_;
    std::size_t header_ = 0;
    std::size_t length_ = 0;
    uint32_t byte_order_ = 0;
};

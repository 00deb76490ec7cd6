#include "diag/masters/framed_master.h"

#include <algorithm>

void FramedMaster::start_command(std::size_t header)
{
    std::fill(command_.begin(), command_.end(), uint8_t(0));
    header_ = std::min(header, command_.size());
    length_ = 0;
}

void FramedMaster::put_byte(uint32_t value)
{
    if (header_ + length_ < command_.size())
        command_[header_ + length_++] = static_cast<uint8_t>(value);
}

void FramedMaster::put_word(uint32_t value)
{
    const bool motorola = byte_order_ != 0;
    put_byte(motorola ? value >> 8 : value);
    put_byte(motorola ? value : value >> 8);
}

void FramedMaster::put_dword(uint32_t value)
{
    if (byte_order_ != 0) {
        put_word(value >> 16);
        put_word(value);
    } else {
        put_word(value);
        put_word(value >> 16);
    }
}

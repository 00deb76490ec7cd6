#pragma once

#include "netdb/lin_network.h"

#include <span>

/// The inverted sum with carry over the data and, for the enhanced checksum, the protected identifier.
constexpr uint8_t lin_checksum(uint32_t id, std::span<const uint8_t> data, bool enhanced)
{
    unsigned sum = enhanced ? lin_protected_id(id) : 0;
    for (const uint8_t byte : data) {
        sum += byte;
        if (sum > 0xff)
            sum -= 0xff;
    }
    return uint8_t(~sum);
}

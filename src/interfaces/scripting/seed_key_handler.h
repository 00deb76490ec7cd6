#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/// Computes the key with which an ECU is unlocked from the seed that it sent.
class SeedKeyHandler {
public:
    struct Result {
        int status = 0;        ///< The algorithm's own result code.
        size_t key_length = 0; ///< Never more than the key buffer holds.
    };

    virtual ~SeedKeyHandler() = default;

    virtual Result compute_key(std::span<const uint8_t> seed, std::span<uint8_t> key) = 0;
};

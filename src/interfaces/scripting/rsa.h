#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

/// Raw RSA: one modular exponentiation of a block, without padding. Encrypting and decrypting differ only in the
/// exponent that is loaded.
class ZelRsa {
public:
    explicit ZelRsa(size_t key_bits);
    ~ZelRsa();

    size_t block_size() const;

    /// Takes both numbers as hexadecimal text. False, and no key afterwards, for other text, for a modulus below 1 or
    /// longer than the key size, and for a negative exponent.
    bool load_key(std::string_view modulus, std::string_view exponent);

    /// Raises the big-endian `input` to the exponent and writes the result as one big-endian block; the two buffers
    /// may overlap. False without a key, or when `output` is not one block.
    bool exponentiate(std::span<const uint8_t> input, std::span<uint8_t> output) const;

private:
    struct Key;

    size_t key_bits_;
    std::unique_ptr<Key> key_;
};

#include "interfaces/scripting/rsa.h"

#include <gmp.h>

#include <algorithm>
#include <string>

namespace {

/// An owned GMP integer.
class BigNumber {
public:
    BigNumber() { mpz_init(value_); }
    ~BigNumber() { mpz_clear(value_); }
    BigNumber(const BigNumber&) = delete;
    BigNumber& operator=(const BigNumber&) = delete;

    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

    int sign() const { return mpz_sgn(value_); }
    size_t bit_count() const { return sign() == 0 ? 0 : mpz_sizeinbase(value_, 2); }

    bool read_hex(std::string_view text) { return mpz_set_str(value_, std::string(text).c_str(), 16) == 0; }

    void read_big_endian(std::span<const uint8_t> bytes)
    {
        mpz_import(value_, bytes.size(), most_significant_first, 1, most_significant_first, 0, bytes.data());
    }

    /// Fills the front with zeros. The number must fit.
    void write_big_endian(std::span<uint8_t> bytes) const
    {
        std::ranges::fill(bytes, 0);
        const auto used = bytes.last((bit_count() + 7) / 8);
        mpz_export(used.data(), nullptr, most_significant_first, 1, most_significant_first, 0, value_);
    }

private:
    static constexpr int most_significant_first = 1;

    mpz_t value_;
};

} // namespace

struct ZelRsa::Key {
    BigNumber modulus;
    BigNumber exponent;
};

ZelRsa::ZelRsa(size_t key_bits) : key_bits_(key_bits) {}

ZelRsa::~ZelRsa() = default;

size_t ZelRsa::block_size() const
{
    return (key_bits_ + 7) / 8;
}

bool ZelRsa::load_key(std::string_view modulus, std::string_view exponent)
{
    key_.reset();
    auto key = std::make_unique<Key>();
    if (!key->modulus.read_hex(modulus) || !key->exponent.read_hex(exponent))
        return false;
    if (key->modulus.sign() <= 0 || key->modulus.bit_count() > key_bits_ || key->exponent.sign() < 0)
        return false;
    key_ = std::move(key);
    return true;
}

bool ZelRsa::exponentiate(std::span<const uint8_t> input, std::span<uint8_t> output) const
{
    if (!key_ || output.size() != block_size())
        return false;
    BigNumber number;
    number.read_big_endian(input);
    mpz_powm(number.get(), number.get(), key_->exponent.get(), key_->modulus.get());
    number.write_big_endian(output);
    return true;
}

#include "script/library/builtins.h"
#include "script/machine/script_arithmetic.h"

#include <bit>
#include <cmath>
#include <ctime>
#include <mutex>
#include <random>

namespace {

/// The generator that all scripts share.
class RandomSource {
public:
    void seed(uint32_t value)
    {
        const std::scoped_lock lock(mutex_);
        engine_.seed(value);
    }

    /// The product of three values of 15 bits, wrapped around to an int.
    int32_t next_product()
    {
        const std::scoped_lock lock(mutex_);
        int32_t product = 1;
        for (int factor = 0; factor < 3; ++factor)
            product = script_multiply(product, static_cast<int32_t>(engine_() >> 16));
        return product;
    }

private:
    std::mutex mutex_;
    std::minstd_rand engine_; // gives 31 bits
};

RandomSource& random_source()
{
    static RandomSource source;
    return source;
}

ScriptNative double_function(double (*function)(double))
{
    return [function](ScriptCall& call) { call.return_double(function(call.get_double(0))); };
}

ScriptNative int_function(int32_t (*function)(double))
{
    return [function](ScriptCall& call) { call.return_int(function(call.get_double(0))); };
}

int32_t round_half_up(double x)
{
    const double below = std::floor(x);
    return script_to_int(x - below < 0.5 ? below : std::ceil(x));
}

void random_number(ScriptCall& call)
{
    const int32_t limit = call.get_int(0);
    call.return_int(limit == 0 ? 0 : script_remainder(random_source().next_product(), limit));
}

void double_to_ieee32(ScriptCall& call)
{
    call.write_int(1, std::bit_cast<int32_t>(static_cast<float>(call.get_double(0))));
}

void double_to_ieee64(ScriptCall& call)
{
    const auto bits = std::bit_cast<uint64_t>(call.get_double(0));
    call.write_int(1, static_cast<int32_t>(bits));
    call.write_int(2, static_cast<int32_t>(bits >> 32));
}

void ieee32_to_double(ScriptCall& call)
{
    call.return_double(std::bit_cast<float>(call.read_int(0)));
}

} // namespace

ScriptNativeTable math_builtins()
{
    return {
        {"sin", double_function([](double x) { return std::sin(x); })},
        {"cos", double_function([](double x) { return std::cos(x); })},
        {"tan", double_function([](double x) { return std::tan(x); })},
        {"asin", double_function([](double x) { return std::asin(x); })},
        {"acos", double_function([](double x) { return std::acos(x); })},
        {"atan", double_function([](double x) { return std::atan(x); })},
        {"abs", double_function([](double x) { return x < 0.0 ? -x : x; })},
        {"sqrt", double_function([](double x) { return std::sqrt(x); })},
        {"exp", double_function([](double x) { return std::exp(x); })},
        {"log10", double_function([](double x) { return std::log10(x); })},
        {"log", double_function([](double x) { return std::log(x); })},
        {"sign", int_function(script_sign)},
        {"is_negative", int_function([](double x) { return int32_t{x < 0.0}; })},
        {"is_positive", int_function([](double x) { return int32_t{x >= 0.0}; })},
        {"floor", int_function([](double x) { return script_to_int(std::floor(x)); })},
        {"ceil", int_function([](double x) { return script_to_int(std::ceil(x)); })},
        {"round", int_function(round_half_up)},
        {"random", random_number},
        {"randomize", [](ScriptCall&) { random_source().seed(static_cast<uint32_t>(std::time(nullptr))); }},
        {"convertDoubleToIEEE32", double_to_ieee32},
        {"convertDoubleToIEEE64", double_to_ieee64},
        {"convertIEEE32ToDouble", ieee32_to_double},
    };
}

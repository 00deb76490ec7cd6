// GCC reports coverage by a call in each basic block, while libFuzzer wants an array of counters and refuses those
// calls. The linker therefore sends them here, where each calling place counts in a slot chosen by its address.

#include "coverage.h"

#include <cstdint>
#include <iterator>

extern "C" void __sanitizer_cov_8bit_counters_init(uint8_t* begin, uint8_t* end);

namespace {

constexpr int slot_bits = 16;
constexpr uint64_t golden_ratio = 0x9e3779b97f4a7c15;

uint8_t counters[1 << slot_bits];

} // namespace

void register_coverage_counters()
{
    __sanitizer_cov_8bit_counters_init(std::begin(counters), std::end(counters));
}

extern "C" [[gnu::no_sanitize("address", "undefined")]] void __wrap___sanitizer_cov_trace_pc()
{
    const auto place = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    ++counters[(place * golden_ratio) >> (64 - slot_bits)];
}

// GCC also reports comparisons of floating-point numbers, for which libFuzzer has no use.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

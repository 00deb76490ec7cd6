#pragma once

#include <cstddef>

namespace test_support {

/// How often the calling thread has used `operator new`. Compare two readings to show that a path allocates nothing.
std::size_t allocation_count();
/// False under the sanitizers, which bring their own `operator new`: then the count stays 0.
bool allocations_are_counted();

} // namespace test_support

#pragma once

#include <cstddef>

namespace test_support {

/// How often the calling thread has used `operator new`. Compare two readings to show that a path allocates nothing.
std::size_t allocation_count();

} // namespace test_support

#pragma once

#include <cstddef>

namespace platform {

/// Makes about `bytes` of the heap that the next small allocations of this thread will take resident, in one call to
/// the system rather than a page fault for each page as it is first written. For a reader that is about to build that
/// much; memory that it does not take stays resident, free for later allocations.
void prepare_heap(std::size_t bytes);

} // namespace platform

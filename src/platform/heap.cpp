#include "platform/heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {
namespace {

// The C library takes small blocks from the top of its heap, which it grows as needed, and maps larger ones on their
// own. A block it has mapped, once freed, raises the size from which it maps blocks to that block's size and the free
// top that it keeps to twice as much. One such block, freed at first, lets the blocks prepared here come from the heap
// and stay there once they are freed.
constexpr std::size_t mapped_block_size = 2 << 20;
constexpr std::size_t max_prepared_block = mapped_block_size / 2;

std::size_t page_size()
{
    static const auto size = std::size_t(sysconf(_SC_PAGESIZE));
    return size;
}

void raise_mapping_threshold()
{
    // Through a volatile pointer, which keeps the compiler from leaving out the pair of calls.
    void* volatile block = std::malloc(mapped_block_size);
    std::free(block);
}

} // namespace

void prepare_heap(std::size_t bytes)
{
    static const bool raised = (raise_mapping_threshold(), true);
    (void)raised;
    bytes = std::min(bytes, max_prepared_block);
    if (bytes < page_size())
        return;
    // Taken from the top, made resident and given back to the top, where the next allocations find it.
    void* block = std::malloc(bytes);
    if (!block)
        return;
    void* pages = block;
    std::size_t length = bytes;
    // Kernels before 5.14 refuse the advice: their pages still come as they are written.
    if (std::align(page_size(), page_size(), pages, length))
        madvise(pages, length / page_size() * page_size(), MADV_POPULATE_WRITE);
    std::free(block);
}

} // namespace platform

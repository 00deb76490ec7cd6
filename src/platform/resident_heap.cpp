#include "platform/resident_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

/// Small enough that the heap serves it from its own pages rather than from a mapping of its own.
constexpr std::size_t piece_size = 64 * 1024;
/// What a heap may put between two pieces that it hands out one after the other.
constexpr std::uintptr_t most_bookkeeping = 64;

std::uintptr_t page_size()
{
    static const auto size = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

/// A huge page of the processor, where the system backs memory with them on request.
constexpr std::uintptr_t huge_page_size = 2 * 1024 * 1024;
#ifdef MADV_COLLAPSE
constexpr int collapse_advice = MADV_COLLAPSE;
#else
constexpr int collapse_advice = 25; ///< the system's number for it, which older systems refuse
#endif

std::uintptr_t round_up(std::uintptr_t address, std::uintptr_t step)
{
    return (address + step - 1) & ~(step - 1);
}

/// The end of the memory that the heap has taken from the system so far; asking for it costs no call to the system.
char* heap_end()
{
    void* const end = sbrk(0);
    return end == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(end);
}

} // namespace

bool make_resident([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t begin = round_up(reinterpret_cast<std::uintptr_t>(start), page_size());
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page_size() - 1);
    if (begin >= end)
        return true;
    // All of it is made resident anyway, so what lies on whole huge pages may as well take them: one fault then stands
    // for hundreds.
    const std::uintptr_t huge_begin = round_up(begin, huge_page_size);
    const std::uintptr_t huge_end = end & ~(huge_page_size - 1);
    if (huge_begin < huge_end) {
        void* huge = reinterpret_cast<void*>(huge_begin);
        madvise(huge, huge_end - huge_begin, MADV_HUGEPAGE);
        // Small pages that are there already, such as a heap's bookkeeping, would keep a fault from putting a huge page
        // in their place.
        madvise(huge, huge_end - huge_begin, collapse_advice);
    }
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

ResidentHeapReserve::ResidentHeapReserve(std::size_t bytes)
{
    if (bytes < 2 * piece_size)
        return;
    std::vector<std::uintptr_t> pieces;
    pieces.reserve(bytes / piece_size + 1);
    for (std::size_t taken = 0; taken <= bytes; taken += piece_size) {
        void* piece = std::malloc(piece_size);
        if (!piece)
            break;
        pieces.push_back(reinterpret_cast<std::uintptr_t>(piece));
    }
    if (pieces.empty())
        return;
    std::ranges::sort(pieces);
    // The piece at the highest address stays taken and untouched: freeing it would let the heap shrink by all the
    // others that lie below it.
    guard_ = reinterpret_cast<void*>(pieces.back());
    pieces.pop_back();
    // Pieces that lie side by side are made resident together, with the bookkeeping between them.
    for (std::size_t first = 0; first < pieces.size();) {
        std::size_t last = first;
        while (last + 1 < pieces.size() && pieces[last + 1] - (pieces[last] + piece_size) <= most_bookkeeping)
            ++last;
        make_resident(reinterpret_cast<void*>(pieces[first]), pieces[last] + piece_size - pieces[first]);
        first = last + 1;
    }
    for (const std::uintptr_t piece : pieces)
        std::free(reinterpret_cast<void*>(piece));
    resident_end_ = heap_end();
}

void ResidentHeapReserve::keep_up()
{
    char* const end = heap_end();
    if (!resident_end_ || !end)
        return;
    // What the heap gave back to the system comes back as new pages when it grows again.
    if (end <= resident_end_) {
        resident_end_ = end;
        return;
    }
    // The heap grows by more than it hands out at once: what lies beyond its latest piece would each fault in turn.
    make_resident(resident_end_, std::size_t(end - resident_end_));
    resident_end_ = end;
}

ResidentHeapReserve::~ResidentHeapReserve()
{
    std::free(guard_);
}

} // namespace platform

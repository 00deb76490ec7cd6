#pragma once

#include <cstddef>

namespace platform {

/// Makes the whole pages of memory within `bytes` from `start` resident and writable in one call to the system, on huge
/// pages where whole ones fit. For memory that is about to be written all over; false where the system cannot do it.
bool make_resident(void* start, std::size_t bytes);

/// Makes about `bytes` of free heap resident in one step, for a task that is about to allocate that much in many small
/// pieces: the system then fills the pages in one call instead of taking a page fault as each is first touched.
///
/// While it lives, the memory stays with the heap; what the task has not used by then may go back to the system once
/// it is destroyed. Where the heap or the system does not allow it, nothing happens.
class ResidentHeapReserve {
public:
    explicit ResidentHeapReserve(std::size_t bytes);
    ResidentHeapReserve(const ResidentHeapReserve&) = delete;
    ResidentHeapReserve& operator=(const ResidentHeapReserve&) = delete;
    ~ResidentHeapReserve();

    /// Makes resident at once what the heap has taken from the system since the last call, before the task touches it
    /// page by page. Cheap when the heap has not grown, so it may be called often.
    void keep_up();

private:
    /// Where the heap's memory from the system ended when it was last made resident; null where that is not known.
    char* resident_end_ = nullptr;
    /// The last piece taken from the heap, held so that the heap does not give the free pieces before it back at once.
    void* guard_ = nullptr;
};

} // namespace platform

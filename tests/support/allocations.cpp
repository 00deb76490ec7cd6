/*
 * Counts allocations per thread by replacing the global operator new, with matching deletes that
 * hand the memory to free.
 */
#include "support/allocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t count = 0;
}

std::size_t test_support::allocation_count()
{
    return count;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

bool test_support::allocations_are_counted()
{
    return true;
}

// The library's default array form calls this one, so `new T[n]` is counted too.
void* operator new(std::size_t size)
{
    ++count;
    if (void* memory = std::malloc(size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

#else

bool test_support::allocations_are_counted()
{
    return false;
}

#endif

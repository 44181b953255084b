// Replaces the global operator new of the test binary.  Kept in a file of
// its own so that the compiler never sees new and delete paired inline.

#include <cstdlib>
#include <new>

#include "failing_new.h"

namespace {
long allocationsBeforeFailure = -1; // -1: disarmed
} // namespace

void failAllocation(long n)
{
    allocationsBeforeFailure = n - 1;
}

bool allocationFailed()
{
    return allocationsBeforeFailure == -1;
}

void *operator new(std::size_t size)
{
    if (allocationsBeforeFailure == 0) {
        allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0) {
        --allocationsBeforeFailure;
    }
    if (void *p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

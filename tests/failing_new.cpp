// Replaces the global operator new of the test binary.  Kept in a file of
// its own so that the compiler never sees this new and the standard delete
// paired inline, which GCC's -Wmismatched-new-delete would report.

#include <cstdlib>
#include <new>

#include "failing_new.h"

namespace {
long allocationsBeforeFailure = -1; // -1: disarmed
Failure failure = Failure::CallsNewHandler;

// Counts one allocation and says whether it is the armed one.
bool armedFailure()
{
    if (allocationsBeforeFailure < 0) {
        return false;
    }
    return allocationsBeforeFailure-- == 0;
}
} // namespace

void failAllocation(long n, Failure how)
{
    allocationsBeforeFailure = n - 1;
    failure = how;
}

void *operator new(std::size_t size)
{
    bool fail = armedFailure();
    for (;;) {
        // NOLINTNEXTLINE(misc-const-correctness): p is returned, as operator new's void *
        if (void *p = fail ? nullptr : std::malloc(size == 0 ? 1 : size)) {
            return p;
        }
        if (failure == Failure::Throws) {
            throw std::bad_alloc();
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            std::abort();
        }
        handler();
        fail = false;
    }
}

// The nothrow forms are replaced too, though nothing here arms them: a
// block from the C++ library's own nothrow new would otherwise come back
// through the delete below, which valgrind reports as mismatched.
// GoogleTest's stable sort of its cases takes such a block.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

// Global allocation that can be made to fail, for out-of-memory tests.
#ifndef WORDLIST_TESTS_FAILING_NEW_H
#define WORDLIST_TESTS_FAILING_NEW_H

#include <cstdint>

// How an armed allocation fails.
enum class Failure : std::uint8_t {
    // As the standard operator new does when the allocator fails: it calls
    // the new-handler. With none installed it aborts, as the runtime does
    // when there is no memory left even for the exception, so that a
    // program that installs no handler is seen to fail.
    CallsNewHandler,
    // As a replacement might: it throws without calling the new-handler.
    Throws,
};

// With n > 0, the nth allocation from now on fails, once; with n == 0, no
// allocation fails.
void failAllocation(long n, Failure how);

#endif

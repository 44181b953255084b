// Global allocation that can be made to fail, for out-of-memory tests.
#ifndef WORDLIST_TESTS_FAILING_NEW_H
#define WORDLIST_TESTS_FAILING_NEW_H

// With n > 0, the nth allocation from now on throws std::bad_alloc, once;
// with n == 0, no allocation fails.
void failAllocation(long n);

// Whether the failure armed by failAllocation has happened.
bool allocationFailed();

#endif

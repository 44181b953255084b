// The end of both test binaries' main.
#ifndef WORDLIST_TESTS_RUN_ALL_H
#define WORDLIST_TESTS_RUN_ALL_H

#include <cstdint>

// Whether a binary has death tests, whose child's standard error
// GoogleTest keeps in a file of its own, in a directory of its choosing.
enum class DeathTests : std::uint8_t { None, Some };

// The exit status of a test binary whose harness failed before or outside
// any case, which meson test reports as ERROR, apart from a case's FAIL
// and a skip's 77.
constexpr int kHarnessError = 99;

// Runs the cases GoogleTest selected, as RUN_ALL_TESTS does, and fails
// when it ran none: a filter or a shard that matches nothing, a repeat
// count of 0, a listing of the cases or GoogleTest's help would otherwise
// pass without testing anything. Before any case, it ends with
// kHarnessError when WORDLIST_TESTS_STRICT holds anything but 1, 0 or
// nothing, or when no scratch file can be written (nor, with death tests,
// GoogleTest's file), which would make every case that writes one blame
// the program.
// name is the binary's, for the messages. Returns 77, which meson test
// reports as a skip, when every case it ran was skipped.
int runAllTests(const char *name, DeathTests deathTests);

// A case that points standard descriptor fd at the scratch file scratchFd,
// keeping the real one as realFd, says so here, so that a crash meanwhile
// still reaches the real descriptor: what was captured, then the crash
// notice and the sanitizer's report. endCapture(fd) before putting it back.
struct CapturedFd {
    int fd, realFd, scratchFd;
};
void beginCapture(const CapturedFd &capture);
void endCapture(int fd);

// Whether a case that cannot run here fails rather than being skipped:
// WORDLIST_TESTS_STRICT=1 in the environment.
bool strict();

#endif

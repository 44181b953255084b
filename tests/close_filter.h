// The close filter: a seccomp program under which close(1) fails with a
// chosen error and leaves the descriptor open, while every other system
// call goes through. It stands for a file system that reports a lost write
// only when the file is closed. It matches close in every ABI the machine
// may run beside the tests' own, so that the program under test may be of
// any of them.
#ifndef WORDLIST_TESTS_CLOSE_FILTER_H
#define WORDLIST_TESTS_CLOSE_FILTER_H

#include <optional>
#include <string>
#include <vector>

#include <linux/filter.h>

class CloseFilter {
public:
    // The program for close(1) failing with err. It allocates: make it
    // before a fork whose child is to install it.
    explicit CloseFilter(int err);

    // Installs the filter in this process, for good; async-signal-safe, so
    // that a child may call it between fork and exec, as the probe of
    // whether it can be installed at all does. Returns the step that
    // failed, with errno set, or nullptr.
    const char *install();

private:
    std::vector<sock_filter> program_;
};

// Why the filter cannot match the system calls of the file executable,
// or nothing when it can.
std::optional<std::string> whyCloseFilterMisses(const std::string &executable);

#endif

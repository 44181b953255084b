// The close filter: a seccomp program under which close(1) fails with a
// chosen error and leaves the descriptor open, while every other system
// call goes through. It stands for a file system that reports a lost write
// only when the file is closed. libseccomp writes it, for the tests' own
// ABI and every other that it can add beside that one, so that the program
// under test may be of any ABI the machine runs.
#ifndef WORDLIST_TESTS_CLOSE_FILTER_H
#define WORDLIST_TESTS_CLOSE_FILTER_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <linux/filter.h>

// A step that failed, with its errno; and, where it was tried only because
// another had failed, that one too. No step: nothing failed.
struct FailedStep {
    const char *step = nullptr;
    int error = 0;
    const char *after = nullptr;
    int afterError = 0;
};

// "STEP failed: REASON", after the step that led to it.
std::string describe(const FailedStep &failed);

class CloseFilter {
public:
    // The program for close(1) failing with err. It allocates: make it
    // before a fork whose child is to install it.
    explicit CloseFilter(int err);

    // Why the filter could not be made (the libseccomp call that failed
    // and its reason, or libseccomp missing at setup), or "" when it was.
    const std::string &failure() const { return failure_; }

    // Why the filter cannot match the system calls that the file
    // executable makes when the kernel runs it, as a predicate ("is an ELF
    // executable for s390x, which ..."), or nothing when it can. The kernel
    // hands some files to an interpreter, whose calls are then the ones
    // made: that of a binfmt_misc handler that the file matches, else that
    // of its #! line; an ELF file of no handler's makes its own, of the ABI
    // its header gives. A file that cannot be read is named as that.
    std::optional<std::string> whyMisses(const std::string &executable) const;

    // Where whyMisses reads binfmt_misc's handlers: /proc/sys/fs/binfmt_misc
    // unless a test gives its own.
    void readHandlersIn(std::string dir) { binfmtMisc_ = std::move(dir); }

    // Installs the filter in this process, for good; async-signal-safe, so
    // that a child may call it between fork and exec. Returns the step that
    // failed, if one did.
    FailedStep install();

private:
    CloseFilter() = default;
    // Writes the program, noting on progress_ (when it is a descriptor)
    // each call that may make a system call, before it makes it.
    void make(int err);
    // Why making the filter kills the process that tries (a seccomp filter
    // around these tests may kill on a call made there), tried once, in a
    // child; or "".
    static std::string whyMakingKills(int err);

    // binfmt_misc's handlers, read once for a whyMisses.
    struct Handlers;
    std::optional<std::string> whyMissesAt(const std::string &file, const Handlers &handlers,
                                           int depth) const;
    // Why the filter cannot match the calls of an ELF executable whose
    // first size bytes are at header, as whyMisses says it.
    std::optional<std::string> whyElfMisses(const unsigned char *header, std::size_t size) const;

    std::string failure_;
    std::shared_ptr<void> context_;    // libseccomp's, asked which ABIs it covers
    std::vector<std::string> covered_; // their names, this machine's first
    std::vector<sock_filter> program_;
    int progress_ = -1;
    std::string binfmtMisc_ = "/proc/sys/fs/binfmt_misc";
};

#endif

// The process tests' harness: runs the executable under test as a child
// process with its standard descriptors, environment, working directory and
// signals set up per case, and collects what it wrote and how it ended.
#ifndef WORDLIST_TESTS_PROCESS_H
#define WORDLIST_TESTS_PROCESS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_all.h"

// What the child's standard input is.
enum class In : std::uint8_t { Inherit, Closed, OpenPipe, Terminal };

// What the child's standard output is. Socket is a SOCK_SEQPACKET socket,
// which keeps the boundaries of the child's writes; Terminal a
// pseudo-terminal, which turns a line feed into the terminal's line ending.
enum class Out : std::uint8_t { Pipe, Socket, File, Terminal, DevFull, Closed, PipeWithoutReader };

enum class Sigpipe : std::uint8_t { Default, Ignored };

struct Invocation {
    std::vector<std::string> args;
    std::optional<std::vector<std::string>> env; // the test's own when unset
    const char *cwd = nullptr;
    In in = In::Inherit;
    Out out = Out::Pipe;
    Sigpipe sigpipe = Sigpipe::Default;
    int closeStdoutError = 0; // when set, close(1) fails with it and closes nothing
};

struct Result {
    std::string harnessError; // when set, the harness failed, and this says how
    bool hung = false;
    int waitStatus = 0;
    std::string out;
    std::vector<std::string> outWrites; // out as the child wrote it, one write each (Socket)
    std::string err;
    std::vector<std::string> errWrites; // err as the child wrote it, one write each
};

// Runs the executable under test, the one WORDLIST names, collecting its output until it ends or a
// deadline passes; a hung child is killed and the result marked.
Result run(const Invocation &inv);

// How the run ended, as a sentence: "exited 0", "killed by SIGPIPE", or
// what kept it from running at all.
std::string howItEnded(const Result &r);
std::string exited(int status);
std::string killedBy(int signal);

// Why this machine cannot give inv what it needs, so that its case must be
// skipped, or nothing when it can: close(1) made to fail in the program, a
// standard descriptor that stays closed, a pseudo-terminal.
std::optional<std::string> whyUnavailable(const Invocation &inv);

// Why the close filter cannot be made, or installed, here, whatever the
// program, or nothing when it can.
std::optional<std::string> whyNoCloseFilter();

// Ends the running case when why says what this machine cannot give it:
// skipped, saying so, or failed under strict().
#define SKIP_IF_SAID(why)                                                                          \
    do {                                                                                           \
        if (const std::optional<std::string> whyNot = (why)) {                                     \
            if (strict()) {                                                                        \
                FAIL() << "cannot run here, and strict runs skip nothing: " << *whyNot;            \
            }                                                                                      \
            GTEST_SKIP() << *whyNot;                                                               \
        }                                                                                          \
    } while (false)

// Ends the running case when this machine cannot give inv what it needs.
#define SKIP_IF_UNAVAILABLE(inv) SKIP_IF_SAID(whyUnavailable(inv))

#endif

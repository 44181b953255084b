// The process tests' harness, and their main, which takes the executable
// to test from WORDLIST.

#include "process.h"
#include "close_filter.h"
#include "run_all.h"
#include "scratch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/limits.h>
#include <linux/sockios.h>
// POSIX's and GNU's names that C++'s <csignal>, <cstdlib> and <cstring>
// need not declare: sigaction and its kin; realpath, and the W* macros,
// which glibc's <stdlib.h> defines before <sys/wait.h> can; sigabbrev_np.
// NOLINTBEGIN(modernize-deprecated-headers)
#include <signal.h>
#include <stdlib.h>
#include <string.h>
// NOLINTEND(modernize-deprecated-headers)
#include <sys/ioctl.h>
#include <sys/poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The executable under test, from WORDLIST: an absolute path.
std::string executable;

// How long a run may take before it counts as hung and is killed.
constexpr std::chrono::seconds kDeadline{10};

// The room taken in a scratch file for the program's output: the line, and
// more.
constexpr long kOutputRoom = 4096;

// The most descriptors a run holds at once beside the standard ones: a
// pair for each standard descriptor and one for the child's report.
constexpr int kDescriptorsPerRun = 8;

// The strings' data as an argv- or environ-style array, null-terminated.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), pointers.begin(),
                   // cppcheck-suppress constParameterReference ; a const s gives a const char *
                   [](std::string &s) { return s.data(); });
    return pointers;
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pair {
    Fd read, write;
};

// The pair of descriptors that a call made, or none when it failed.
Pair pairFrom(int result, const int (&fds)[2])
{
    if (result != 0) {
        return {};
    }
    return {Fd(fds[0]), Fd(fds[1])};
}

Pair makePipe()
{
    int fds[2];
    return pairFrom(pipe2(fds, O_CLOEXEC), fds);
}

// A connected pair that keeps the boundaries of each write.
Pair makePacketPair()
{
    int fds[2];
    return pairFrom(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), fds);
}

// A pseudo-terminal: the master end to keep, the slave end for the child.
struct Terminal {
    Fd master, slave;
};

Terminal makeTerminal()
{
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
        return {};
    }
    Fd slave(open(ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.get() < 0) {
        return {};
    }
    return {std::move(master), std::move(slave)};
}

// New descriptors must not land on 0, 1 or 2, or wiring the child's
// standard descriptors could clobber them: fill any that are closed.
bool keepStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) == -1) {
            return false;
        }
    }
    return true;
}

// The descriptors of one run: the ends the child gets as its standard ones
// (one left invalid is closed in the child, unless it is inherited) and the
// ends this process keeps.
struct Descriptors {
    bool inheritIn = false;
    Fd childIn, childOut, childErr;
    Fd keepIn;  // the other end of the child's standard input, held open until it is gone
    Fd readOut; // where its standard output is read, if it can be
    bool readOutAtEnd = false; // a file, read once the child is gone
    bool outRoomTaken = false; // a file with room for the output taken
    bool outKeepsWrites = false;
    Fd readErr;
    Fd childFailure; // the child's report of a failed step before exec; closed by exec
};

// Each set-up step returns why it failed, or "" when it did not.
std::string whyUnless(bool ok)
{
    return ok ? std::string() : std::strerror(errno);
}

std::string setUpStdin(In in, Descriptors &d)
{
    switch (in) {
    case In::Inherit:
        d.inheritIn = true;
        return "";
    case In::Closed:
        return "";
    case In::OpenPipe: {
        Pair p = makePipe();
        d.childIn = std::move(p.read);
        d.keepIn = std::move(p.write);
        break;
    }
    case In::Terminal: {
        Terminal t = makeTerminal();
        d.keepIn = std::move(t.master);
        d.childIn = std::move(t.slave);
        break;
    }
    }
    return whyUnless(d.childIn.get() >= 0 && d.keepIn.get() >= 0);
}

std::string setUpStdout(Out out, Descriptors &d)
{
    switch (out) {
    case Out::Pipe:
    case Out::Socket: {
        Pair p = out == Out::Pipe ? makePipe() : makePacketPair();
        d.outKeepsWrites = out == Out::Socket;
        d.readOut = std::move(p.read);
        d.childOut = std::move(p.write);
        break;
    }
    case Out::Terminal: {
        Terminal t = makeTerminal();
        d.readOut = std::move(t.master);
        d.childOut = std::move(t.slave);
        break;
    }
    case Out::PipeWithoutReader:
        // The read end closes here, before the child starts.
        d.childOut = makePipe().write;
        return whyUnless(d.childOut.get() >= 0);
    case Out::File:
        // Read, once the child is gone, through a second descriptor.
        d.childOut = Fd(makeScratchFile());
        if (d.childOut.get() < 0) {
            return whyNoScratchFile(errno);
        }
        // Other tests beside these may fill the file system meanwhile: take
        // the room before the child runs, so that a full one is not taken
        // for the program's failure.
        if (reserveRoom(d.childOut.get(), kOutputRoom)) {
            d.outRoomTaken = true;
        } else if (errno != EOPNOTSUPP) {
            return "taking room for the output in a scratch file in " + scratchDirectory() + ": " +
                   std::strerror(errno);
        }
        d.readOut = Fd(fcntl(d.childOut.get(), F_DUPFD_CLOEXEC, 0));
        d.readOutAtEnd = true;
        return whyUnless(d.readOut.get() >= 0);
    case Out::DevFull:
        d.childOut = Fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
        return whyUnless(d.childOut.get() >= 0);
    case Out::Closed:
        return "";
    }
    return whyUnless(d.readOut.get() >= 0 && d.childOut.get() >= 0);
}

std::string setUpStderr(Descriptors &d)
{
    Pair p = makePacketPair();
    d.readErr = std::move(p.read);
    d.childErr = std::move(p.write);
    return whyUnless(d.readErr.get() >= 0);
}

// What the child sends back when a step before exec fails. The child is a
// fork of this process, so the literal that names the step is at the same
// address here.
[[noreturn]] void childFailed(int report, const FailedStep &failure)
{
    const ssize_t written = write(report, &failure, sizeof failure);
    static_cast<void>(written);
    _exit(127);
}

[[noreturn]] void childFailed(int report, const char *step)
{
    FailedStep failure;
    failure.step = step;
    failure.error = errno;
    childFailed(report, failure);
}

// The environment for a run. A preloaded library may open a file as it
// loads, which would take a standard descriptor the case closed, so a case
// that closes one runs without any.
std::vector<std::string> environmentFor(const Invocation &inv)
{
    std::vector<std::string> env;
    if (inv.env) {
        env = *inv.env;
    } else {
        for (char *const *e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
    }
    if (inv.in == In::Closed || inv.out == Out::Closed) {
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [](const std::string &var) {
                                     return var.rfind("LD_PRELOAD=", 0) == 0 ||
                                            var.rfind("LD_AUDIT=", 0) == 0;
                                 }),
                  env.end());
    }
    return env;
}

// Forks and runs the executable with the child's ends as its standard
// descriptors, under closeFilter unless it is null; returns its pid, or -1
// with errno set.
pid_t start(const std::string &path, const Invocation &inv, const Descriptors &d,
            CloseFilter *closeFilter, int report)
{
    // Everything is allocated before the fork: the child may only make
    // async-signal-safe calls until it has exec'd.
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), inv.args.begin(), inv.args.end());
    std::vector<char *> argv = pointersTo(argStrings);
    std::vector<std::string> envStrings = environmentFor(inv);
    std::vector<char *> envp = pointersTo(envStrings);

    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const std::pair<const Fd &, int> wiring[] = {{d.childIn, 0}, {d.childOut, 1}, {d.childErr, 2}};
    for (const auto &[from, to] : wiring) {
        if (from.get() >= 0) {
            if (dup2(from.get(), to) < 0) {
                childFailed(report, "dup2");
            }
        } else if (to != 0 || !d.inheritIn) {
            close(to);
        }
    }
    if (inv.cwd != nullptr && chdir(inv.cwd) != 0) {
        childFailed(report, "chdir");
    }
    struct sigaction sa = {};
    sa.sa_handler = inv.sigpipe == Sigpipe::Ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    // NOLINTNEXTLINE(misc-include-cleaner): <signal.h> has it, from a private header
    sigset_t none;
    sigemptyset(&none);
    if (sigaction(SIGPIPE, &sa, nullptr) != 0 || sigprocmask(SIG_SETMASK, &none, nullptr) != 0) {
        childFailed(report, "setting up SIGPIPE");
    }
    if (closeFilter != nullptr) {
        if (const FailedStep failure = closeFilter->install(); failure.step != nullptr) {
            childFailed(report, failure);
        }
    }
    execve(argv[0], argv.data(), envp.data());
    childFailed(report, "execve");
}

// Waits for the child's report: nothing once exec has closed its end, or
// the step that failed, after which the child is reaped.
std::string childFailure(pid_t pid, const Fd &report)
{
    FailedStep failure;
    ssize_t n;
    while ((n = read(report.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (n == 0) {
        return "";
    }
    waitpid(pid, nullptr, 0);
    if (n != static_cast<ssize_t>(sizeof failure)) {
        return "the child's report of its set-up was cut short";
    }
    return "in the child, before exec, " + describe(failure);
}

// Whether a SOCK_SEQPACKET socket whose read gave 0 is at its end, rather
// than having held a packet of no bytes, as write(fd, "", 0) sends: its
// peer has closed, and no byte is left in any packet queued.
bool atEnd(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int queued = 0;
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0 && ioctl(fd, SIOCINQ, &queued) == 0 &&
           queued == 0;
}

// Reads what the child writes until it has closed its ends or the deadline
// passes, then reaps it, killing it first if it is still running.
void collect(pid_t pid, const Descriptors &d, Result &result)
{
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<long long>(0, left.count()));
    };

    struct Stream {
        int fd;
        bool packets; // a SOCK_SEQPACKET socket
        std::string *data;
        std::vector<std::string> *writes; // each read, when reads keep write boundaries
    };
    std::vector<Stream> streams{{d.readErr.get(), true, &result.err, &result.errWrites}};
    if (d.readOut.get() >= 0 && !d.readOutAtEnd) {
        streams.push_back({d.readOut.get(), d.outKeepsWrites, &result.out,
                           d.outKeepsWrites ? &result.outWrites : nullptr});
    }
    const auto pollIn = [](const Stream &s) { return pollfd{s.fd, POLLIN, 0}; };
    while (!streams.empty() && remainingMs() > 0) {
        std::vector<pollfd> fds(streams.size());
        std::transform(streams.begin(), streams.end(), fds.begin(), pollIn);
        if (poll(fds.data(), fds.size(), remainingMs()) < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (fds[i].revents == 0) {
                continue;
            }
            // Large enough that no packet is cut short.
            static char buf[65536];
            // A terminal's master end reads EIO once the child has closed
            // its end: that is its end of file.
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                streams[i].data->append(buf, static_cast<std::size_t>(n));
                if (streams[i].writes != nullptr) {
                    streams[i].writes->emplace_back(buf, static_cast<std::size_t>(n));
                }
            } else if ((n == 0 && (!streams[i].packets || atEnd(fds[i].fd))) ||
                       (n < 0 && errno != EINTR)) {
                streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    while (waitpid(pid, &result.waitStatus, WNOHANG) == 0) {
        if (remainingMs() == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &result.waitStatus, 0);
            result.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    if (d.readOutAtEnd) {
        result.out = readFromStart(d.readOut.get());
        // Where no room could be taken beforehand, a failure may be the
        // file system's.
        const bool failed = !WIFEXITED(result.waitStatus) || WEXITSTATUS(result.waitStatus) != 0;
        if (!d.outRoomTaken && failed) {
            const std::string why = whyScratchFull(d.readOut.get(), kOutputRoom);
            if (!why.empty()) {
                result.harnessError = "the program's output went to a scratch file, and " + why;
            }
        }
    }
}

// Runs the executable at path, an absolute one, as run() does.
Result runAt(const std::string &path, const Invocation &inv)
{
    Result result;
    auto failed = [&](const char *what, const std::string &why) {
        result.harnessError = std::string(what) + " failed: " + why;
        return result;
    };
    if (!keepStandardDescriptorsOpen()) {
        return failed("opening /dev/null for a closed standard descriptor", std::strerror(errno));
    }
    Descriptors d;
    if (const std::string why = setUpStdin(inv.in, d); !why.empty()) {
        return failed("setting up the child's standard input", why);
    }
    if (const std::string why = setUpStdout(inv.out, d); !why.empty()) {
        return failed("setting up the child's standard output", why);
    }
    if (const std::string why = setUpStderr(d); !why.empty()) {
        return failed("setting up the child's standard error", why);
    }
    std::optional<CloseFilter> closeFilter;
    if (inv.closeStdoutError != 0) {
        closeFilter.emplace(inv.closeStdoutError);
        if (!closeFilter->failure().empty()) {
            return failed("making the close filter", closeFilter->failure());
        }
    }
    Pair report = makePipe();
    if (report.read.get() < 0) {
        return failed("making the pipe for the child's report", std::strerror(errno));
    }
    const pid_t pid =
        start(path, inv, d, closeFilter ? &*closeFilter : nullptr, report.write.get());
    if (pid < 0) {
        return failed("fork", std::strerror(errno));
    }
    // The child has its ends; holding them here would keep them open.
    report.write.reset();
    d.childIn.reset();
    d.childOut.reset();
    d.childErr.reset();
    result.harnessError = childFailure(pid, report.read);
    if (result.harnessError.empty()) {
        collect(pid, d, result);
    }
    return result;
}

} // namespace

Result run(const Invocation &inv)
{
    return runAt(executable, inv);
}

std::string exited(int status)
{
    return "exited " + std::to_string(status);
}

std::string killedBy(int signal)
{
    const char *name = sigabbrev_np(signal);
    return std::string("killed by ") +
           (name != nullptr ? "SIG" + std::string(name) : "signal " + std::to_string(signal));
}

std::string howItEnded(const Result &r)
{
    if (!r.harnessError.empty()) {
        return "not run: " + r.harnessError;
    }
    if (r.hung) {
        return "still running after " + std::to_string(kDeadline.count()) + " s, and killed";
    }
    if (WIFEXITED(r.waitStatus)) {
        return exited(WEXITSTATUS(r.waitStatus));
    }
    if (WIFSIGNALED(r.waitStatus)) {
        return killedBy(WTERMSIG(r.waitStatus));
    }
    return "wait status " + std::to_string(r.waitStatus);
}

namespace {

// The filter the checks below ask, made once.
CloseFilter &checkedFilter()
{
    static CloseFilter filter(EIO);
    return filter;
}

// Why the close filter cannot be made or installed here, whatever the
// program, or nothing when it can.
std::optional<std::string> whyNoFilter()
{
    if (const std::string &failure = checkedFilter().failure(); !failure.empty()) {
        return "making the close filter: " + failure;
    }
    // Asked once, of a child that installs the filter, tries close(1) under
    // it and reports.
    static const std::optional<std::string> why = []() -> std::optional<std::string> {
        struct Report {
            FailedStep install;
            int closed = 0;
            int closeError = 0;
        };
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return std::string("making a pipe, to try the filter in a child, failed: ") +
                   std::strerror(errno);
        }
        const pid_t pid = fork();
        if (pid == 0) {
            Report report;
            report.install = checkedFilter().install();
            if (report.install.step == nullptr) {
                report.closed = close(STDOUT_FILENO);
                report.closeError = errno;
            }
            const ssize_t written = write(fds[1], &report, sizeof report);
            _exit(written == static_cast<ssize_t>(sizeof report) ? 0 : 1);
        }
        const int forkError = errno;
        close(fds[1]);
        Report report;
        const ssize_t got = pid < 0 ? 0 : read(fds[0], &report, sizeof report);
        close(fds[0]);
        int status = 0;
        if (pid < 0) {
            return std::string("fork, to try the filter in a child, failed: ") +
                   std::strerror(forkError);
        }
        if (waitpid(pid, &status, 0) != pid) {
            return std::string("waiting for the child that tried the filter failed: ") +
                   std::strerror(errno);
        }
        if (WIFSIGNALED(status)) {
            return "the child that tried the filter was " + killedBy(WTERMSIG(status));
        }
        if (got != static_cast<ssize_t>(sizeof report)) {
            return std::string("the report of the child that tried the filter was cut short");
        }
        if (report.install.step != nullptr) {
            return "a seccomp filter cannot be installed here: in a child, " +
                   describe(report.install);
        }
        if (report.closed == 0 || report.closeError != EIO) {
            return "under the filter, close(1) in a child " +
                   (report.closed == 0 ? std::string("succeeded")
                                       : std::string("failed with ") +
                                             std::strerror(report.closeError) + ", not EIO");
        }
        return std::nullopt;
    }();
    return why;
}

// Why close(1) cannot be made to fail in the program, or nothing when it
// can.
std::optional<std::string> whyCloseCannotFail()
{
    if (auto why = whyNoCloseFilter()) {
        return why;
    }
    if (auto why = checkedFilter().whyMisses(executable)) {
        return "the close filter may miss the program: the program " + *why;
    }
    return std::nullopt;
}

// A preloaded library may open a file as it loads, on a descriptor the
// case closed. The cases that close one run without LD_PRELOAD, but
// /etc/ld.so.preload cannot be left out.
std::optional<std::string> whyClosedDescriptorsMayReopen()
{
    struct stat st = {};
    if (stat("/etc/ld.so.preload", &st) == 0 && st.st_size > 0) {
        return "/etc/ld.so.preload names libraries to preload, and one may open a file as it "
               "loads, on the descriptor the case closed";
    }
    return std::nullopt;
}

// Why /dev/full is not the full device here, which a case must not stand
// in for by making one, or nothing when it is.
std::optional<std::string> whyNoFullDevice()
{
    const std::string what = "/dev/full is not the full device (character device 1:7)";
    struct stat st = {};
    if (stat("/dev/full", &st) != 0) {
        return what + ": " + std::strerror(errno);
    }
    if (!S_ISCHR(st.st_mode)) {
        return what + ": it is " + (S_ISREG(st.st_mode) ? "a regular file" : "no character device");
    }
    if (major(st.st_rdev) != 1 || minor(st.st_rdev) != 7) {
        return what + ": it is character device " + std::to_string(major(st.st_rdev)) + ":" +
               std::to_string(minor(st.st_rdev));
    }
    return std::nullopt;
}

// Why no pseudo-terminal can be had here, or nothing when one can.
std::optional<std::string> whyNoTerminal()
{
    if (makeTerminal().master.get() < 0) {
        return std::string("no pseudo-terminal can be opened here: ") + std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> whyNoCloseFilter()
{
    if (auto why = whyNoFilter()) {
        return "close(1) cannot be made to fail: " + *why;
    }
    return std::nullopt;
}

std::optional<std::string> whyUnavailable(const Invocation &inv)
{
    if (inv.closeStdoutError != 0) {
        if (auto why = whyCloseCannotFail()) {
            return why;
        }
    }
    if (inv.in == In::Closed || inv.out == Out::Closed) {
        if (auto why = whyClosedDescriptorsMayReopen()) {
            return why;
        }
    }
    if (inv.out == Out::DevFull) {
        if (auto why = whyNoFullDevice()) {
            return why;
        }
    }
    if (inv.in == In::Terminal || inv.out == Out::Terminal) {
        return whyNoTerminal();
    }
    return std::nullopt;
}

namespace {

// Why the file at path, resolved, is no executable to test, or "" when it
// is one.
std::string whyNotExecutable(const std::string &path)
{
    struct stat st = {};
    if (stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return "not a regular file";
    }
    if (access(path.c_str(), X_OK) != 0) {
        return std::strerror(errno);
    }
    // A file the kernel cannot run (text without #!, another machine's
    // code) passes the checks above: run it once to see.
    const Result r = runAt(path, Invocation{});
    if (!r.harnessError.empty()) {
        return "cannot be run: " + r.harnessError;
    }
    return "";
}

// Why this process may run out of descriptors in a run, which the cases
// would take for the program's failure, or "" when it cannot.
std::string whyTooFewDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= 1024) {
        return "";
    }
    const int allowed = static_cast<int>(limit.rlim_cur);
    int open = 3; // a closed standard descriptor is filled before each run
    for (int fd = 3; fd < allowed; ++fd) {
        open += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    }
    if (open + kDescriptorsPerRun <= allowed) {
        return "";
    }
    return "too few open files allowed: ulimit -n is " + std::to_string(allowed) +
           ", and a run of the program needs " + std::to_string(open + kDescriptorsPerRun) +
           " here";
}

} // namespace

// Without a usable WORDLIST every test would only say that it could not
// run it: stop before running any.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (const std::string why = whyTooFewDescriptors(); !why.empty()) {
        std::cerr << "process_tests: " << why << '\n';
        return kHarnessError;
    }
    const char *path = std::getenv("WORDLIST");
    const char *hint = ": set it to the wordlist executable to test\n";
    if (path == nullptr) {
        std::cerr << "process_tests: WORDLIST is not set" << hint;
        return kHarnessError;
    }
    if (*path == '\0') {
        std::cerr << "process_tests: WORDLIST is empty" << hint;
        return kHarnessError;
    }
    char resolved[PATH_MAX];
    const std::string why =
        realpath(path, resolved) == nullptr ? std::strerror(errno) : whyNotExecutable(resolved);
    if (!why.empty()) {
        std::cerr << "process_tests: WORDLIST=" << path << ": " << why << '\n';
        return kHarnessError;
    }
    executable = resolved;
    return runAllTests("process_tests", DeathTests::None);
}

// The process tests' harness, and their main, which takes the executable
// to test from WORDLIST.

#include "process.h"
#include "run_all.h"
#include "scratch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

#include <elf.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The executable under test, from WORDLIST: an absolute path.
std::string executable;

// How long a run may take before it counts as hung and is killed.
constexpr std::chrono::seconds kDeadline{10};

// An ABI whose system calls the close filter matches: its name, how an
// executable of it is marked, and how its calls reach seccomp.
struct Abi {
    const char *name;
    unsigned elfMachine;
    unsigned char elfClass;
    std::uint32_t auditArch;
    std::uint32_t closeNumber; // close's number in the kernel's table for the ABI
};

// Every ABI the kernel of a machine like this one may run natively: the
// one these tests are built for, and the others beside it, so that the
// program under test may be of any of them (an i386 program on x86-64, or
// the other way round). Empty where the filter knows none.
const std::vector<Abi> kAbis = {
#if defined(__x86_64__) || defined(__i386__)
    {"x86-64", EM_X86_64, ELFCLASS64, AUDIT_ARCH_X86_64, 3},
    // x32's calls come as x86-64's, their numbers marked with a flag.
    {"x32", EM_X86_64, ELFCLASS32, AUDIT_ARCH_X86_64, 0x40000000U | 3U},
    {"i386", EM_386, ELFCLASS32, AUDIT_ARCH_I386, 6},
#elif (defined(__aarch64__) && !defined(__AARCH64EB__)) || (defined(__arm__) && !defined(__ARMEB__))
    {"arm64", EM_AARCH64, ELFCLASS64, AUDIT_ARCH_AARCH64, 57},
    {"armhf/armel", EM_ARM, ELFCLASS32, AUDIT_ARCH_ARM, 6},
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    {"ppc64el", EM_PPC64, ELFCLASS64, AUDIT_ARCH_PPC64LE, 6},
#elif defined(__powerpc__)
    {"ppc64", EM_PPC64, ELFCLASS64, AUDIT_ARCH_PPC64, 6},
    {"powerpc", EM_PPC, ELFCLASS32, AUDIT_ARCH_PPC, 6},
#elif defined(__s390__)
    {"s390x", EM_S390, ELFCLASS64, AUDIT_ARCH_S390X, 6},
    {"s390", EM_S390, ELFCLASS32, AUDIT_ARCH_S390, 6},
#elif defined(__riscv)
    {"riscv64", EM_RISCV, ELFCLASS64, AUDIT_ARCH_RISCV64, 57},
    {"riscv32", EM_RISCV, ELFCLASS32, AUDIT_ARCH_RISCV32, 57},
#elif defined(__loongarch64) && defined(AUDIT_ARCH_LOONGARCH64) && defined(EM_LOONGARCH)
    {"loong64", EM_LOONGARCH, ELFCLASS64, AUDIT_ARCH_LOONGARCH64, 57},
#endif
};

// Where the low 32 bits of a system call's first argument are.
constexpr std::uint32_t kFirstArgLowHalf =
    offsetof(seccomp_data, args[0]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);

// The strings' data as an argv- or environ-style array, null-terminated.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), pointers.begin(),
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
Pair makeTerminal()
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
    bool outKeepsWrites = false;
    Fd readErr;
    Fd childFailure; // the child's report of a failed step before exec; closed by exec
};

bool setUpStdin(In in, Descriptors &d)
{
    Pair p;
    switch (in) {
    case In::Inherit:
        d.inheritIn = true;
        return true;
    case In::Closed:
        return true;
    case In::OpenPipe:
        p = makePipe();
        d.childIn = std::move(p.read);
        d.keepIn = std::move(p.write);
        break;
    case In::Terminal:
        p = makeTerminal();
        d.keepIn = std::move(p.read);
        d.childIn = std::move(p.write);
        break;
    }
    return d.childIn.get() >= 0 && d.keepIn.get() >= 0;
}

// Sets up the child's standard output; returns why that failed, or "".
std::string setUpStdout(Out out, Descriptors &d)
{
    auto whyUnless = [](bool ok) { return ok ? std::string() : std::strerror(errno); };
    Pair p;
    switch (out) {
    case Out::Pipe:
        p = makePipe();
        break;
    case Out::Socket:
        p = makePacketPair();
        d.outKeepsWrites = true;
        break;
    case Out::Terminal:
        p = makeTerminal();
        break;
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
        d.readOut = Fd(fcntl(d.childOut.get(), F_DUPFD_CLOEXEC, 0));
        d.readOutAtEnd = true;
        return whyUnless(d.readOut.get() >= 0);
    case Out::DevFull:
        d.childOut = Fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
        return whyUnless(d.childOut.get() >= 0);
    case Out::Closed:
        return "";
    }
    d.readOut = std::move(p.read);
    d.childOut = std::move(p.write);
    return whyUnless(d.readOut.get() >= 0 && d.childOut.get() >= 0);
}

sock_filter statement(unsigned code, std::uint32_t k)
{
    return sock_filter{static_cast<std::uint16_t>(code), 0, 0, k};
}

sock_filter jumpIfEqual(std::uint32_t k, std::uint8_t ifTrue, std::uint8_t ifFalse)
{
    return sock_filter{BPF_JMP | BPF_JEQ | BPF_K, ifTrue, ifFalse, k};
}

// A seccomp program under which close(1) fails with err, leaving the
// descriptor open, in each ABI of kAbis, and every other system call goes
// through. It stands for a file system that reports a lost write only when
// the file is closed.
using CloseFilter = std::vector<sock_filter>;

CloseFilter failingCloseOfStdout(int err)
{
    constexpr unsigned load = BPF_LD | BPF_W | BPF_ABS;
    CloseFilter filter;
    // One block for each ABI; each test that does not match jumps to the
    // start of the next block.
    for (const Abi &abi : kAbis) {
        const CloseFilter block = {
            statement(load, offsetof(seccomp_data, arch)),
            jumpIfEqual(abi.auditArch, 0, 5),
            statement(load, offsetof(seccomp_data, nr)),
            jumpIfEqual(abi.closeNumber, 0, 3),
            statement(load, kFirstArgLowHalf),
            jumpIfEqual(STDOUT_FILENO, 0, 1),
            statement(BPF_RET | BPF_K,
                      SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
        };
        filter.insert(filter.end(), block.begin(), block.end());
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return filter;
}

// Installs the close filter in this process; returns the step that failed,
// or nullptr, with errno set.
const char *installCloseFilter(const sock_fprog &filter)
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0) {
        return "prctl(PR_SET_NO_NEW_PRIVS)";
    }
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        return "prctl(PR_SET_SECCOMP)";
    }
    return nullptr;
}

// What the child sends back when a step before exec fails. The child is a
// fork of this process, so the literal that names the step is at the same
// address here.
struct ChildFailure {
    const char *step;
    int error;
};

[[noreturn]] void childFailed(int report, const char *step)
{
    const ChildFailure failure{step, errno};
    const ssize_t written = write(report, &failure, sizeof failure);
    static_cast<void>(written);
    _exit(127);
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
        for (char **e = environ; *e != nullptr; ++e) {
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
// descriptors; returns its pid, or -1 with errno set.
pid_t start(const std::string &path, const Invocation &inv, const Descriptors &d, int report)
{
    // Everything is allocated before the fork: the child may only make
    // async-signal-safe calls until it has exec'd.
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), inv.args.begin(), inv.args.end());
    std::vector<char *> argv = pointersTo(argStrings);
    std::vector<std::string> envStrings = environmentFor(inv);
    std::vector<char *> envp = pointersTo(envStrings);
    CloseFilter filter = failingCloseOfStdout(inv.closeStdoutError);
    const sock_fprog closeFilter{static_cast<unsigned short>(filter.size()), filter.data()};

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
    struct sigaction sa {};
    sa.sa_handler = inv.sigpipe == Sigpipe::Ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigset_t none;
    sigemptyset(&none);
    if (sigaction(SIGPIPE, &sa, nullptr) != 0 || sigprocmask(SIG_SETMASK, &none, nullptr) != 0) {
        childFailed(report, "setting up SIGPIPE");
    }
    if (inv.closeStdoutError != 0) {
        if (const char *step = installCloseFilter(closeFilter)) {
            childFailed(report, step);
        }
    }
    execve(argv[0], argv.data(), envp.data());
    childFailed(report, "execve");
}

// Waits for the child's report: nothing once exec has closed its end, or
// the step that failed, after which the child is reaped.
std::string childFailure(pid_t pid, const Fd &report)
{
    ChildFailure failure{};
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
    return std::string("in the child, before exec, ") + failure.step +
           " failed: " + std::strerror(failure.error);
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
        std::string *data;
        std::vector<std::string> *writes; // each read, when reads keep write boundaries
    };
    std::vector<Stream> streams{{d.readErr.get(), &result.err, &result.errWrites}};
    if (d.readOut.get() >= 0 && !d.readOutAtEnd) {
        streams.push_back(
            {d.readOut.get(), &result.out, d.outKeepsWrites ? &result.outWrites : nullptr});
    }
    while (!streams.empty() && remainingMs() > 0) {
        std::vector<pollfd> fds(streams.size());
        std::transform(streams.begin(), streams.end(), fds.begin(), [](const Stream &s) {
            return pollfd{s.fd, POLLIN, 0};
        });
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
            } else if (n == 0 || errno != EINTR) {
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
    }
}

// Runs the executable at path, an absolute one, as run() does.
Result runAt(const std::string &path, const Invocation &inv)
{
    Result result;
    auto failed = [&](const char *what) {
        result.harnessError = std::string(what) + " failed: " + std::strerror(errno);
        return result;
    };
    if (!keepStandardDescriptorsOpen()) {
        return failed("opening /dev/null for a closed standard descriptor");
    }
    Descriptors d;
    if (!setUpStdin(inv.in, d)) {
        return failed("setting up the child's standard input");
    }
    if (const std::string why = setUpStdout(inv.out, d); !why.empty()) {
        result.harnessError = "setting up the child's standard output failed: " + why;
        return result;
    }
    Pair err = makePacketPair();
    d.readErr = std::move(err.read);
    d.childErr = std::move(err.write);
    if (d.readErr.get() < 0) {
        return failed("setting up the child's standard error");
    }
    Pair report = makePipe();
    if (report.read.get() < 0) {
        return failed("making the pipe for the child's report");
    }
    const pid_t pid = start(path, inv, d, report.write.get());
    if (pid < 0) {
        return failed("fork");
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

// The names of the ABIs in kAbis, as a list for a message.
std::string abiNames()
{
    std::string names;
    for (const Abi &abi : kAbis) {
        names += (names.empty() ? "" : ", ") + std::string(abi.name);
    }
    return names;
}

// Why the close filter cannot match the executable's system calls, or
// nothing when it can: its ELF header marks an ABI that is not in kAbis.
// A file that is no ELF executable (a script) runs an interpreter of the
// machine's, which the filter matches.
std::optional<std::string> whyAbiUnmatched()
{
    unsigned char ident[EI_NIDENT + 4] = {};
    const Fd file(open(executable.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || read(file.get(), ident, sizeof ident) != sizeof ident ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        return std::nullopt;
    }
    // e_machine follows e_ident and e_type, in the file's byte order.
    const bool little = ident[EI_DATA] == ELFDATA2LSB;
    const unsigned low = ident[EI_NIDENT + (little ? 2 : 3)];
    const unsigned high = ident[EI_NIDENT + (little ? 3 : 2)];
    const unsigned machine = high << 8U | low;
    for (const Abi &abi : kAbis) {
        const bool abiLittle = (abi.auditArch & __AUDIT_ARCH_LE) != 0;
        if (abi.elfMachine == machine && abi.elfClass == ident[EI_CLASS] && abiLittle == little) {
            return std::nullopt;
        }
    }
    return "the program is a " + std::string(ident[EI_CLASS] == ELFCLASS64 ? "64" : "32") +
           "-bit " + (little ? "little" : "big") + "-endian ELF executable for machine " +
           std::to_string(machine) + ", an ABI the close filter does not know (it knows " +
           (kAbis.empty() ? std::string("none for this machine") : abiNames()) + ")";
}

// Why close(1) cannot be made to fail here, or nothing when it can.
std::optional<std::string> whyCloseCannotFail()
{
    if (auto why = whyAbiUnmatched()) {
        return why;
    }
    // Asked once, of a child that installs the filter and exits.
    static const std::optional<std::string> why = []() -> std::optional<std::string> {
        CloseFilter filter = failingCloseOfStdout(EIO);
        const sock_fprog prog{static_cast<unsigned short>(filter.size()), filter.data()};
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(installCloseFilter(prog) == nullptr ? 0 : errno);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) {
            return std::string("fork or wait failed: ") + std::strerror(errno);
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return std::string("a seccomp filter cannot be installed here: ") +
                   (WIFEXITED(status) ? std::strerror(WEXITSTATUS(status))
                                      : "the child was killed");
        }
        return std::nullopt;
    }();
    return why;
}

// A preloaded library may open a file as it loads, on a descriptor the
// case closed. The cases that close one run without LD_PRELOAD, but
// /etc/ld.so.preload cannot be left out.
std::optional<std::string> whyClosedDescriptorsMayReopen()
{
    struct stat st {};
    if (stat("/etc/ld.so.preload", &st) == 0 && st.st_size > 0) {
        return "/etc/ld.so.preload names libraries to preload, and one may open a file as it "
               "loads, on the descriptor the case closed";
    }
    return std::nullopt;
}

// Why no pseudo-terminal can be had here, or nothing when one can.
std::optional<std::string> whyNoTerminal()
{
    if (makeTerminal().read.get() < 0) {
        return std::string("no pseudo-terminal can be opened here: ") + std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> whyUnavailable(const Invocation &inv)
{
    if (inv.closeStdoutError != 0) {
        if (auto why = whyCloseCannotFail()) {
            return "close(1) cannot be made to fail: " + *why;
        }
    }
    if (inv.in == In::Closed || inv.out == Out::Closed) {
        if (auto why = whyClosedDescriptorsMayReopen()) {
            return why;
        }
    }
    if (inv.in == In::Terminal || inv.out == Out::Terminal) {
        return whyNoTerminal();
    }
    return std::nullopt;
}

bool strict()
{
    static const bool isStrict = [] {
        const char *setting = std::getenv("WORDLIST_TESTS_STRICT");
        return setting != nullptr && std::strcmp(setting, "1") == 0;
    }();
    return isStrict;
}

namespace {

// Why the file at path, resolved, is no executable to test, or "" when it
// is one.
std::string whyNotExecutable(const std::string &path)
{
    struct stat st {};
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

} // namespace

// Without a usable WORDLIST every test would only say that it could not
// run it: stop before running any.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char *path = std::getenv("WORDLIST");
    const char *hint = ": set it to the wordlist executable to test\n";
    if (path == nullptr) {
        std::cerr << "process_tests: WORDLIST is not set" << hint;
        return 1;
    }
    if (*path == '\0') {
        std::cerr << "process_tests: WORDLIST is empty" << hint;
        return 1;
    }
    char resolved[PATH_MAX];
    const std::string why =
        realpath(path, resolved) == nullptr ? std::strerror(errno) : whyNotExecutable(resolved);
    if (!why.empty()) {
        std::cerr << "process_tests: WORDLIST=" << path << ": " << why << '\n';
        return 1;
    }
    executable = resolved;
    return runAllTests("process_tests");
}

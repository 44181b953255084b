// Tests of the wordlist executable as a process: its output, its exit
// status and its errors, with the standard descriptors set up per case.
// WORDLIST names the executable to test; nothing is run without it.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The executable under test, as an absolute path: the tests run it from
// other working directories too. Set by main from WORDLIST.
std::string executable;

const std::string kLine = "one, two, three, four, five, \n";

// How long a run may take before it counts as hung and is killed.
constexpr std::chrono::seconds kDeadline{10};

enum class In { Inherit, Closed, OpenPipe, Terminal };
enum class Out { Pipe, File, DevFull, Closed, PipeWithoutReader };
enum class Sigpipe { Default, Ignored };

struct Invocation {
    std::vector<std::string> args;
    std::optional<std::vector<std::string>> env; // the test's own when unset
    const char *cwd = nullptr;
    In in = In::Inherit;
    Out out = Out::Pipe;
    Sigpipe sigpipe = Sigpipe::Default;
    int closeStdoutError = 0; // when set, close(1) fails with it and closes nothing
};

Invocation withArgs(std::vector<std::string> args)
{
    Invocation inv;
    inv.args = std::move(args);
    return inv;
}

Invocation withEnv(std::vector<std::string> env)
{
    Invocation inv;
    inv.env = std::move(env);
    return inv;
}

Invocation inDirectory(const char *cwd)
{
    Invocation inv;
    inv.cwd = cwd;
    return inv;
}

Invocation withStdin(In in)
{
    Invocation inv;
    inv.in = in;
    return inv;
}

// The strings' data as an argv- or environ-style array, null-terminated.
std::vector<char *> pointersTo(std::vector<std::string> &strings)
{
    std::vector<char *> pointers(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), pointers.begin(),
                   [](std::string &s) { return s.data(); });
    return pointers;
}

struct Result {
    bool hung = false;
    int waitStatus = 0;
    std::string out;
    std::string err;
    std::vector<std::string> errWrites; // err as the child wrote it, one write each
};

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

struct Pipe {
    Fd read, write;
};

Pipe makePipe()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << std::strerror(errno);
        return {};
    }
    return {Fd(fds[0]), Fd(fds[1])};
}

// New descriptors must not land on 0, 1 or 2, or wiring the child's
// standard descriptors could clobber them: fill any that are closed.
void keepStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) == -1) {
            FAIL() << "cannot open /dev/null: " << std::strerror(errno);
        }
    }
}

std::string readAll(int fd)
{
    std::string data;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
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
    Fd readErr;
};

bool setUpStdin(In in, Descriptors &d)
{
    switch (in) {
    case In::Inherit:
        d.inheritIn = true;
        return true;
    case In::Closed:
        return true;
    case In::OpenPipe: {
        Pipe p = makePipe();
        d.childIn = std::move(p.read);
        d.keepIn = std::move(p.write);
        break;
    }
    case In::Terminal:
        d.keepIn = Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (d.keepIn.get() < 0 || grantpt(d.keepIn.get()) != 0 || unlockpt(d.keepIn.get()) != 0) {
            return false;
        }
        d.childIn = Fd(open(ptsname(d.keepIn.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        break;
    }
    return d.childIn.get() >= 0;
}

bool setUpStdout(Out out, Descriptors &d)
{
    switch (out) {
    case Out::Pipe: {
        Pipe p = makePipe();
        d.childOut = std::move(p.write);
        d.readOut = std::move(p.read);
        return d.readOut.get() >= 0 && d.childOut.get() >= 0;
    }
    case Out::PipeWithoutReader:
        // The read end closes here, before the child starts.
        d.childOut = makePipe().write;
        break;
    case Out::File: {
        // Unlinked at once, so no early return leaves it behind; readOut is
        // a second descriptor on it.
        char path[] = "/tmp/wordlist-test-XXXXXX";
        d.childOut = Fd(mkostemp(path, O_CLOEXEC));
        if (d.childOut.get() < 0) {
            return false;
        }
        d.readOut = Fd(open(path, O_RDONLY | O_CLOEXEC));
        d.readOutAtEnd = true;
        unlink(path);
        return d.readOut.get() >= 0;
    }
    case Out::DevFull:
        d.childOut = Fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
        break;
    case Out::Closed:
        return true;
    }
    return d.childOut.get() >= 0;
}

// Standard error keeps the boundaries of the child's writes, so that a test
// can tell a diagnostic written whole from one written in parts.
bool setUpStderr(Descriptors &d)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
        return false;
    }
    d.readErr = Fd(fds[0]);
    d.childErr = Fd(fds[1]);
    return true;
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
// descriptor open, and every other system call goes through. It stands for
// a file system that reports a lost write only when the file is closed.
using CloseFilter = std::array<sock_filter, 9>;

CloseFilter failingCloseOfStdout(int err)
{
    constexpr unsigned load = BPF_LD | BPF_W | BPF_ABS;
    return {
        statement(load, offsetof(seccomp_data, arch)),
        jumpIfEqual(AUDIT_ARCH_X86_64, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        statement(load, offsetof(seccomp_data, nr)),
        jumpIfEqual(__NR_close, 0, 3),
        // The descriptor, the argument's low half on this little-endian machine.
        statement(load, offsetof(seccomp_data, args[0])),
        jumpIfEqual(STDOUT_FILENO, 0, 1),
        statement(BPF_RET | BPF_K,
                  SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA)),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
}

// Forks and runs the executable with the child's ends as its standard
// descriptors; returns its pid, or -1.
pid_t start(const Invocation &inv, const Descriptors &d)
{
    // Everything is allocated before the fork: the child may only make
    // async-signal-safe calls until it has exec'd.
    std::vector<std::string> argStrings{executable};
    argStrings.insert(argStrings.end(), inv.args.begin(), inv.args.end());
    std::vector<char *> argv = pointersTo(argStrings);
    std::vector<std::string> envStrings = inv.env.value_or(std::vector<std::string>{});
    std::vector<char *> envp = pointersTo(envStrings);
    char **childEnv = inv.env ? envp.data() : environ;
    CloseFilter filter = failingCloseOfStdout(inv.closeStdoutError);
    const sock_fprog closeFilter{filter.size(), filter.data()};

    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    const std::pair<const Fd &, int> wiring[] = {{d.childIn, 0}, {d.childOut, 1}, {d.childErr, 2}};
    for (const auto &[from, to] : wiring) {
        if (from.get() >= 0) {
            dup2(from.get(), to);
        } else if (to != 0 || !d.inheritIn) {
            close(to);
        }
    }
    if (inv.cwd != nullptr && chdir(inv.cwd) != 0) {
        _exit(126);
    }
    struct sigaction sa {};
    sa.sa_handler = inv.sigpipe == Sigpipe::Ignored ? SIG_IGN : SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (inv.closeStdoutError != 0 &&
        (prctl(PR_SET_NO_NEW_PRIVS, 1L, 0L, 0L, 0L) != 0 ||
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &closeFilter) != 0)) {
        _exit(125);
    }
    execve(argv[0], argv.data(), childEnv);
    _exit(127);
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
        streams.push_back({d.readOut.get(), &result.out, nullptr});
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
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                streams[i].data->append(buf, static_cast<std::size_t>(n));
                if (streams[i].writes != nullptr) {
                    streams[i].writes->emplace_back(buf, static_cast<std::size_t>(n));
                }
            } else {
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
        result.out = readAll(d.readOut.get());
    }
}

// Runs the executable, collecting its output until it ends or the deadline
// passes; a hung child is killed and the result marked.
Result run(const Invocation &inv)
{
    keepStandardDescriptorsOpen();
    Result result;
    Descriptors d;
    if (!setUpStdin(inv.in, d) || !setUpStdout(inv.out, d) || !setUpStderr(d)) {
        ADD_FAILURE() << "cannot set up the child's descriptors: " << std::strerror(errno);
        return result;
    }
    const pid_t pid = start(inv, d);
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return result;
    }
    // The child has its ends; holding them here would keep its pipes open.
    d.childIn.reset();
    d.childOut.reset();
    d.childErr.reset();
    collect(pid, d, result);
    return result;
}

void expectExitStatus(const Result &r, int status)
{
    ASSERT_FALSE(r.hung) << "still running after " << kDeadline.count() << " s";
    ASSERT_TRUE(WIFEXITED(r.waitStatus)) << "wait status " << r.waitStatus;
    EXPECT_EQ(WEXITSTATUS(r.waitStatus), status);
}

// Whatever it is given, the program writes the one line and exits 0.
struct OutputCase {
    const char *name;
    Invocation inv;
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(Out out, std::ostream *os)
{
    *os << (out == Out::Pipe ? "pipe" : "file");
}

class Output : public testing::TestWithParam<std::tuple<OutputCase, Out>> {};

TEST_P(Output, IsTheExactLineAndExitStatusZero)
{
    Invocation inv = std::get<0>(GetParam()).inv;
    inv.out = std::get<1>(GetParam());
    const Result r = run(inv);
    expectExitStatus(r, 0);
    EXPECT_EQ(r.out, kLine);
    EXPECT_EQ(r.out.size(), 30U);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, Output,
    testing::Combine(
        testing::Values(OutputCase{"NoArguments", Invocation{}},
                        OutputCase{"SeveralArguments", withArgs({"a", "--help", "-", "two words"})},
                        OutputCase{"EmptyArgument", withArgs({""})},
                        OutputCase{"NonUtf8Arguments", withArgs({"\xff\xfe", "\xc3"})},
                        OutputCase{"EmptyEnvironment", withEnv({})},
                        OutputCase{"OddLocale", withEnv({"LC_ALL=xx_YY.bogus", "LANG=\xff"})},
                        OutputCase{"OtherWorkingDirectory", inDirectory("/")},
                        OutputCase{"StdinClosed", withStdin(In::Closed)},
                        OutputCase{"StdinPipeHeldOpen", withStdin(In::OpenPipe)},
                        OutputCase{"StdinTerminal", withStdin(In::Terminal)}),
        testing::Values(Out::Pipe, Out::File)),
    [](const testing::TestParamInfo<Output::ParamType> &p) {
        return std::string(std::get<0>(p.param).name) +
               (std::get<1>(p.param) == Out::Pipe ? "ToPipe" : "ToFile");
    });

// A write that fails is reported, never passed off as success; so is a
// close of standard output that fails, though every write went through, as
// some file systems (NFS, for one) report a lost write only then.
struct WriteErrorCase {
    const char *name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    Out out;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    Sigpipe sigpipe;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    int closeError;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    const char *reason;
};

void PrintTo(const WriteErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class WriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsReportedWithExitStatusOne)
{
    Invocation inv;
    inv.out = GetParam().out;
    inv.sigpipe = GetParam().sigpipe;
    inv.closeStdoutError = GetParam().closeError;
    const Result r = run(inv);
    expectExitStatus(r, 1);
    EXPECT_EQ(r.err, std::string("wordlist: write error: ") + GetParam().reason + "\n");
    EXPECT_EQ(r.errWrites.size(), 1U) << "the message must leave in one write";
    // Only a pipe with a reader gives back what was written; the other
    // outputs take nothing, or take it nowhere.
    if (inv.out == Out::Pipe) {
        EXPECT_EQ(r.out, kLine);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteError,
    testing::Values(
        WriteErrorCase{"FullDevice", Out::DevFull, Sigpipe::Default, 0, "No space left on device"},
        WriteErrorCase{"StdoutClosed", Out::Closed, Sigpipe::Default, 0, "Bad file descriptor"},
        WriteErrorCase{"NoReaderSigpipeIgnored", Out::PipeWithoutReader, Sigpipe::Ignored, 0,
                       "Broken pipe"},
        WriteErrorCase{"CloseFailsWithEIO", Out::Pipe, Sigpipe::Default, EIO, "Input/output error"},
        WriteErrorCase{"CloseFailsWithEDQUOT", Out::Pipe, Sigpipe::Default, EDQUOT,
                       "Disk quota exceeded"},
        WriteErrorCase{"CloseFailsWithENOSPC", Out::Pipe, Sigpipe::Default, ENOSPC,
                       "No space left on device"}),
    [](const testing::TestParamInfo<WriteErrorCase> &p) { return p.param.name; });

TEST(BrokenPipe, EndsTheProcessBySigpipeByDefault)
{
    Invocation inv;
    inv.out = Out::PipeWithoutReader;
    const Result r = run(inv);
    ASSERT_FALSE(r.hung);
    ASSERT_TRUE(WIFSIGNALED(r.waitStatus)) << "wait status " << r.waitStatus;
    EXPECT_EQ(WTERMSIG(r.waitStatus), SIGPIPE);
    EXPECT_EQ(r.err, "");
}

} // namespace

// Without a usable WORDLIST every test would only say that exec failed:
// stop before running any.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char *path = std::getenv("WORDLIST");
    if (path == nullptr || *path == '\0') {
        std::cerr
            << "process_tests: WORDLIST is not set: set it to the wordlist executable to test\n";
        return 1;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr || access(resolved, X_OK) != 0) {
        std::cerr << "process_tests: WORDLIST=" << path << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    executable = resolved;
    return RUN_ALL_TESTS();
}

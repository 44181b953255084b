// timeit: compare two commands' median wall time per run and peak resident
// memory.
//
//     timeit RUNS COMMAND_A... -- COMMAND_B...
//
// Wall time: each run forks, points standard output at /dev/null and
// executes the command; it is timed from before the fork to after the child
// is reaped. The order alternates (A B, then B A, ...) so that neither
// command keeps the advantage of going first while the machine's load drifts.
//
// Peak memory: the child's ru_maxrss would also count the forked copy of
// this program that runs before exec, so instead the command is stopped at
// its exit under ptrace and its own high-water mark (VmHWM) is read from
// /proc.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "timeit: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void failCommand(const char *command, const char *what)
{
    std::fprintf(stderr, "timeit: %s: %s\n", command, what);
    std::exit(1);
}

double now()
{
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
        fail("clock_gettime");
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    return status;
}

void checkExitedZero(const char *command, int status)
{
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failCommand(command, "did not exit with status 0");
    }
}

// Runs in the child: standard output to /dev/null, then the command.
[[noreturn]] void execCommand(const std::vector<char *> &argv, int devNull)
{
    if (dup2(devNull, STDOUT_FILENO) < 0) {
        _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

double timeOnce(const std::vector<char *> &argv, int devNull)
{
    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        execCommand(argv, devNull);
    }
    const int status = waitFor(pid);
    const double end = now();
    checkExitedZero(argv[0], status);
    return end - start;
}

// The VmHWM line of /proc/PID/status, in KiB.
long highWaterKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

long peakRssKiB(const std::vector<char *> &argv, int devNull)
{
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(125);
        }
        execCommand(argv, devNull);
    }

    // A traced child stops with SIGTRAP once exec has loaded the command.
    int status = waitFor(pid);
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != SIGTRAP) {
        failCommand(argv[0], "could not be traced");
    }
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0) {
        fail("ptrace");
    }

    long kib = -1;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_CONT, pid, nullptr, signal) != 0) {
            fail("ptrace");
        }
        status = waitFor(pid);
        if (!WIFSTOPPED(status)) {
            break;
        }
        signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            kib = highWaterKiB(pid);
        } else {
            signal = WSTOPSIG(status); // deliver whatever else stopped it
        }
    }
    checkExitedZero(argv[0], status);
    if (kib < 0) {
        failCommand(argv[0], "no VmHWM read at exit");
    }
    return kib;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values[mid];
    }
    return (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: timeit RUNS COMMAND_A... -- COMMAND_B...\n";
    if (argc < 5) {
        std::fputs(usage, stderr);
        return 1;
    }
    char *end = nullptr;
    const long runs = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || runs < 1 || runs > 1000000) {
        std::fprintf(stderr, "timeit: bad run count: %s\n", argv[1]);
        return 1;
    }

    std::vector<char *> a;
    std::vector<char *> b;
    int i = 2;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        a.push_back(argv[i]);
    }
    for (++i; i < argc; ++i) {
        b.push_back(argv[i]);
    }
    if (a.empty() || b.empty()) {
        std::fputs(usage, stderr);
        return 1;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);

    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) {
        fail("/dev/null");
    }

    // A few unrecorded runs bring both executables into the page cache.
    for (int w = 0; w < 5; ++w) {
        timeOnce(a, devNull);
        timeOnce(b, devNull);
    }

    std::vector<double> ta;
    std::vector<double> tb;
    for (long r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            ta.push_back(timeOnce(a, devNull));
            tb.push_back(timeOnce(b, devNull));
        } else {
            tb.push_back(timeOnce(b, devNull));
            ta.push_back(timeOnce(a, devNull));
        }
    }

    std::vector<long> ra;
    std::vector<long> rb;
    for (int r = 0; r < 11; ++r) {
        ra.push_back(peakRssKiB(a, devNull));
        rb.push_back(peakRssKiB(b, devNull));
    }

    const double wa = median(ta);
    const double wb = median(tb);
    std::printf("%-20s %14s %16s\n", "", "median wall", "peak RSS");
    std::printf("%-20s %11.1f us %12ld KiB\n", a[0], wa * 1e6, median(ra));
    std::printf("%-20s %11.1f us %12ld KiB\n", b[0], wb * 1e6, median(rb));
    std::printf("wall time ratio: %.3f (%ld alternating runs of each)\n", wa / wb, runs);
    return 0;
}

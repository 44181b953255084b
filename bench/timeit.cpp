// timeit: compare commands' median wall time per run and peak resident
// memory, the first command against each of the others.
//
//     timeit RUNS COMMAND_A... -- COMMAND_B... [-- COMMAND_C...]...
//
// Wall time: each run forks, points standard output at /dev/null and
// executes the command; it is timed from before the fork to after the child
// is reaped. The order alternates (A B C, then C B A, ...) so that no
// command keeps the advantage of its place while the machine's load drifts.
//
// Peak memory: the child's ru_maxrss would also count the forked copy of
// this program that runs before exec, so instead the command is stopped at
// its exit under ptrace and its own high-water mark (VmHWM) is read from
// /proc.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
// POSIX's names that C++'s <csignal>, <cstdlib> and <ctime> need not
// declare: SIGTRAP; the W* macros, which glibc's <stdlib.h> defines before
// <sys/wait.h> can; clock_gettime.
// NOLINTBEGIN(modernize-deprecated-headers)
#include <signal.h>
#include <stdlib.h>
#include <time.h>
// NOLINTEND(modernize-deprecated-headers)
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
    // NOLINTNEXTLINE(misc-include-cleaner): <time.h> has it, from a private header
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
    const char *usage = "usage: timeit RUNS COMMAND_A... -- COMMAND_B... [-- COMMAND_C...]...\n";
    if (argc < 5) {
        std::fputs(usage, stderr);
        return 1;
    }
    char *end = nullptr; // NOLINT(misc-const-correctness): strtol sets it through a char **
    const long runs = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || runs < 1 || runs > 1000000) {
        std::fprintf(stderr, "timeit: bad run count: %s\n", argv[1]);
        return 1;
    }

    std::vector<std::vector<char *>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    const bool anyEmpty = std::any_of(commands.begin(), commands.end(),
                                      [](const std::vector<char *> &c) { return c.empty(); });
    if (commands.size() < 2 || anyEmpty) {
        std::fputs(usage, stderr);
        return 1;
    }
    for (std::vector<char *> &c : commands) {
        c.push_back(nullptr);
    }
    const size_t n = commands.size();

    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) {
        fail("/dev/null");
    }

    // A few unrecorded runs bring the executables into the page cache.
    for (int w = 0; w < 5; ++w) {
        for (const std::vector<char *> &c : commands) {
            timeOnce(c, devNull);
        }
    }

    std::vector<std::vector<double>> times(n);
    for (long r = 0; r < runs; ++r) {
        for (size_t k = 0; k < n; ++k) {
            const size_t c = r % 2 == 0 ? k : n - 1 - k;
            times[c].push_back(timeOnce(commands[c], devNull));
        }
    }

    std::vector<std::vector<long>> rss(n);
    for (int r = 0; r < 11; ++r) {
        for (size_t c = 0; c < n; ++c) {
            rss[c].push_back(peakRssKiB(commands[c], devNull));
        }
    }

    std::vector<double> wall(n);
    std::transform(times.begin(), times.end(), wall.begin(),
                   [](const std::vector<double> &t) { return median(t); });
    std::printf("%-20s %14s %16s\n", "", "median wall", "peak RSS");
    for (size_t c = 0; c < n; ++c) {
        std::printf("%-20s %11.1f us %12ld KiB\n", commands[c][0], wall[c] * 1e6, median(rss[c]));
    }
    std::printf("wall time ratios (%ld alternating runs of each):\n", runs);
    for (size_t c = 1; c < n; ++c) {
        std::printf("  %s / %s: %.3f\n", commands[0][0], commands[c][0], wall[0] / wall[c]);
    }
    return 0;
}

#include "run_all.h"

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX's sigaction, not <csignal>'s
#include <unistd.h>

#include <gtest/gtest.h>

#include "scratch.h"

namespace {

// What a crash report needs, kept where a signal handler may read it.
const char *binary = "";
char runningCase[512];
struct sigaction previous[NSIG];
volatile sig_atomic_t reported = 0;

// The standard descriptors that a case has pointed at a scratch file.
struct Captured {
    volatile sig_atomic_t real = -1, scratch = -1;
};
Captured captured[3];

// Whether GoogleTest started its run (it does not after printing its
// help, nor when it lists the cases), and how many cases it started.
bool programStarted = false;
int casesStarted = 0;

class CaseRecorder : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest & /*unit*/) override { programStarted = true; }
    void OnTestStart(const testing::TestInfo &info) override
    {
        ++casesStarted;
        std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(),
                      info.name());
    }
    // Brief output leaves skipped cases out; they are named all the same,
    // with the reason, so that a skip is never silent.
    void OnTestEnd(const testing::TestInfo &info) override
    {
        runningCase[0] = '\0';
        const testing::TestResult &result = *info.result();
        if (result.Skipped() && GTEST_FLAG_GET(brief)) {
            std::cout << "[  SKIPPED ] " << info.test_suite_name() << '.' << info.name();
            for (int i = 0; i < result.total_part_count(); ++i) {
                const char *message = result.GetTestPartResult(i).message();
                if (*message != '\0') {
                    std::cout << ": " << message;
                }
            }
            // Out at once: a later case that crashes would lose it.
            std::cout << '\n' << std::flush;
        }
    }
};

void say(const char *text)
{
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    static_cast<void>(written);
}

// Copies what a captured descriptor took to the real one, and points it
// there again, with async-signal-safe calls only.
void giveBack(int fd)
{
    Captured &c = captured[fd];
    if (c.scratch < 0) {
        return;
    }
    static char buf[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(c.scratch, buf, sizeof buf, at)) > 0) {
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(c.real, buf + done, static_cast<std::size_t>(n - done));
            if (w <= 0) {
                break;
            }
            done += w;
        }
        at += n;
    }
    dup2(c.real, fd);
    c.scratch = -1;
}

// GoogleTest's brief output names no case before it fails, so a crash
// would leave only the shell's "Segmentation fault": name the case, then
// let the crash go on as it would have, to the sanitizer's handler or the
// default action. A sanitizer's report ends in abort() where the run asks
// for it (abort_on_error), which comes back here: it is named once.
extern "C" void reportCrash(int signal)
{
    giveBack(STDOUT_FILENO);
    giveBack(STDERR_FILENO);
    if (reported == 0) {
        reported = 1;
        say(binary);
        say(": crashed");
        if (runningCase[0] != '\0') {
            say(" in the case ");
            say(runningCase);
        }
        say(signal == SIGSEGV   ? " (SIGSEGV)\n"
            : signal == SIGBUS  ? " (SIGBUS)\n"
            : signal == SIGFPE  ? " (SIGFPE)\n"
            : signal == SIGABRT ? " (SIGABRT)\n"
                                : " (SIGILL)\n");
    }
    sigaction(signal, &previous[signal], nullptr);
    // A fault comes back when the handler returns; a signal that was sent
    // is sent again.
    if (previous[signal].sa_handler == SIG_DFL) {
        raise(signal);
    }
}

const char *strictSetting()
{
    const char *setting = std::getenv("WORDLIST_TESTS_STRICT");
    return setting != nullptr ? setting : "";
}

// Why a death test could not keep its child's standard error, which would
// fail the case or abort the binary in it ("Failed to open tmp file"), or
// "". GoogleTest 1.12 keeps it in /tmp whatever the environment says;
// later ones may take TEST_TMPDIR or TMPDIR first, as its TempDir() does:
// each is tried.
std::string whyDeathTestsCannotCapture()
{
    const std::string where = " GoogleTest keeps what a death test writes on standard error";
    std::string why = whyUnusable({"/tmp", "a file in /tmp, where" + where});
    for (const char *variable : {"TEST_TMPDIR", "TMPDIR"}) {
        const char *dir = std::getenv(variable);
        if (why.empty() && dir != nullptr && *dir != '\0') {
            why = whyUnusable({dir, "a file in " + std::string(dir) + " (" + variable +
                                        "), where a later" + where});
        }
    }
    return why;
}

// Why GoogleTest ran no case, as far as its flags tell.
std::string whyNoneRan()
{
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    if (GTEST_FLAG_GET(list_tests)) {
        return "--gtest_list_tests (or GTEST_LIST_TESTS) lists the cases and runs none";
    }
    if (!programStarted) {
        return "GoogleTest stopped before its run, as it does after printing its help (--help, "
               "-h, -? or --gtest_help)";
    }
    if (unit.test_to_run_count() == 0) {
        return "the filter (GTEST_FILTER or --gtest_filter) or the shard (GTEST_TOTAL_SHARDS and "
               "GTEST_SHARD_INDEX) selects none";
    }
    if (GTEST_FLAG_GET(repeat) == 0) {
        return "--gtest_repeat (or GTEST_REPEAT) is 0";
    }
    return "GoogleTest selected " + std::to_string(unit.test_to_run_count()) + " and started none";
}

} // namespace

void beginCapture(const CapturedFd &capture)
{
    captured[capture.fd].real = capture.realFd;
    captured[capture.fd].scratch = capture.scratchFd;
}

void endCapture(int fd)
{
    captured[fd].scratch = -1;
}

bool strict()
{
    return std::strcmp(strictSetting(), "1") == 0;
}

int runAllTests(const char *name, DeathTests deathTests)
{
    // A mistyped switch would run the tests loose without a word.
    const std::string setting = strictSetting();
    if (setting != "1" && setting != "0" && !setting.empty()) {
        std::cerr << name << ": WORDLIST_TESTS_STRICT is 1, 0 or empty, not '" << setting << "'\n";
        return kHarnessError;
    }
    if (const std::string why = whyScratchUnusable(); !why.empty()) {
        std::cerr << name << ": " << why << '\n';
        return kHarnessError;
    }
    if (deathTests == DeathTests::Some) {
        if (const std::string why = whyDeathTestsCannotCapture(); !why.empty()) {
            std::cerr << name << ": " << why << '\n';
            return kHarnessError;
        }
    }

    binary = name;
    testing::UnitTest::GetInstance()->listeners().Append(new CaseRecorder);
    struct sigaction action = {};
    action.sa_handler = reportCrash;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(signal, &action, &previous[signal]);
    }

    const int status = RUN_ALL_TESTS();
    if (casesStarted == 0) {
        std::cerr << name << ": no test case ran: " << whyNoneRan() << '\n';
        return 1;
    }
    // Else meson test would report a run that tested nothing as a pass.
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    if (status == 0 && unit.skipped_test_count() == unit.test_to_run_count()) {
        return 77;
    }
    return status;
}

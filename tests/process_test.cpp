// Tests of the wordlist executable as a process: its output, its exit
// status and its errors, with the standard descriptors set up per case.
// WORDLIST names the executable to test; tests/process.cpp runs it.

#include <cerrno>
#include <csignal>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace {

const std::string kLine = "one, two, three, four, five, \n";

// A terminal turns the line feed into its own line ending.
const std::string kLineOnTerminal = "one, two, three, four, five, \r\n";

using Strings = std::vector<std::string>;

// The default invocation with one member set: with(&Invocation::cwd, "/").
template <typename Member, typename Value>
Invocation with(Member Invocation::*member, Value value)
{
    Invocation inv;
    inv.*member = std::move(value);
    return inv;
}

// Whatever it is given, the program writes the one line, in one write, and
// exits 0.
struct OutputCase {
    const char *name;
    Invocation inv;
};

void PrintTo(const OutputCase &c, std::ostream *os)
{
    *os << c.name;
}

const char *nameOf(Out out)
{
    switch (out) {
    case Out::Pipe:
        return "Pipe";
    case Out::Socket:
        return "Socket";
    case Out::File:
        return "File";
    case Out::Terminal:
        return "Terminal";
    case Out::DevFull:
        return "DevFull";
    case Out::Closed:
        return "Closed";
    case Out::PipeWithoutReader:
        return "PipeWithoutReader";
    }
    return "unknown";
}

} // namespace

// Found by GoogleTest beside Out, for the parameters of failing cases.
void PrintTo(Out out, std::ostream *os)
{
    *os << nameOf(out);
}

namespace {

class Output : public testing::TestWithParam<std::tuple<OutputCase, Out>> {};

TEST_P(Output, IsTheExactLineInOneWriteAndExitStatusZero)
{
    Invocation inv = std::get<0>(GetParam()).inv;
    inv.out = std::get<1>(GetParam());
    SKIP_IF_UNAVAILABLE(inv);
    const Result r = run(inv);
    ASSERT_EQ(r.harnessError, "") << "the harness failed";
    EXPECT_EQ(howItEnded(r), exited(0));
    if (inv.out == Out::Socket) {
        // One write keeps the line whole among other writers of the same
        // pipe or O_APPEND file.
        EXPECT_EQ(r.outWrites, std::vector<std::string>{kLine}) << "the writes to standard output";
    } else {
        EXPECT_EQ(r.out, inv.out == Out::Terminal ? kLineOnTerminal : kLine);
    }
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Invocations, Output,
    testing::Combine(
        testing::Values(
            OutputCase{"NoArguments", Invocation{}},
            OutputCase{"SeveralArguments",
                       with(&Invocation::args, Strings{"a", "--help", "-", "two words"})},
            OutputCase{"EmptyArgument", with(&Invocation::args, Strings{""})},
            OutputCase{"NonUtf8Arguments", with(&Invocation::args, Strings{"\xff\xfe", "\xc3"})},
            OutputCase{"EmptyEnvironment", with(&Invocation::env, Strings{})},
            OutputCase{"OddLocale",
                       with(&Invocation::env, Strings{"LC_ALL=xx_YY.bogus", "LANG=\xff"})},
            OutputCase{"OtherWorkingDirectory", with(&Invocation::cwd, "/")},
            OutputCase{"StdinClosed", with(&Invocation::in, In::Closed)},
            OutputCase{"StdinPipeHeldOpen", with(&Invocation::in, In::OpenPipe)},
            OutputCase{"StdinTerminal", with(&Invocation::in, In::Terminal)}),
        testing::Values(Out::Pipe, Out::Socket, Out::File, Out::Terminal)),
    [](const testing::TestParamInfo<Output::ParamType> &p) {
        return std::string(std::get<0>(p.param).name) + "To" + nameOf(std::get<1>(p.param));
    });

// A write that fails is reported, never passed off as success; so is a
// close of standard output that fails, though every write went through, as
// some file systems (NFS, for one) report a lost write only then.
struct WriteErrorCase {
    const char *name;
    Out out;
    Sigpipe sigpipe;
    int closeError;
    const char *reason;
};

void PrintTo(const WriteErrorCase &c, std::ostream *os)
{
    *os << c.name;
}

class WriteError : public testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsReportedInOneWriteWithExitStatusOne)
{
    Invocation inv;
    inv.out = GetParam().out;
    inv.sigpipe = GetParam().sigpipe;
    inv.closeStdoutError = GetParam().closeError;
    SKIP_IF_UNAVAILABLE(inv);
    const Result r = run(inv);
    ASSERT_EQ(r.harnessError, "") << "the harness failed";
    EXPECT_EQ(howItEnded(r), exited(1));
    // One write keeps the message one line among other writers.
    EXPECT_EQ(r.errWrites, std::vector<std::string>{std::string("wordlist: write error: ") +
                                                    GetParam().reason + "\n"})
        << "the writes to standard error";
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
                       "No space left on device"},
        // A number the C library has no text for, whose text it would
        // otherwise allocate.
        WriteErrorCase{"CloseFailsWithAnUnknownError", Out::Pipe, Sigpipe::Default, 4000,
                       "Unknown error 4000"}),
    [](const testing::TestParamInfo<WriteErrorCase> &p) { return p.param.name; });

TEST(BrokenPipe, EndsTheProcessBySigpipeByDefault)
{
    Invocation inv;
    inv.out = Out::PipeWithoutReader;
    const Result r = run(inv);
    ASSERT_EQ(r.harnessError, "") << "the harness failed";
    EXPECT_EQ(howItEnded(r), killedBy(SIGPIPE));
    EXPECT_EQ(r.err, "");
}

} // namespace

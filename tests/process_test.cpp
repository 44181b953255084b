// Tests of the wordlist executable as a process: its output, its exit
// status and its errors, with the standard descriptors set up per case.
// WORDLIST names the executable to test; tests/process.cpp runs it.

#include <cerrno>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <cstdint>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <linux/limits.h>
// POSIX's names that C++'s <csignal> and <cstdlib> need not declare: SIGPIPE;
// mkdtemp and realpath; the W* macros, which glibc's <stdlib.h> defines
// before <sys/wait.h> can.
// NOLINTBEGIN(modernize-deprecated-headers)
#include <signal.h>
#include <stdlib.h>
// NOLINTEND(modernize-deprecated-headers)
#include <sys/auxv.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "close_filter.h"
#include "expected_line.h"
#include "process.h"
#include "run_all.h"
#include "scratch.h"

namespace {

const std::string kLine = WORDLIST_EXPECTED_LINE "\n";

// A terminal turns the line feed into its own line ending.
const std::string kLineOnTerminal = WORDLIST_EXPECTED_LINE "\r\n";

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
    // cppcheck-suppress uninitMemberVarNoCtor ; every row sets it, and a default would
    // keep -Wmissing-field-initializers from saying when one does not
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

// Found by GoogleTest beside Out, for the parameters of failing cases: an
// anonymous namespace would hide it from that lookup.
static void PrintTo(Out out, std::ostream *os) // NOLINT(misc-use-anonymous-namespace)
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

// A case's name: the invocation's, then the output's, NoArgumentsToPipe.
std::string caseAndOutput(const testing::TestParamInfo<Output::ParamType> &p)
{
    return std::string(std::get<0>(p.param).name) + "To" + nameOf(std::get<1>(p.param));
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
    caseAndOutput);

// The arguments a user tries first, alone, and the extremes: the program
// takes no option and no operand, so it ignores them all.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Output,
    testing::Combine(
        testing::Values(
            OutputCase{"Help", with(&Invocation::args, Strings{"--help"})},
            OutputCase{"ShortHelp", with(&Invocation::args, Strings{"-h"})},
            OutputCase{"Version", with(&Invocation::args, Strings{"--version"})},
            OutputCase{"ShortVersion", with(&Invocation::args, Strings{"-V"})},
            OutputCase{"Verbose", with(&Invocation::args, Strings{"-v"})},
            OutputCase{"Quiet", with(&Invocation::args, Strings{"--quiet"})},
            OutputCase{"ShortQuiet", with(&Invocation::args, Strings{"-q"})},
            OutputCase{"EndOfOptions", with(&Invocation::args, Strings{"--"})},
            OutputCase{"EndOfOptionsThenVersion",
                       with(&Invocation::args, Strings{"--", "--version"})},
            OutputCase{"Dash", with(&Invocation::args, Strings{"-"})},
            OutputCase{"UnknownLongOption", with(&Invocation::args, Strings{"--no-such-option"})},
            OutputCase{"UnknownShortOption", with(&Invocation::args, Strings{"-x"})},
            OutputCase{"OptionWithValue", with(&Invocation::args, Strings{"--output=/dev/null"})},
            OutputCase{"AWord", with(&Invocation::args, Strings{"six"})},
            // Beyond any buffer of a page or so, within the kernel's limit
            // on one argument (128 KiB).
            OutputCase{"LongArgument", with(&Invocation::args, Strings{std::string(100000, 'x')})},
            OutputCase{"ManyArguments", with(&Invocation::args, Strings(10000, "x"))}),
        testing::Values(Out::Pipe)),
    caseAndOutput);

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
        // NOLINTNEXTLINE(misc-include-cleaner): <cerrno> has it, from a kernel header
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

// The harness's close filter itself. Without it, or where libseccomp
// fails, these are skipped, saying why (failed under strict()).
#define SKIP_UNLESS_MADE(filter)                                                                   \
    do {                                                                                           \
        if (!(filter).failure().empty()) {                                                         \
            if (strict()) {                                                                        \
                FAIL() << "no close filter, and strict runs skip nothing: " << (filter).failure(); \
            }                                                                                      \
            GTEST_SKIP() << "making the close filter: " << (filter).failure();                     \
        }                                                                                          \
    } while (false)

// How an ELF executable's file starts: its header, with the machine,
// class, byte order and flags given.
struct ElfHeader {
    // cppcheck-suppress-begin uninitMemberVarNoCtor ; every header given sets them, and a
    // default would keep -Wmissing-field-initializers from saying when one does not
    std::uint16_t machine;
    unsigned char elfClass;
    unsigned char byteOrder;
    // cppcheck-suppress-end uninitMemberVarNoCtor
    std::uint32_t flags = 0;
};

template <typename Ehdr>
std::string bytesOf(const ElfHeader &h)
{
    const bool swap = (h.byteOrder == ELFDATA2LSB) != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const std::uint16_t type = ET_EXEC;
    Ehdr e{};
    std::memcpy(e.e_ident, ELFMAG, SELFMAG);
    e.e_ident[EI_CLASS] = h.elfClass;
    e.e_ident[EI_DATA] = h.byteOrder;
    e.e_ident[EI_VERSION] = EV_CURRENT;
    e.e_type = swap ? __builtin_bswap16(type) : type;
    e.e_machine = swap ? __builtin_bswap16(h.machine) : h.machine;
    e.e_flags = swap ? __builtin_bswap32(h.flags) : h.flags;
    return std::string(reinterpret_cast<const char *>(&e), sizeof e);
}

std::string elfHeader(const ElfHeader &h)
{
    return h.elfClass == ELFCLASS64 ? bytesOf<Elf64_Ehdr>(h) : bytesOf<Elf32_Ehdr>(h);
}

// path as realpath resolves it, absolute, which needs no /proc; or "",
// with why saying why not.
std::string resolvedPath(const std::string &path, std::string &why)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        why = "realpath of " + path + " failed: " + std::strerror(errno);
        return "";
    }
    return resolved;
}

// A directory made in the scratch directory, and the files put in it, all
// removed at the end. Its path is absolute, so that it holds whatever the
// working directory.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string made = scratchDirectory() + "/wordlist-test-XXXXXX";
        if (mkdtemp(made.data()) == nullptr) {
            failure_ = "mkdtemp in " + scratchDirectory() + " failed: " + std::strerror(errno);
            return;
        }
        path_ = resolvedPath(made, failure_);
        if (path_.empty()) {
            rmdir(made.c_str());
        }
    }
    ~ScratchDirectory()
    {
        for (const std::string &file : files_) {
            unlink(file.c_str());
        }
        if (!path_.empty()) {
            rmdir(path_.c_str());
        }
    }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    const std::string &path() const { return path_; }
    std::string pathOf(const std::string &name) const { return path_ + "/" + name; }
    // Why the directory or a file in it could not be made, or "".
    const std::string &failure() const { return failure_; }

    // A file to put there: its name and what it holds.
    struct File {
        std::string name;
        std::string content;
    };

    // Puts the file there; false when it cannot, saying why in failure().
    bool put(const File &what)
    {
        if (path_.empty()) {
            return false;
        }
        const std::string &content = what.content;
        const std::string file = pathOf(what.name);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        if (fd < 0) {
            failure_ = "open of " + file + " failed: " + std::strerror(errno);
            return false;
        }
        files_.push_back(file);
        const bool written =
            write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        failure_ = written ? "" : "write to " + file + " failed: " + std::strerror(errno);
        close(fd);
        return written;
    }

    // A symbolic link to put there: its name and the path it holds.
    struct Link {
        std::string name;
        std::string target;
    };

    // Puts the link there; false when it cannot, saying why in failure().
    bool link(const Link &what)
    {
        if (path_.empty()) {
            return false;
        }
        const std::string file = pathOf(what.name);
        if (symlink(what.target.c_str(), file.c_str()) != 0) {
            failure_ =
                "symlink " + file + " to " + what.target + " failed: " + std::strerror(errno);
            return false;
        }
        files_.push_back(file);
        return true;
    }

private:
    std::string path_;
    std::string failure_;
    std::vector<std::string> files_;
};

// The tests' own executable, by the name it was run by, which needs no
// /proc.
std::string ownExecutable()
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): getauxval gives the address as a number
    const auto *name = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
    return name != nullptr ? name : "/proc/self/exe";
}

// A program whose ELF header names an ABI libseccomp knows is covered
// where libseccomp can add that ABI beside this machine's own, as it can
// all of the same byte order; any other is named as beyond the filter.
struct AbiCase {
    // cppcheck-suppress-begin uninitMemberVarNoCtor ; every row sets them, and a default
    // would keep -Wmissing-field-initializers from saying when one does not
    const char *name;
    std::string file;  // how the program's file starts
    const char *named; // what the message must say of it
    bool known;        // to libseccomp
    // cppcheck-suppress-end uninitMemberVarNoCtor
};

void PrintTo(const AbiCase &c, std::ostream *os)
{
    *os << c.name;
}

// The filter's verdict on a program, why it misses it: none where named is
// "", else a reason that says named.
void expectVerdict(const std::optional<std::string> &why, const std::string &named)
{
    if (named.empty()) {
        EXPECT_EQ(why.value_or(""), "");
    } else if (!why) {
        ADD_FAILURE() << "the filter takes the program for one it covers";
    } else {
        EXPECT_TRUE(why->find(named) != std::string::npos)
            << "the reason does not say \"" << named << "\": " << *why;
    }
}

class ProgramAbi : public testing::TestWithParam<AbiCase> {};

TEST_P(ProgramAbi, IsCoveredWhereLibseccompAddsItElseNamed)
{
    CloseFilter filter(EIO);
    SKIP_UNLESS_MADE(filter);
    const std::string &file = GetParam().file;
    // binfmt_misc's handlers none, whatever the machine's.
    ScratchDirectory files;
    ScratchDirectory binfmtMisc;
    ASSERT_TRUE(files.put({"program", file})) << files.failure();
    ASSERT_TRUE(binfmtMisc.put({"status", "enabled\n"})) << binfmtMisc.failure();
    filter.readHandlersIn(binfmtMisc.path());
    const bool littleHere = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const bool otherOrder = file.rfind(ELFMAG, 0) == 0 && file.size() > EI_DATA &&
                            (file[EI_DATA] == ELFDATA2LSB) != littleHere;
    expectVerdict(filter.whyMisses(files.pathOf("program")),
                  GetParam().known && !otherOrder ? "" : GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(
    ElfHeaders, ProgramAbi,
    testing::Values(
        AbiCase{"X86_64", elfHeader({EM_X86_64, ELFCLASS64, ELFDATA2LSB}), "for x86_64,", true},
        AbiCase{"X32", elfHeader({EM_X86_64, ELFCLASS32, ELFDATA2LSB}), "for x32,", true},
        AbiCase{"I386", elfHeader({EM_386, ELFCLASS32, ELFDATA2LSB}), "for x86,", true},
        AbiCase{"Arm", elfHeader({EM_ARM, ELFCLASS32, ELFDATA2LSB, EF_ARM_EABI_VER5}), "for arm,",
                true},
        // Another table of system call numbers.
        AbiCase{"ArmOldAbi", elfHeader({EM_ARM, ELFCLASS32, ELFDATA2LSB}), "for arm-oabi,", false},
        AbiCase{"S390x", elfHeader({EM_S390, ELFCLASS64, ELFDATA2MSB}), "for s390x,", true},
        AbiCase{"Ppc64", elfHeader({EM_PPC64, ELFCLASS64, ELFDATA2MSB}), "for ppc64,", true},
        AbiCase{"Ppc64le", elfHeader({EM_PPC64, ELFCLASS64, ELFDATA2LSB}), "for ppc64le,", true},
        // Told apart by a flag alone.
        AbiCase{"MipsO32", elfHeader({EM_MIPS, ELFCLASS32, ELFDATA2MSB}), "for mips,", true},
        AbiCase{"MipsN32", elfHeader({EM_MIPS, ELFCLASS32, ELFDATA2MSB, EF_MIPS_ABI2}),
                "for mips64n32,", true},
        AbiCase{"Riscv32", elfHeader({EM_RISCV, ELFCLASS32, ELFDATA2LSB}), "for riscv32,", false},
        AbiCase{"UnknownMachine", elfHeader({EM_SPARCV9, ELFCLASS64, ELFDATA2MSB}),
                "for machine 43,", false},
        AbiCase{"CutShort", elfHeader({EM_X86_64, ELFCLASS64, ELFDATA2LSB}).substr(0, 20),
                "its ELF header is cut short", false},
        // Runs an interpreter of the machine's.
        AbiCase{"Script", "#!/bin/sh\n", "", true}),
    [](const testing::TestParamInfo<AbiCase> &p) { return p.param.name; });

TEST(CloseFilter, CoversTheTestsOwnAbi)
{
    const CloseFilter filter(EIO);
    SKIP_UNLESS_MADE(filter);
    EXPECT_EQ(filter.whyMisses(ownExecutable()).value_or(""), "");
}

// The kernel hands some files to an interpreter, whose system calls are
// then the ones made: the filter covers such a program where it covers
// the interpreter that binfmt_misc's handler or the #! line names, and
// names the one it misses, or what it could not read.
const std::string kMissing = "(none)";

struct InterpreterCase {
    // cppcheck-suppress-begin uninitMemberVarNoCtor ; every row sets those with no default,
    // and one would keep -Wmissing-field-initializers from saying when a row does not
    const char *name;
    const char *named;                // what the reason must say, or "" where covered
    std::string program;              // the program's file; kMissing: none
    std::string interpreter;          // what the handlers and #! lines name; "": the tests' own
    Strings handlers;                 // binfmt_misc's files beside its status
    std::string status = "enabled\n"; // kMissing: no binfmt_misc
    std::string programName = "program";
    // cppcheck-suppress-end uninitMemberVarNoCtor
};

void PrintTo(const InterpreterCase &c, std::ostream *os)
{
    *os << c.name;
}

// A handler's file as binfmt_misc shows it, for a magic at offset.
std::string byMagic(std::size_t offset, const std::string &magic, const std::string &mask = "",
                    const std::string &state = "enabled",
                    const std::string &interpreter = "{interpreter}")
{
    return state + "\ninterpreter " + interpreter + "\nflags: \noffset " + std::to_string(offset) +
           "\nmagic " + magic + "\n" + (mask.empty() ? "" : "mask " + mask + "\n");
}

std::string byExtension(const std::string &extension)
{
    return "enabled\ninterpreter {interpreter}\nflags: \nextension ." + extension + "\n";
}

// The paths that {interpreter} and {program} stand for in a case's files.
struct Paths {
    std::string interpreter;
    std::string program;
};

// Makes dir the working directory for as long as it lives, then puts the
// one before back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string &dir)
        : before_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        if (before_ < 0) {
            failure_ = std::string("open of the working directory failed: ") + std::strerror(errno);
        } else if (chdir(dir.c_str()) != 0) {
            failure_ = "chdir to " + dir + " failed: " + std::strerror(errno);
        }
    }
    ~WorkingDirectory()
    {
        if (before_ >= 0) {
            if (fchdir(before_) != 0) {
                ADD_FAILURE() << "the working directory could not be put back: "
                              << std::strerror(errno);
            }
            close(before_);
        }
    }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

    // Why dir could not be made the working directory, or "".
    const std::string &failure() const { return failure_; }

private:
    int before_;
    std::string failure_;
};

// text with the paths put in.
std::string withPaths(std::string text, const Paths &paths)
{
    for (const auto &[name, path] :
         {std::pair<std::string, const std::string &>{"{interpreter}", paths.interpreter},
          std::pair<std::string, const std::string &>{"{program}", paths.program}}) {
        for (std::size_t at; (at = text.find(name)) != std::string::npos;) {
            text.replace(at, name.size(), path);
        }
    }
    return text;
}

class Interpreter : public testing::TestWithParam<InterpreterCase> {};

TEST_P(Interpreter, IsCoveredWhereItsInterpreterIsElseNamed)
{
    CloseFilter filter(EIO);
    SKIP_UNLESS_MADE(filter);
    const InterpreterCase &c = GetParam();
    ScratchDirectory files;
    ScratchDirectory binfmtMisc;
    // The interpreter is the file beside the program: the case's, or a link
    // to the tests' own executable.
    if (c.interpreter.empty()) {
        std::string why;
        const std::string own = resolvedPath(ownExecutable(), why);
        ASSERT_NE(own, "") << why;
        ASSERT_TRUE(files.link({"interpreter", own})) << files.failure();
    } else if (c.interpreter != kMissing) {
        ASSERT_TRUE(files.put({"interpreter", c.interpreter})) << files.failure();
    }
    // A handler names the interpreter by its path, whatever that holds. A
    // #! line names it from the working directory, made the program's
    // below: the kernel ends a #! line's interpreter at the first blank,
    // and the path may hold one (TMPDIR's, or the build's).
    const Paths paths{files.pathOf("interpreter"), files.pathOf(c.programName)};
    const Paths inScript{"./interpreter", paths.program};
    if (c.program != kMissing) {
        ASSERT_TRUE(files.put({c.programName, withPaths(c.program, inScript)})) << files.failure();
    }
    if (c.status != kMissing) {
        ASSERT_TRUE(binfmtMisc.put({"status", c.status})) << binfmtMisc.failure();
    }
    for (std::size_t i = 0; i < c.handlers.size(); ++i) {
        ASSERT_TRUE(
            binfmtMisc.put({"handler" + std::to_string(i), withPaths(c.handlers[i], paths)}))
            << binfmtMisc.failure();
    }
    filter.readHandlersIn(c.status != kMissing ? binfmtMisc.path() : binfmtMisc.pathOf("missing"));
    const WorkingDirectory besideTheProgram(files.path());
    ASSERT_EQ(besideTheProgram.failure(), "");
    expectVerdict(filter.whyMisses(paths.program), c.named);
}

// Of no ABI libseccomp knows, whatever the machine: SPARC.
const std::string kForeign = elfHeader({EM_SPARCV9, ELFCLASS64, ELFDATA2MSB});
const std::string kOtherForeign = elfHeader({EM_SPARC, ELFCLASS32, ELFDATA2MSB});
// kForeign's machine, big-endian at offset 18.
const char *const kForeignMachine = "002b";

INSTANTIATE_TEST_SUITE_P(
    Kernel, Interpreter,
    testing::Values(
        InterpreterCase{"NoHandler", "for machine 43,", kForeign, "", {}},
        InterpreterCase{"HandlerByMagic", "", kForeign, "", {byMagic(18, kForeignMachine)}},
        // 0x2b under the mask 0xfe is 0x2a.
        InterpreterCase{"HandlerByMagicUnderMask", "", kForeign, "", {byMagic(18, "002a", "fffe")}},
        InterpreterCase{
            "HandlerOfOtherMagic", "for machine 43,", kForeign, "", {byMagic(18, "002a", "ffff")}},
        InterpreterCase{"HandlerDisabled",
                        "for machine 43,",
                        kForeign,
                        "",
                        {byMagic(18, kForeignMachine, "", "disabled")}},
        InterpreterCase{"BinfmtMiscDisabled",
                        "for machine 43,",
                        kForeign,
                        "",
                        {byMagic(18, kForeignMachine)},
                        "disabled\n"},
        InterpreterCase{"HandlerByExtension",
                        "",
                        kForeign,
                        "",
                        {byExtension("sparc")},
                        "enabled\n",
                        "program.sparc"},
        InterpreterCase{"HandlerOfOtherExtension",
                        "for machine 43,",
                        kForeign,
                        "",
                        {byExtension("sparc")},
                        "enabled\n",
                        "program.sparc64"},
        InterpreterCase{"HandlerOfAnotherAbi",
                        "(binfmt_misc's handler handler0), which cannot be matched: it is a 32-bit "
                        "big-endian ELF executable for machine 2,",
                        kForeign,
                        kOtherForeign,
                        {byMagic(18, kForeignMachine)}},
        InterpreterCase{"HandlerInterpreterMissing",
                        "which cannot be read to tell what runs it: open of",
                        kForeign,
                        kMissing,
                        {byMagic(18, kForeignMachine)}},
        InterpreterCase{"HandlerGarbled",
                        "cannot make out",
                        kForeign,
                        "",
                        {"enabled\ninterpreter {interpreter}\nflags: \noffset 0\nmagic 7g\n"}},
        InterpreterCase{"ALoopOfHandlers",
                        "more interpreters than the kernel allows",
                        kForeign,
                        "",
                        {byMagic(18, kForeignMachine, "", "enabled", "{program}")}},
        InterpreterCase{"BinfmtMiscUnreadable",
                        "; binfmt_misc's handlers, which could run it through an interpreter, "
                        "cannot read",
                        kForeign,
                        "",
                        {},
                        kMissing},
        InterpreterCase{"ScriptOfTheMachine", "", "#!{interpreter}\n", "", {}},
        InterpreterCase{"ScriptWithBlanksAndAnArgument", "", "#! \t{interpreter} -x\n", "", {}},
        InterpreterCase{"ScriptOfAnotherAbi",
                        "(its #! line), which cannot be matched",
                        "#!{interpreter}\n",
                        kForeign,
                        {}},
        InterpreterCase{"ScriptWithoutInterpreter", "names no interpreter", "#!\n", "", {}},
        InterpreterCase{"NeitherElfNorScript",
                        "is neither an ELF executable nor a script",
                        "plain text\n",
                        "",
                        {}},
        InterpreterCase{
            "ProgramMissing", "cannot be read to tell what runs it: open of", kMissing, "", {}}),
    [](const testing::TestParamInfo<InterpreterCase> &p) { return p.param.name; });

// Under the filter, close(1) fails with the error it was made for (and,
// the call not being made, leaves standard output open); any other
// descriptor closes.
TEST(CloseFilter, FailsTheCloseOfStandardOutputOnly)
{
    SKIP_IF_SAID(whyNoCloseFilter());
    CloseFilter filter(EDQUOT);
    ASSERT_EQ(filter.failure(), "");
    const char *const faults[] = {
        "",
        "dup(2) failed",
        "the filter could not be installed",
        "close(1) did not fail with EDQUOT",
        "the close of another descriptor failed or left it open",
    };
    // NOLINTNEXTLINE(misc-include-cleaner): pid_t is <sys/types.h>'s, included
    const pid_t pid = fork();
    if (pid == 0) {
        const int other = dup(STDERR_FILENO);
        if (other < 0) {
            _exit(1);
        }
        if (filter.install().step != nullptr) {
            _exit(2);
        }
        if (close(STDOUT_FILENO) == 0 || errno != EDQUOT) {
            _exit(3);
        }
        _exit(close(other) == 0 && fcntl(other, F_GETFD) == -1 ? 0 : 4);
    }
    ASSERT_GE(pid, 0) << "fork failed: " << std::strerror(errno);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << std::strerror(errno);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was " << killedBy(WTERMSIG(status));
    const int fault = WEXITSTATUS(status);
    EXPECT_EQ(fault, 0) << (fault < 5 ? faults[fault] : "the child " + exited(fault));
}

// The tests' scratch files, the probes of /tmp and TMPDIR among them, are
// unlinked as they are made: a run leaves nothing behind.
TEST(ScratchFile, IsGoneFromItsDirectoryOnceMade)
{
    std::string dir = scratchDirectory() + "/wordlist-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr) << whyNoScratchFile(errno);
    const int fd = makeFileIn(dir);
    const int err = errno;
    std::vector<std::string> left;
    if (DIR *entries = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(entries)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                left.push_back(name);
                unlinkat(dirfd(entries), entry->d_name, 0);
            }
        }
        closedir(entries);
    }
    rmdir(dir.c_str());
    ASSERT_GE(fd, 0) << "cannot make a file in " << dir << ": " << std::strerror(err);
    close(fd);
    EXPECT_TRUE(left.empty()) << "makeFileIn left in " << dir << ": "
                              << testing::PrintToString(left);
}

} // namespace

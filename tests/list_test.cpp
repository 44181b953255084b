// In-process tests of the word list, its printing and the entry function.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected_line.h"
#include "failing_new.h"
#include "run_all.h"
#include "scratch.h"

// Built with AddressSanitizer or LeakSanitizer, the test has LeakSanitizer
// to tell about the entry's nodes. g++ says so by a macro for the first
// only, so the build defines WORDLIST_LEAK_SANITIZER; clang++ by features.
#if defined(__SANITIZE_ADDRESS__) || defined(WORDLIST_LEAK_SANITIZER)
#define HAVE_LEAK_SANITIZER 1
#elif defined(__has_feature)
// cppcheck-suppress syntaxError ; only clang++ reads this, whose __has_feature cppcheck lacks
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define HAVE_LEAK_SANITIZER 1
#endif
#endif
#ifdef HAVE_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

// The program is one file; take it whole, with its entry renamed so that
// the tests can call it.
#define main wordlist_main
#include "../main.cpp" // NOLINT(bugprone-suspicious-include): the program is this one file
#undef main

using namespace std::string_literals;

const std::string kLine = WORDLIST_EXPECTED_LINE "\n";

// Found by GoogleTest beside Failure, for the names of failing cases: an
// anonymous namespace would hide it from that lookup.
static void PrintTo(Failure how, std::ostream *os) // NOLINT(misc-use-anonymous-namespace)
{
    *os << (how == Failure::Throws ? "Throws" : "CallsNewHandler");
}

namespace {

// A string buffer that remembers what it held when last flushed.
class FlushRecorder : public std::stringbuf {
public:
    const std::string &flushed() const { return flushed_; }

protected:
    int sync() override
    {
        flushed_ = str();
        return 0;
    }

private:
    std::string flushed_;
};

// Points a standard stream at a FlushRecorder for the life of the object.
class Capture {
public:
    explicit Capture(std::ostream &stream) : stream_(stream), saved_(stream.rdbuf(&buf_)) {}
    ~Capture() { stream_.rdbuf(saved_); }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

    std::string text() const { return buf_.str(); }
    const FlushRecorder &buf() const { return buf_; }

private:
    FlushRecorder buf_;
    std::ostream &stream_;
    std::streambuf *saved_;
};

// Compares two byte strings. A long one is shown only around the first
// byte that differs, so that a failure stays readable.
testing::AssertionResult SameBytes(const char *actualExpr, const char *expectedExpr,
                                   const std::string &actual, const std::string &expected)
{
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
        actual.begin());
    const std::size_t from = at > 20 ? at - 20 : 0;
    auto shown = [&](const std::string &s) {
        return std::to_string(s.size()) + " bytes, from byte " + std::to_string(from) + ": " +
               testing::PrintToString(s.substr(std::min(from, s.size()), 60)) +
               (from + 60 < s.size() ? "..." : "");
    };
    return testing::AssertionFailure()
           << actualExpr << " differs from " << expectedExpr << " at byte " << at << "\n  "
           << actualExpr << ": " << shown(actual) << "\n  " << expectedExpr << ": "
           << shown(expected);
}

// An unlinked scratch file, closed when it goes out of scope.
class ScratchFile {
public:
    ScratchFile() : fd_(makeScratchFile())
    {
        if (fd_ < 0) {
            ADD_FAILURE() << whyNoScratchFile(errno);
        }
    }
    ~ScratchFile()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    int fd() const { return fd_; }
    std::string text() const { return fd_ >= 0 ? readFromStart(fd_) : ""; }

private:
    int fd_;
};

// A stream buffer whose every write fails and leaves errno alone.
class RefuseAll : public std::streambuf {
protected:
    int overflow(int) override { return traits_type::eof(); }
};

// Points a descriptor at a scratch file for the life of the object, then
// puts the original back, even if it was closed meanwhile.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int fd) : fd_(fd)
    {
        std::fflush(nullptr); // what the test has buffered is not the captured output
        saved_ = dup(fd_);
        if (file_.fd() < 0 || saved_ < 0 || dup2(file_.fd(), fd_) < 0) {
            ADD_FAILURE() << "cannot capture descriptor " << fd_ << ": " << std::strerror(errno);
        } else {
            beginCapture({fd_, saved_, file_.fd()});
        }
    }
    ~DescriptorCapture()
    {
        endCapture(fd_);
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
        }
    }
    DescriptorCapture(const DescriptorCapture &) = delete;
    DescriptorCapture &operator=(const DescriptorCapture &) = delete;

    std::string text() const { return file_.text(); }

private:
    int fd_;
    ScratchFile file_;
    int saved_ = -1;
};

// What one call of the entry did.
struct EntryRun {
    int status = 0;
    std::string toStdout; // on descriptor 1, past std::cout
    std::string toStderr; // on descriptor 2
};

// Calls the entry with std::cout on buf, errno set to staleErrno, and
// descriptors 1 and 2 captured: the entry closes descriptor 1, and its
// diagnostics go to descriptor 2 directly. This process's own descriptors
// and new-handler are as they were afterwards, so failures can be reported.
EntryRun callEntry(std::streambuf &buf, int staleErrno)
{
#ifdef HAVE_LEAK_SANITIZER
    // The entry's five nodes are never freed: they live until the process
    // ends. What is allocated while this lives is no leak.
    const __lsan::ScopedDisabler nodesLiveUntilExit;
#endif
    const std::new_handler saved = std::get_new_handler();
    EntryRun run{};
    {
        const DescriptorCapture out(STDOUT_FILENO);
        const DescriptorCapture err(STDERR_FILENO);
        std::streambuf *const cout = std::cout.rdbuf(&buf);
        errno = staleErrno;
        run.status = wordlist_main();
        std::cout.rdbuf(cout); // which clears the stream's error state too
        run.toStdout = out.text();
        run.toStderr = err.text();
    }
    std::set_new_handler(saved); // the program's would end this process
    return run;
}

// Nodes for a test, linked in order; the list is empty when there are none.
class List {
public:
    explicit List(const std::vector<std::string> &words) : nodes_(words.begin(), words.end())
    {
        for (std::size_t i = 0; i + 1 < nodes_.size(); ++i) {
            nodes_[i].next = &nodes_[i + 1];
        }
    }

    Word *head() { return nodes_.empty() ? nullptr : &nodes_.front(); }
    const std::vector<Word> &nodes() const { return nodes_; }

private:
    std::vector<Word> nodes_;
};

struct PrintCase {
    // cppcheck-suppress uninitMemberVarNoCtor ; every row sets it, and a default would
    // keep -Wmissing-field-initializers from saying when one does not
    const char *name;
    std::vector<std::string> words;
    std::string line;
};

void PrintTo(const PrintCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintLinkedList : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintLinkedList, WritesEachWordAndSeparatorThenFlushedLineFeed)
{
    List list(GetParam().words);
    const std::vector<Word> before = list.nodes();

    const Capture out(std::cout);
    printLinkedList(list.head());
    const std::string printed = out.text();
    EXPECT_PRED_FORMAT2(SameBytes, printed, GetParam().line);
    EXPECT_PRED_FORMAT2(SameBytes, out.buf().flushed(), out.text())
        << "what was written was not all flushed";

    // Printing only reads: every node keeps its word and its link, and a
    // second print gives the same line again.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_PRED_FORMAT2(SameBytes, list.nodes()[i].text, before[i].text) << "node " << i;
        EXPECT_EQ(list.nodes()[i].next, before[i].next) << "node " << i;
    }
    printLinkedList(list.head());
    EXPECT_PRED_FORMAT2(SameBytes, out.text(), printed + printed) << "a second print of the list";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PrintLinkedList,
    testing::Values(PrintCase{"Empty", {}, "\n"}, PrintCase{"OneNode", {"one"}, "one, \n"},
                    PrintCase{"EmptyWords", {"", ""}, ", , \n"},
                    // NOLINTNEXTLINE(misc-include-cleaner): ""s is <string>'s, included
                    PrintCase{"ZeroByteInWord", {"a\0b"s, "c"}, "a\0b, c, \n"s},
                    PrintCase{"FiveWords",
                              {"one", "two", "three", "four", "five"},
                              "one, two, three, four, five, \n"},
                    PrintCase{
                        "LongWord", {std::string(10000, 'x')}, std::string(10000, 'x') + ", \n"}),
    [](const testing::TestParamInfo<PrintCase> &p) { return p.param.name; });

TEST(WordConstructor, TakesTheWordAndLeavesTheNodeUnlinked)
{
    for (const std::string &word : {"one"s, "a\0b"s}) {
        SCOPED_TRACE(testing::Message() << "word " << testing::PrintToString(word));
        // Built over storage that is not zero, so that a link left unset
        // shows.
        alignas(Word) unsigned char storage[sizeof(Word)];
        std::memset(storage, 0xa5, sizeof storage);
        const Word *node = new (storage) Word(word);
        EXPECT_EQ(node->text, word);
        EXPECT_EQ(node->next, nullptr);
        node->~Word();
    }
}

TEST(Entry, PrintsTheFiveWordsAndReturnsZero)
{
    FlushRecorder line;
    const EntryRun r = callEntry(line, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(line.flushed(), kLine);
    EXPECT_EQ(line.str(), line.flushed());
    EXPECT_EQ(r.toStdout, "");
    EXPECT_EQ(r.toStderr, "") << "no diagnostic on success";
}

// A stream can fail with errno never set; the program then has no reason
// to give, and must not give a stale one.
TEST(Entry, ReportsAWriteErrorWithoutAReasonWhenErrnoIsNotSet)
{
    RefuseAll refused;
    const EntryRun r = callEntry(refused, ENOSPC);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.toStderr, "wordlist: write error\n");
    EXPECT_EQ(r.toStdout, "");
}

// Out of memory, the program writes the one message on standard error, in
// one write, and exits 1 at once, with nothing on standard output: each of
// the five nodes in turn is the one that cannot be had, whether operator
// new calls the new-handler or throws without it.
class EntryOutOfMemoryDeathTest : public testing::TestWithParam<std::tuple<Failure, long>> {};

TEST_P(EntryOutOfMemoryDeathTest, ReportsInOneWriteOnStandardErrorAndExitsOne)
{
    // The death test's process must be a fork of this one, sharing the
    // descriptors made here: standard output to a file, standard error to
    // a socket that keeps the boundaries of each write.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto [how, n] = GetParam();
    const ScratchFile out;
    int err[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, err), 0)
        << std::strerror(errno);
    EXPECT_EXIT(
        {
            if (dup2(out.fd(), STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0) {
                std::_Exit(2);
            }
            failAllocation(n, how);
            wordlist_main();
        },
        testing::ExitedWithCode(1), "");
    close(err[1]);
    std::vector<std::string> errWrites;
    char buf[4096];
    ssize_t got;
    while ((got = read(err[0], buf, sizeof buf)) > 0) {
        errWrites.emplace_back(buf, static_cast<std::size_t>(got));
    }
    close(err[0]);
    EXPECT_EQ(errWrites, std::vector<std::string>{"wordlist: out of memory\n"})
        << "the writes to standard error";
    EXPECT_EQ(out.text(), "") << "standard output";
}

INSTANTIATE_TEST_SUITE_P(NthNode, EntryOutOfMemoryDeathTest,
                         testing::Combine(testing::Values(Failure::CallsNewHandler,
                                                          Failure::Throws),
                                          testing::Range(1L, 6L)),
                         [](const testing::TestParamInfo<EntryOutOfMemoryDeathTest::ParamType> &p) {
                             return testing::PrintToString(std::get<0>(p.param)) + "Node" +
                                    std::to_string(std::get<1>(p.param));
                         });

// A crash while the descriptors are captured must still reach the real
// standard error, as the sanitizers' reports end in abort(): what was
// captured first, then the case named.
TEST(CrashDeathTest, ReportsWhatWasCapturedAndTheCaseOnTheRealStandardError)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const DescriptorCapture out(STDOUT_FILENO);
            const DescriptorCapture err(STDERR_FILENO);
            static const char report[] = "the report\nin two writes\n";
            if (write(STDERR_FILENO, report, 11) != 11 ||
                write(STDERR_FILENO, report + 11, sizeof report - 12) != sizeof report - 12) {
                std::_Exit(2);
            }
            std::abort();
        },
        testing::KilledBySignal(SIGABRT),
        "^the report\nin two writes\nlist_tests: crashed in the case "
        "CrashDeathTest.ReportsWhatWasCapturedAndTheCaseOnTheRealStandardError \\(SIGABRT\\)\n$");
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return runAllTests("list_tests", DeathTests::Some);
}

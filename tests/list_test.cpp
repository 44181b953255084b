// In-process tests of the word list, its printing and the entry function.

#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "failing_new.h"

// Built with AddressSanitizer (g++ says so by a macro, clang++ by a
// feature), the test has LeakSanitizer to tell about the entry's nodes.
#if defined(__SANITIZE_ADDRESS__)
#define HAVE_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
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

// Found by GoogleTest beside Failure, for the names of failing cases.
void PrintTo(Failure how, std::ostream *os)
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

// A stream buffer that drops what it is given, and never allocates.
class DropAll : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
};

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
    const char *name;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
    std::vector<std::string> words;
    // cppcheck-suppress unusedStructMember ; read through GetParam()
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

    Capture out(std::cout);
    printLinkedList(list.head());
    EXPECT_EQ(out.text(), GetParam().line);
    EXPECT_EQ(out.buf().flushed(), GetParam().line) << "the whole line must be flushed";

    // Printing only reads: every node keeps its word and its link, and a
    // second print gives the same line again.
    ASSERT_EQ(list.nodes().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(list.nodes()[i].text, before[i].text) << "node " << i;
        EXPECT_EQ(list.nodes()[i].next, before[i].next) << "node " << i;
    }
    printLinkedList(list.head());
    EXPECT_EQ(out.text(), GetParam().line + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PrintLinkedList,
    testing::Values(PrintCase{"Empty", {}, "\n"}, PrintCase{"OneNode", {"one"}, "one, \n"},
                    PrintCase{"EmptyWords", {"", ""}, ", , \n"},
                    PrintCase{"ZeroByteInWord", {"a\0b"s, "c"}, "a\0b, c, \n"s},
                    PrintCase{"FiveWords",
                              {"one", "two", "three", "four", "five"},
                              "one, two, three, four, five, \n"},
                    PrintCase{
                        "LongWord", {std::string(10000, 'x')}, std::string(10000, 'x') + ", \n"}),
    [](const testing::TestParamInfo<PrintCase> &p) { return p.param.name; });

TEST(WordConstructor, CopiesTextByteForByteAndLeavesNodeUnlinked)
{
    for (const std::string &word : {""s, "one"s, "a\0b"s, "\xff\xfe"s, std::string(1000, 'w')}) {
        SCOPED_TRACE(testing::Message() << "word " << testing::PrintToString(word));
        const Word node(word);
        EXPECT_EQ(node.text, word);
        EXPECT_EQ(node.text.size(), word.size());
        EXPECT_EQ(node.next, nullptr);
    }
}

TEST(Entry, PrintsTheFiveWordsAndReturnsZero)
{
#ifdef HAVE_LEAK_SANITIZER
    // The entry's five nodes are never freed: they live until the process
    // ends. What is allocated while this lives is no leak.
    const __lsan::ScopedDisabler nodesLiveUntilExit;
#endif
    const std::new_handler saved = std::get_new_handler();
    Capture out(std::cout);
    Capture err(std::cerr);
    EXPECT_EQ(wordlist_main(), 0);
    std::set_new_handler(saved); // the program's would end this process
    EXPECT_EQ(out.buf().flushed(), "one, two, three, four, five, \n");
    EXPECT_EQ(out.text(), out.buf().flushed());
    EXPECT_EQ(err.text(), "");
}

// Out of memory, the program writes the one message on standard error and
// exits 1 at once: each of the five nodes in turn is the one that cannot be
// had, whether operator new calls the new-handler or throws without it.
class EntryOutOfMemory : public testing::TestWithParam<std::tuple<Failure, long>> {};

TEST_P(EntryOutOfMemory, ReportsOnStandardErrorAndExitsOne)
{
    const auto [how, n] = GetParam();
    EXPECT_EXIT(
        {
            // Should the line come, not into the test's output. This is the
            // death test's own process, which ends here.
            static DropAll dropped;
            std::cout.rdbuf(&dropped);
            failAllocation(n, how);
            wordlist_main();
        },
        testing::ExitedWithCode(1), "^wordlist: out of memory\n$");
}

INSTANTIATE_TEST_SUITE_P(NthNode, EntryOutOfMemory,
                         testing::Combine(testing::Values(Failure::CallsNewHandler,
                                                          Failure::Throws),
                                          testing::Range(1L, 6L)),
                         [](const testing::TestParamInfo<EntryOutOfMemory::ParamType> &p) {
                             return testing::PrintToString(std::get<0>(p.param)) + "Node" +
                                    std::to_string(std::get<1>(p.param));
                         });

} // namespace

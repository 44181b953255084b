// In-process tests of the word list, its printing and the entry function.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_new.h"

// The program is one file; take it whole, with its entry renamed so that
// the tests can call it.
#define main wordlist_main
#include "../main.cpp" // NOLINT(bugprone-suspicious-include): the program is this one file
#undef main

using namespace std::string_literals;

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
        const Word node(word);
        EXPECT_EQ(node.text, word);
        EXPECT_EQ(node.text.size(), word.size());
        EXPECT_EQ(node.next, nullptr);
    }
}

TEST(Entry, PrintsTheFiveWordsAndReturnsZero)
{
    Capture out(std::cout);
    Capture err(std::cerr);
    EXPECT_EQ(wordlist_main(), 0);
    EXPECT_EQ(out.buf().flushed(), "one, two, three, four, five, \n");
    EXPECT_EQ(out.text(), out.buf().flushed());
    EXPECT_EQ(err.text(), "");
}

class EntryOutOfMemory : public testing::TestWithParam<long> {};

TEST_P(EntryOutOfMemory, ReportsOnStandardErrorAndReturnsOne)
{
    Capture out(std::cout);
    Capture err(std::cerr);
    failAllocation(GetParam());
    const int status = wordlist_main();
    const bool failureHappened = allocationFailed();
    failAllocation(0);

    EXPECT_TRUE(failureHappened) << "the program made fewer allocations than expected";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "wordlist: out of memory\n");
}

// Each of the five nodes in turn is the one that cannot be had.
INSTANTIATE_TEST_SUITE_P(NthNode, EntryOutOfMemory, testing::Range(1L, 6L));

} // namespace

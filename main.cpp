// wordlist: build a five-word linked list and print it on one line.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include <string.h> // NOLINT(modernize-deprecated-headers): POSIX's strerror_r is declared here
#include <sys/types.h>
#include <unistd.h>

class Word {
public:
    // Plain data: users read the word and link nodes by assigning next.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    std::string text;
    Word *next;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    explicit Word(std::string _text) : text(std::move(_text)), next(nullptr) {}
};

namespace {

void printLinkedList(const Word *headArg);

// Each diagnostic leaves in one write(2), so that it stays one line beside
// other writers of the same standard error. Should that write fail, there
// is nowhere left to say so.
void writeDiagnostic(const char *message, std::size_t size)
{
    const ssize_t written = write(STDERR_FILENO, message, size);
    static_cast<void>(written);
}

// Out of memory there may be none left even for the exception that would
// carry the news: report without allocating and end at once, before
// anything has been buffered.
[[noreturn]] void outOfMemory()
{
    static const char message[] = "wordlist: out of memory\n";
    writeDiagnostic(message, sizeof message - 1);
    std::_Exit(1);
}

// strerror_r is either POSIX's (XSI) one, which fills the buffer, or glibc's
// GNU one, which returns the text and is the one declared where _GNU_SOURCE
// is defined, as g++ and clang++ define it for C++; neither allocates, as
// strerror may for a number it has no text for.
[[maybe_unused]] const char *reason(const char *gnuText, const char *)
{
    return gnuText;
}

[[maybe_unused]] const char *reason(int xsiResult, const char *buf)
{
    return xsiResult == 0 ? buf : "Unknown error";
}

void writeError(int err)
{
    char text[128] = "";
    const char *why = err != 0 ? reason(strerror_r(err, text, sizeof text), text) : "";
    char message[256];
    const int length = std::snprintf(message, sizeof message, "wordlist: write error%s%s\n",
                                     err != 0 ? ": " : "", why);
    if (length > 0) {
        writeDiagnostic(message, std::min(static_cast<std::size_t>(length), sizeof message - 1));
    }
}

} // namespace

int main()
{
    // operator new calls this when the allocator fails, before it would
    // throw; the catch below is for one that throws without calling it.
    std::set_new_handler(outOfMemory);

    // Standard output's buffer is the program's own: were the C library to
    // fail to allocate one, it would write unbuffered, the line in pieces
    // that other writers to the same pipe could tear apart. glibc's setvbuf
    // fails only on a bad mode; C lets it fail too where the request cannot
    // be honoured.
    static char stdoutBuffer[BUFSIZ];
    static_cast<void>(std::setvbuf(stdout, stdoutBuffer, _IOFBF, sizeof stdoutBuffer));

    const Word *head = nullptr;

    // The nodes are never freed: they live until the process ends.
    try {
        Word *one = new Word("one");
        Word *two = new Word("two");
        Word *three = new Word("three");
        Word *four = new Word("four");
        Word *five = new Word("five");

        one->next = two;
        two->next = three;
        three->next = four;
        four->next = five;

        head = one;
    } catch (const std::bad_alloc &) {
        outOfMemory();
    }

    errno = 0;
    printLinkedList(head);

    // printLinkedList flushes the line as it ends it, so a failed write
    // (full disk, closed descriptor, EPIPE with SIGPIPE ignored) has left
    // the stream bad by now, not at exit.
    if (!std::cout) {
        writeError(errno);
        return 1;
    }
    // Some file systems (NFS, for one) report a failed write only at close.
    if (close(STDOUT_FILENO) != 0) {
        writeError(errno);
        return 1;
    }
    return 0;
}

namespace {

void printLinkedList(const Word *headArg)
{
    const Word *temp = headArg;
    while (temp != nullptr) {
        std::cout << temp->text << ", ";
        temp = temp->next;
    }
    std::cout << std::endl; // NOLINT(performance-avoid-endl): main checks the flushed stream
}

} // namespace

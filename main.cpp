// wordlist: build a five-word linked list and print it on one line.

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <utility>

class Word {
public:
    // Plain data: users read the word and link nodes by assigning next.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    std::string text;
    Word *next;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    explicit Word(std::string _text) : text(std::move(_text)), next(nullptr) {}
};

void printLinkedList(Word *headArg);

int main()
{
    Word *head = nullptr;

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
        std::cerr << "wordlist: out of memory\n";
        return 1;
    }

    errno = 0;
    printLinkedList(head);

    // The line has been flushed; a failed write (full disk, closed
    // descriptor, EPIPE with SIGPIPE ignored) leaves the stream bad.
    if (!std::cout) {
        const int err = errno;
        std::cerr << "wordlist: write error";
        if (err != 0) {
            std::cerr << ": " << std::strerror(err);
        }
        std::cerr << '\n';
        return 1;
    }
    return 0;
}

void printLinkedList(Word *headArg)
{
    Word *temp = headArg;
    while (temp != nullptr) {
        std::cout << temp->text << ", ";
        temp = temp->next;
    }
    std::cout << std::endl;
}

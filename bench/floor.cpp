// floor: the least a program linked with this C library can do to print the
// line: one write of its 30 bytes, then exit. meson compile bench measures it beside
// wordlist to show how much of a run is the C library's own start-up.

#include <unistd.h>

#include "expected_line.h"

int main()
{
    static const char line[] = WORDLIST_EXPECTED_LINE "\n";
    const ssize_t n = write(STDOUT_FILENO, line, sizeof line - 1);
    return n == static_cast<ssize_t>(sizeof line - 1) ? 0 : 1;
}

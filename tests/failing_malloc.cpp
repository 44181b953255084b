// A malloc that fails on demand, and a close of standard output that can
// too, preloaded into a dynamically linked wordlist by tests/outofmemory.
// It stands in front of the C library's allocator, so it reaches every
// allocation of the process: the C++ runtime's start-up, operator new and
// the C library's own.
//
// FAILING_MALLOC says what it does:
//   "at N"    the Nth call fails, the others succeed;
//   "from N"  the Nth call and every one after it fail;
//   "size N"  every call for N bytes or more fails;
//   "count"   nothing fails; at exit the number of calls is written on
//             standard error.
// Anything else, or nothing, makes it count silently.
//
// FAILING_CLOSE=N makes close(1) fail with error number N and leave the
// descriptor open, as a file system that reports a lost write only at
// close does; other closes go through.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// The C library's own allocator, under the names it exports for wrappers.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t nmemb, std::size_t size);
extern "C" void *__libc_realloc(void *ptr, std::size_t size);
// NOLINTEND(bugprone-reserved-identifier)

namespace {

enum class Mode : std::uint8_t { Unread, Count, CountAndReport, At, From, Size };

Mode mode = Mode::Unread;
long failCall = 0; // the call, or the size, that fails
long calls = 0;

// Read on the first call rather than in a constructor: the C++ runtime
// allocates before this library's constructors are sure to have run.
void readMode()
{
    const char *setting = std::getenv("FAILING_MALLOC");
    mode = Mode::Count;
    if (setting == nullptr) {
        return;
    }
    if (std::strcmp(setting, "count") == 0) {
        mode = Mode::CountAndReport;
        return;
    }
    if (std::strncmp(setting, "at ", 3) == 0) {
        mode = Mode::At;
    } else if (std::strncmp(setting, "from ", 5) == 0) {
        mode = Mode::From;
    } else if (std::strncmp(setting, "size ", 5) == 0) {
        mode = Mode::Size;
    } else {
        return;
    }
    failCall = std::strtol(std::strchr(setting, ' ') + 1, nullptr, 10);
}

// Counts this call, for size bytes, and says whether it must fail.
bool fails(std::size_t size)
{
    if (mode == Mode::Unread) {
        readMode();
    }
    ++calls;
    return (mode == Mode::At && calls == failCall) || (mode == Mode::From && calls >= failCall) ||
           (mode == Mode::Size && size >= static_cast<std::size_t>(failCall));
}

// Written with write(2) alone: this runs as the process exits.
__attribute__((destructor)) void reportCount()
{
    if (mode != Mode::CountAndReport) {
        return;
    }
    char digits[24];
    std::size_t start = sizeof digits;
    digits[--start] = '\n';
    long n = calls;
    do {
        digits[--start] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    const ssize_t written = write(STDERR_FILENO, digits + start, sizeof digits - start);
    static_cast<void>(written);
}

} // namespace

extern "C" void *malloc(std::size_t size)
{
    return fails(size) ? nullptr : __libc_malloc(size);
}

extern "C" void *calloc(std::size_t nmemb, std::size_t size)
{
    // An overflowing product is the C library's to refuse.
    return fails(nmemb * size) ? nullptr : __libc_calloc(nmemb, size);
}

extern "C" void *realloc(void *ptr, std::size_t size)
{
    return fails(size) ? nullptr : __libc_realloc(ptr, size);
}

extern "C" int close(int fd)
{
    const char *setting = std::getenv("FAILING_CLOSE");
    if (fd == STDOUT_FILENO && setting != nullptr) {
        errno = static_cast<int>(std::strtol(setting, nullptr, 10));
        return -1;
    }
    return static_cast<int>(syscall(SYS_close, fd));
}

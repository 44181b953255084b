#include "scratch.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

std::string scratchDirectory()
{
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int makeScratchFile()
{
    std::string path = scratchDirectory() + "/wordlist-test-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) {
        unlink(path.c_str());
    }
    return fd;
}

std::string whyNoScratchFile(int err)
{
    const char *tmpdir = std::getenv("TMPDIR");
    return "cannot make a scratch file in " + scratchDirectory() +
           (tmpdir != nullptr && *tmpdir != '\0' ? " (TMPDIR)" : "") + ": " + std::strerror(err);
}

std::string readFromStart(int fd)
{
    std::string data;
    char buf[4096];
    ssize_t n;
    while ((n = pread(fd, buf, sizeof buf, static_cast<off_t>(data.size()))) > 0) {
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

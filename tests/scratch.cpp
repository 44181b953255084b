#include "scratch.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/falloc.h>
#include <stdlib.h> // NOLINT(modernize-deprecated-headers): POSIX's mkostemp, not <cstdlib>'s
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

std::string scratchDirectory()
{
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int makeFileIn(const std::string &dir)
{
    std::string path = dir + "/wordlist-test-XXXXXX";
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) {
        unlink(path.c_str());
    }
    return fd;
}

int makeScratchFile()
{
    return makeFileIn(scratchDirectory());
}

namespace {

std::string scratchNamed()
{
    const char *tmpdir = std::getenv("TMPDIR");
    return scratchDirectory() + (tmpdir != nullptr && *tmpdir != '\0' ? " (TMPDIR)" : "");
}

} // namespace

std::string whyNoScratchFile(int err)
{
    return "cannot make a scratch file in " + scratchNamed() + ": " + std::strerror(err);
}

std::string whyUnusable(const Place &place)
{
    const int fd = makeFileIn(place.dir);
    if (fd < 0) {
        return "cannot make " + place.file + ": " + std::strerror(errno);
    }
    static const char block[65536] = {};
    ssize_t written = 0;
    while (written >= 0 && static_cast<std::size_t>(written) < sizeof block) {
        const ssize_t n =
            write(fd, block + written, sizeof block - static_cast<std::size_t>(written));
        written = n <= 0 ? -1 : written + n;
    }
    const int err = errno;
    close(fd);
    return written < 0 ? "cannot write " + place.file + ": " + std::strerror(err) : "";
}

std::string whyScratchUnusable()
{
    return whyUnusable({scratchDirectory(), "a scratch file in " + scratchNamed()});
}

bool reserveRoom(int fd, long size)
{
    return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0;
}

std::string whyScratchFull(int fd, long size)
{
    struct statvfs fs = {};
    if (fstatvfs(fd, &fs) != 0 || fs.f_bavail * fs.f_frsize >= static_cast<unsigned long>(size)) {
        return "";
    }
    return "the file system of " + scratchNamed() + " has less than " + std::to_string(size) +
           " bytes free";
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

// Scratch files for both test binaries, made in TMPDIR, or in /tmp when
// that is not set.
#ifndef WORDLIST_TESTS_SCRATCH_H
#define WORDLIST_TESTS_SCRATCH_H

#include <string>

// The directory for scratch files: TMPDIR, or /tmp when it is unset or
// empty.
std::string scratchDirectory();

// A new file in the directory dir, open for reading and writing and closed
// on exec. It is unlinked at once, so that nothing is left behind. Returns
// its descriptor, or -1 with errno set.
int makeFileIn(const std::string &dir);

// A new file, as makeFileIn makes, in the scratch directory.
int makeScratchFile();

// Why makeScratchFile failed with err, naming the directory it tried.
std::string whyNoScratchFile(int err);

// A directory, and what a message calls a file in it: "a file in /tmp".
struct Place {
    std::string dir;
    std::string file;
};

// Why the place cannot take a file of 64 KiB, full or unwritable, or ""
// when it can.
std::string whyUnusable(const Place &place);

// Why the scratch directory cannot take a file of 64 KiB, naming it; or ""
// when it can.
std::string whyScratchUnusable();

// Takes room for size bytes at the start of the scratch file open at fd,
// keeping its size, so that a write of them cannot fail for want of space.
// Returns false, with errno set, when it cannot.
bool reserveRoom(int fd, long size);

// Why a write to the scratch file at fd may have failed for want of space,
// naming the directory: it has less than size bytes free; or "".
std::string whyScratchFull(int fd, long size);

// All that the file open at fd holds, read from its start whatever the
// descriptor's offset.
std::string readFromStart(int fd);

#endif

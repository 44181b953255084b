// Scratch files for both test binaries, made in TMPDIR, or in /tmp when
// that is not set.
#ifndef WORDLIST_TESTS_SCRATCH_H
#define WORDLIST_TESTS_SCRATCH_H

#include <string>

// The directory for scratch files: TMPDIR, or /tmp when it is unset or
// empty.
std::string scratchDirectory();

// A new scratch file, open for reading and writing and closed on exec. It
// is unlinked at once, so that nothing is left behind. Returns its
// descriptor, or -1 with errno set.
int makeScratchFile();

// Why makeScratchFile failed with err, naming the directory it tried.
std::string whyNoScratchFile(int err);

// Why the scratch directory cannot take a file of 64 KiB, full or
// unwritable, naming it; or "" when it can.
std::string whyScratchUnusable();

// All that the file open at fd holds, read from its start whatever the
// descriptor's offset.
std::string readFromStart(int fd);

#endif

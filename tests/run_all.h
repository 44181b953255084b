// The end of both test binaries' main.
#ifndef WORDLIST_TESTS_RUN_ALL_H
#define WORDLIST_TESTS_RUN_ALL_H

// Runs the cases GoogleTest selected, as RUN_ALL_TESTS does, and fails
// when it selected none: a filter or a shard that matches nothing would
// otherwise pass without testing anything. Before any case, it fails once
// when WORDLIST_TESTS_STRICT holds anything but 1, 0 or nothing, or when
// no scratch file can be written, which would make every case that writes
// one blame the program. name is the binary's, for the messages.
int runAllTests(const char *name);

// Whether a case that cannot run here fails rather than being skipped:
// WORDLIST_TESTS_STRICT=1 in the environment.
bool strict();

#endif

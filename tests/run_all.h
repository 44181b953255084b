// The end of both test binaries' main.
#ifndef WORDLIST_TESTS_RUN_ALL_H
#define WORDLIST_TESTS_RUN_ALL_H

// Runs the cases GoogleTest selected, as RUN_ALL_TESTS does, and fails
// when it selected none: a filter or a shard that matches nothing would
// otherwise pass without testing anything. name is the binary's, for the
// message.
int runAllTests(const char *name);

#endif

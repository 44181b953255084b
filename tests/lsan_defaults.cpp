// LeakSanitizer settings for the sanitized builds. They are built in
// rather than given through LSAN_OPTIONS so that they hold in every process
// the tests start, one with an empty environment included.
//
// The five nodes the program makes are never freed: they live until the
// process ends. A pattern matches any frame of a leak's stack, so it is
// anchored to the exact name of the function that makes them, as the
// symbolizer prints it: "main" in the executable, "wordlist_main()" in the
// test binary, which takes the program with its entry renamed.

#ifndef LEAKING_FUNCTION
#error "LEAKING_FUNCTION must name the function whose nodes are never freed"
#endif

// The names below are the ones LeakSanitizer calls.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:^" LEAKING_FUNCTION "$\n";
}

// Keeps standard error as the program leaves it: no table of the
// suppressions used.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
// NOLINTEND(bugprone-reserved-identifier)

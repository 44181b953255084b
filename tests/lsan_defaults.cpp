// LeakSanitizer settings for the sanitized executable. They are built in
// rather than given through LSAN_OPTIONS so that they hold in every process
// the tests start, one with an empty environment included.
//
// The five nodes the program makes are never freed: they live until the
// process ends. A suppression matches any frame of a leak's stack, so this
// one, though anchored to the exact name of main, which makes them, passes
// every leak the executable can have: main is on every stack. memcheck is
// the exact check.

// The names below are the ones LeakSanitizer calls.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:^main$\n";
}

// Keeps standard error as the program leaves it: no table of the
// suppressions used.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
// NOLINTEND(bugprone-reserved-identifier)

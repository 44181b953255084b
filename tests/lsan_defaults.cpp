// LeakSanitizer settings for the program built with AddressSanitizer or
// LeakSanitizer, whose runtimes both read them from here; built in rather
// than given through LSAN_OPTIONS so that they hold in every process the
// tests start, one with an empty environment included.
//
// Leak detection is off. The five nodes the program makes are never freed,
// by design, and LeakSanitizer cannot tell them from another leak: the only
// suppression that covers them names main, which is on every stack. Leaks
// are memcheck's to find; it counts the nodes exactly.

// The name below is the one both runtimes call.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char *__lsan_default_options()
{
    return "detect_leaks=0";
}
